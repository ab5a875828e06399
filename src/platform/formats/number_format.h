#pragma once

#include <QString>

// A number under a number pattern: sections "positive;negative;zero", "0" and "#" digit
// places, "." decimal point, "," thousands, "E+0" exponents, quoted literals.
QString FormatFloat(const QString& pattern, double value);

// A number with 15 significant digits as an amount of money with the given decimals.
QString CurrencyText(double value, int decimals);

// The general form of a number with 15 significant digits ("0.5", "1234", "1E20").
QString GeneralNumberText(double value);
