#pragma once

#include <QString>
#include <string>

// The decimal digits of a double, as the number formats and the numerals write them.

// A number as decimal digits: value = 0.Digits × 10^Exponent; no trailing zeros in Digits,
// which is empty for zero.
struct TDecimal {
    std::string Digits;
    int Exponent = 0;
    bool Negative = false;
};

// As `decimals` of ToDecimal: no rounding to decimal places.
constexpr int kNoRounding = 9999;

// The number rounded to `precision` significant digits and then, half away from zero, to
// `decimals` places: a decimal rounding, so that an amount of 2.675 at 15 digits prints as
// 2.68 although the double lies just below it.
TDecimal ToDecimal(double v, int precision, int decimals);

// The whole and the fractional digits of a decimal; the whole part is empty below 1.
void SplitDecimal(const TDecimal& d, std::string& whole, std::string& fraction);

inline QString DigitsText(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
