#pragma once

#include <QString>

// A text placed into an input mask ("!9999-99-99;1;_"), literals inserted where the mask
// says that the text does not carry them.
QString FormatMaskText(const QString& editMask, const QString& text);
