/*
 * Turns doubles into text in three ways: the general form, an amount of money under the
 * process-wide format settings, and a custom pattern. For a pattern, FormatFloat picks a section
 * by the sign of the value and ScanSection counts its digit places. ToDecimal and SplitDecimal
 * then give the digits, which are trimmed or padded to the section's minimums. ApplySection walks
 * the section text again to weave those digits in with its literal text. Separators and the
 * currency sign are read from FormatSettings() on each call, so a change to those settings shows
 * in the next result.
 */
#include "platform/formats/number_format.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/formats/decimal.h"
#include "platform/formats/format_literals.h"
#include "platform/formats/format_settings.h"

namespace {

// Puts the separator before every group of three digits counted from the right, never after the
// last digit: "1234567" with "," gives "1,234,567". A null separator leaves the digits as they
// are.
QString GroupThousands(const std::string& digits, QChar separator) {
    QString r;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        r += QChar(digits[i]);
        if (!separator.isNull() && i < n - 1 && (n - 1 - i) % 3 == 0)
            r += separator;
    }
    return r;
}

// Callers pass only values that are not finite: NaN gives "NAN", negative infinity "-INF",
// anything else "INF".
QString NonFiniteText(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// What ScanSection learns about one section; FormatFloat reads it to trim and pad the digits, and
// ApplySection reads it to place them.
struct TNumberSection {
    QStringView Text;
    int IntPlaces = 0;  // digit places before the decimal point
    int MinInt = 0;     // of them, those from the first "0" on
    int MaxDec = 0;     // digit places after the decimal point
    int MinDec = 0;     // of them, those up to the last "0"
    bool Thousands = false;
    bool Scientific = false;
    bool HasDigits = false;
};

// Splits a pattern into its sections at ";" outside quotes.
QList<QStringView> NumberSections(QStringView pattern) {
    QList<QStringView> r;
    qsizetype start = 0;
    TQuotedLiterals quotes;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (quotes.Skip(c))
            continue;
        if (c == u';') {
            r.append(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last ";" is always added, so n separators give n + 1 sections, and any of
    // them may be empty.
    r.append(pattern.mid(start));
    return r;
}

// An "E" or "e" counts as an exponent only when a "+" or "-" follows it, so a lone "E" stays
// literal text.
bool IsExponentAt(QStringView s, qsizetype i) {
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// Counts places in one pass, skipping quoted text: "#,##0.0#" gives IntPlaces 4, MinInt 1, MaxDec
// 2 and MinDec 1. A second "." is ignored, and a "," anywhere sets Thousands. Scanning stops at
// the exponent, so its zeros are not counted as places.
TNumberSection ScanSection(QStringView text) {
    TNumberSection s;
    s.Text = text;
    bool afterPoint = false;
    int firstZero = -1;  // index among the whole places
    TQuotedLiterals quotes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quotes.Skip(c))
            continue;
        if (c == u'0' || c == u'#') {
            s.HasDigits = true;
            if (afterPoint) {
                ++s.MaxDec;
                // MinDec follows each "0", so it ends at the position of the last one: ".#0#"
                // gives MaxDec 3 and MinDec 2.
                if (c == u'0')
                    s.MinDec = s.MaxDec;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.IntPlaces;
                ++s.IntPlaces;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',') {
            s.Thousands = true;
        } else if (IsExponentAt(text, i)) {
            s.Scientific = true;
            break;
        }
    }
    s.MinInt = firstZero < 0 ? 0 : s.IntPlaces - firstZero;
    return s;
}

// Writes a section with the whole digits `whole` (already padded) and the fraction digits.
QString ApplySection(const TNumberSection& s, const QString& sign, const std::string& whole,
                     const std::string& fraction, int exponent) {
    const TFormatSettings& fs = FormatSettings();
    QString r = sign;
    const QStringView t = s.Text;
    const int wholeCount = int(whole.size());
    // Writes one whole digit, then a thousands separator when a multiple of three digits is still
    // to come. Positions count within whole, not within the pattern.
    auto emitWhole = [&](int index) {
        r += QChar(whole[index]);
        const int fromRight = wholeCount - 1 - index;
        if (s.Thousands && fromRight > 0 && fromRight % 3 == 0)
            r += fs.ThousandSeparator;
    };
    int place = 0;     // whole places met so far
    int decPlace = 0;  // decimal places met so far
    bool afterPoint = false;
    bool wholeWritten = false;
    auto writeAllWhole = [&]() {
        for (int k = 0; k < wholeCount; ++k)
            emitWhole(k);
        wholeWritten = true;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Quoted text is copied without its quotes; a quote that is never closed runs to the end
        // of the section.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = t.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? t.size() : close;
            r += t.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (decPlace < int(fraction.size()))
                    r += QChar(fraction[decPlace]);
                ++decPlace;
                continue;
            }
            // The first place takes every digit beyond the places of the pattern.
            const int index = wholeCount - s.IntPlaces + place;
            // For whole "12345" under "#0" (IntPlaces 2), the first place writes "123" and then
            // "4", and the second writes "5". For whole "5" under "##0", the first two places have
            // negative indexes and write nothing.
            if (place == 0) {
                for (int k = 0; k < index; ++k)
                    emitWhole(k);
            }
            // Places the digits do not reach (those a pattern has after its exponent's four)
            // write nothing.
            if (index >= 0 && index < wholeCount)
                emitWhole(index);
            ++place;
            wholeWritten = true;
        } else if (c == u'.' && !afterPoint) {
            // A pattern with no whole places, such as ".00", still writes the whole digits before
            // the point: 12.5 gives "12.50".
            if (s.IntPlaces == 0 && !wholeWritten)
                writeAllWhole();
            afterPoint = true;
            // No separator is written when fraction is empty, so 3 under "#.##" gives "3" with no
            // trailing point.
            if (!fraction.empty())
                r += fs.DecimalSeparator;
        } else if (c == u',') {
            // Separators come from emitWhole, so the "," of the pattern writes nothing itself.
            continue;
        } else if (s.Scientific && IsExponentAt(t, i)) {
            r += c;
            const bool plus = t[i + 1] == u'+';
            i += 2;
            int digits = 0;
            // At most four "0"s after the sign set the width: exponent 4 under "E+00" gives
            // "E+04". Under "E-", a sign is written only for a negative exponent.
            while (i < t.size() && t[i] == u'0' && digits < 4) {
                ++digits;
                ++i;
            }
            // Steps back one, so the loop's increment lands on the first character after the
            // consumed zeros.
            --i;
            if (exponent < 0)
                r += u'-';
            else if (plus)
                r += u'+';
            r += QStringLiteral("%1").arg(std::abs(exponent), digits, 10, QChar(u'0'));
        } else {
            // Any other character, such as "%" or a space, is copied as it stands.
            r += c;
        }
    }
    return r;
}

}  // namespace

QString GeneralNumberText(double value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    // Rounds to 15 significant digits with no fixed count of decimals; an empty digit string
    // stands for zero.
    const TDecimal d = ToDecimal(value, 15, kNoRounding);
    if (d.Digits.empty())
        return QStringLiteral("0");
    QString r = d.Negative ? QStringLiteral("-") : QString();
    const QChar point = FormatSettings().DecimalSeparator;
    // The point goes after the first digit, so the written power is one less than Exponent: digits
    // "15" with Exponent 17 give "1.5E16". The fixed form is kept for Exponent from -3 to 15.
    if (d.Exponent > 15 || d.Exponent < -3) {
        r += QChar(d.Digits[0]);
        if (d.Digits.size() > 1)
            r += point + DigitsText(d.Digits.substr(1));
        return r + u'E' + QString::number(d.Exponent - 1);
    }
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    // Whole is empty for values below one, so a "0" is written before the point.
    r += whole.empty() ? QStringLiteral("0") : DigitsText(whole);
    if (!fraction.empty())
        r += point + DigitsText(fraction);
    return r;
}

QString CurrencyText(double value, int decimals) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TFormatSettings& fs = FormatSettings();
    // Decimals are clamped to 0..18 and the value is rounded to them. The fraction is then padded
    // with zeros, so 3 with two decimals gives "3.00".
    decimals = std::clamp(decimals, 0, 18);
    const TDecimal d = ToDecimal(value, 15, decimals);
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    QString n = GroupThousands(whole.empty() ? std::string("0") : whole, fs.ThousandSeparator);
    if (decimals > 0) {
        fraction.resize(size_t(decimals), '0');
        n += fs.DecimalSeparator + DigitsText(fraction);
    }
    // "$" stands for the currency sign and "n" for the amount, as the Windows codes say.
    static const char* const kPositive[] = {"$n", "n$", "$ n", "n $"};
    static const char* const kNegative[] = {
        "($n)", "-$n",  "$-n",  "$n-",  "(n$)", "-n$",  "n-$",   "n$-",
        "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)",
    };
    // Format codes out of range are clamped, not refused. Example: -1234.5 with two decimals,
    // NegCurrFormat 1, currency "¥" and separators "," and "." takes layout "-$n" and gives
    // "-¥1,234.50".
    const char* layout = d.Negative ? kNegative[std::clamp(fs.NegCurrFormat, 0, 15)]
                                    : kPositive[std::clamp(fs.CurrencyFormat, 0, 3)];
    QString r;
    // Each "$" and "n" of the layout is replaced; every other character, "(", ")", "-" or " ", is
    // copied.
    for (const char* p = layout; *p; ++p) {
        if (*p == '$')
            r += fs.CurrencyString;
        else if (*p == 'n')
            r += n;
        else
            r += QChar(*p);
    }
    return r;
}

QString FormatFloat(const QString& pattern, double value) {
    // A value that is not finite, or an empty pattern, falls back to the general form.
    if (!std::isfinite(value) || pattern.isEmpty())
        return GeneralNumberText(value);
    const QList<QStringView> sections = NumberSections(pattern);
    // A section that is missing or empty falls back to the first. So "0.00;" formats negatives
    // with the positive section, which then gets a leading "-".
    auto section = [&](int index) {
        if (index < sections.size() && !sections[index].isEmpty())
            return index;
        return 0;
    };
    // Positive values use section 0, negative values section 1, and zero section 2. This includes
    // -0.0, which is not below zero.
    int index = value > 0 ? 0 : value < 0 ? section(1) : section(2);
    TNumberSection s = ScanSection(sections[index]);
    // A section with no digit places writes only its literal text, whatever the value.
    if (!s.HasDigits)
        return ApplySection(s, QString(), std::string(), std::string(), 0);

    TDecimal d;
    int exponent = 0;
    std::string whole, fraction;
    if (s.Scientific) {
        // The whole places, at least one, fix the exponent, and ToDecimal is asked for wholePlaces
        // + MaxDec digits, kept to 1..18. If it gives digits "123" with Exponent 5 under
        // "0.00E+00", exponent is 4, whole is "1" and fraction is "23", written as "1.23E+04".
        const int wholePlaces = std::max(s.IntPlaces, 1);
        d = ToDecimal(value, std::min(std::max(wholePlaces + s.MaxDec, 1), 18), kNoRounding);
        if (!d.Digits.empty()) {
            exponent = d.Exponent - wholePlaces;
            whole = d.Digits.substr(0, std::min<size_t>(wholePlaces, d.Digits.size()));
            // Pads whole with zeros when the digits run out, so the exponent still matches the
            // number of whole places.
            whole.resize(size_t(wholePlaces), '0');
            if (d.Digits.size() > size_t(wholePlaces))
                fraction = d.Digits.substr(size_t(wholePlaces));
        }
    } else {
        // Rounds to MaxDec decimals with up to 18 significant digits.
        d = ToDecimal(value, 18, s.MaxDec);
        // A value that rounds to zero is written as zero, by the zero section when there is one.
        if (d.Digits.empty() && index != section(2)) {
            index = section(2);
            s = ScanSection(sections[index]);
            if (!s.HasDigits)
                return ApplySection(s, QString(), std::string(), std::string(), 0);
        }
        SplitDecimal(d, whole, fraction);
    }
    // The fraction is cut to MaxDec, its trailing zeros are dropped down to MinDec, and it is
    // padded up to MinDec. Under "0.0#", 2.5 gives "2.5" and 2 gives "2.0".
    if (fraction.size() > size_t(s.MaxDec))
        fraction.resize(size_t(s.MaxDec));
    while (!fraction.empty() && fraction.back() == '0' && int(fraction.size()) > s.MinDec)
        fraction.pop_back();
    if (int(fraction.size()) < s.MinDec)
        fraction.resize(size_t(s.MinDec), '0');
    // Zeros go in front up to MinInt, so 0.5 under "0.00" writes "0.50", while under "#.##" it
    // writes ".5".
    if (int(whole.size()) < s.MinInt)
        whole.insert(0, size_t(s.MinInt) - whole.size(), '0');
    // Only section 0 gets a "-"; the negative section writes its own sign text, such as
    // parentheses.
    const QString sign = d.Negative && index == 0 ? QStringLiteral("-") : QString();
    return ApplySection(s, sign, whole, fraction, exponent);
}
