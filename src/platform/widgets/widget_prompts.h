#pragma once

#include "platform/ui/prompts.h"

// Makes the windows' own dialogs the default prompt service (a service set on purpose stays).
void UseWidgetPrompts();
