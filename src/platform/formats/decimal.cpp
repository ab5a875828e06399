/*
 * Turns a double into its decimal digits by printing it in exponent form and rounding on the digit
 * string. It then splits those digits into whole and fractional parts for the formatters.
 */
#include "platform/formats/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

TDecimal ToDecimal(double v, int precision, int decimals) {
    TDecimal d;
    const double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a))
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, a);
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            d.Digits += *p;
    }
    d.Exponent = std::atoi(p + 1) + 1;
    if (decimals != kNoRounding) {
        // keep counts the digits that survive rounding to `decimals` places. For 2.675 at 15
        // digits the digits are "267500000000000" with exponent 1, so keep is 3. The fourth digit
        // is 5, so "268" remains.
        const long keep = long(d.Exponent) + decimals;
        if (keep < 0) {
            d.Digits.clear();
        } else if (keep < long(d.Digits.size())) {
            const bool up = d.Digits[keep] >= '5';
            d.Digits.resize(keep);
            if (up) {
                long i = keep - 1;
                while (i >= 0 && d.Digits[i] == '9')
                    d.Digits[i--] = '0';
                // Carry through nines: 9.996 to two places becomes "1" with exponent 2, that is
                // 10.
                if (i < 0) {
                    d.Digits.insert(d.Digits.begin(), '1');
                    ++d.Exponent;
                } else {
                    ++d.Digits[i];
                }
            }
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Exponent = 0;
    else
        d.Negative = v < 0;
    return d;
}

void SplitDecimal(const TDecimal& d, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.clear();
    if (d.Digits.empty())
        return;
    if (d.Exponent > 0) {
        const size_t e = size_t(d.Exponent);
        whole = d.Digits.substr(0, std::min(e, d.Digits.size()));
        if (whole.size() < e)
            whole.append(e - whole.size(), '0');
        if (d.Digits.size() > e)
            fraction = d.Digits.substr(e);
    } else {
        fraction = std::string(size_t(-d.Exponent), '0') + d.Digits;
    }
}
