#pragma once

#include <QString>

// The title of the program, as the single-instance check and the first caption use it.
QString ApplicationTitle();
