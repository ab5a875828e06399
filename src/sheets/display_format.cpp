/*
 * Turns column values into display text. Numbers follow ";"-separated sections of "0 # . , E+"
 * patterns or the currency layouts. Dates and times follow y, m, d, h, n, s, z, t, c and am/pm
 * tokens. Strings follow a "%s" format or an edit mask, and three forms write Chinese capitals for
 * money, plain numbers and dates. Every numeric path goes through ToDecimal, which rounds on the
 * decimal digit text, and SplitDecimal, which cuts that text into whole and fraction digit
 * strings. All formatters read the one mutable TFormatSettings from FormatSettings, so
 * ApplyEngineDateSettings changes every later result. TqxDisplayFormat::Format chooses among these
 * by the column's data type.
 */
#include "sheets/display_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/client_data_set.h"
#include "platform/db/value_text.h"
#include "platform/text/convert.h"

namespace {

// A number as decimal digits: value = 0.Digits × 10^Exponent; no trailing zeros in Digits,
// which is empty for zero.
struct TDecimal {
    std::string Digits;
    int Exponent = 0;
    bool Negative = false;
};

// Passed as `decimals` to ToDecimal to keep all `precision` digits with no rounding to places;
// real place counts stay far below it.
constexpr int kNoRounding = 9999;

// The digit strings built here are plain ASCII, so Latin-1 maps them one character to one.
QString Latin(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The number rounded to `precision` significant digits and then, half away from zero, to
// `decimals` places: a decimal rounding, so that an amount of 2.675 at 15 digits prints as
// 2.68 although the double lies just below it.
TDecimal ToDecimal(double v, int precision, int decimals) {
    TDecimal d;
    const double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a))
        return d;
    char buf[64];
    // "%.*e" with precision - 1 places after the point gives exactly `precision` significant
    // digits as d.ddd…e±XX, e.g. 2.675 at 15 digits gives "2.67500000000000e+00".
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, a);
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            d.Digits += *p;
    }
    // The printed power belongs to d.ddd; adding one fits 0.Digits × 10^Exponent, so 2.675 becomes
    // Digits "267500000000000", Exponent 1.
    d.Exponent = std::atoi(p + 1) + 1;
    if (decimals != kNoRounding) {
        // keep counts the digits that survive: those before the point plus `decimals`. For 2.675
        // at 2 places keep is 3, and Digits[3] = '5' rounds "267" up to "268".
        const long keep = long(d.Exponent) + decimals;
        // When keep is below zero the first digit lies beyond the place after the last one kept,
        // so the value rounds to zero: 0.0004 at 2 places has Exponent -3 and keep -1.
        if (keep < 0) {
            d.Digits.clear();
        } else if (keep < long(d.Digits.size())) {
            const bool up = d.Digits[keep] >= '5';
            d.Digits.resize(keep);
            if (up) {
                // Carry to the left: trailing 9s turn to 0. When every digit was 9 a leading 1 is
                // added and the exponent grows, so 9.996 at 2 places gives "1000" with Exponent 2,
                // i.e. 10. With keep 0, 0.006 at 2 places becomes "1" with Exponent -1, i.e. 0.01.
                long i = keep - 1;
                while (i >= 0 && d.Digits[i] == '9')
                    d.Digits[i--] = '0';
                if (i < 0) {
                    d.Digits.insert(d.Digits.begin(), '1');
                    ++d.Exponent;
                } else {
                    ++d.Digits[i];
                }
            }
        }
    }
    // Without trailing zeros, empty Digits is the one form of zero. Negative is set only for
    // non-zero results, so a negative that rounds to zero carries no sign.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Exponent = 0;
    else
        d.Negative = v < 0;
    return d;
}

// The whole and the fractional digits of a decimal; the whole part is empty below 1.
void SplitDecimal(const TDecimal& d, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.clear();
    if (d.Digits.empty())
        return;
    // Digits "12" with Exponent 4 give whole "1200" and no fraction; Digits "12345" with Exponent
    // 2 give "12" and "345".
    if (d.Exponent > 0) {
        const size_t e = size_t(d.Exponent);
        whole = d.Digits.substr(0, std::min(e, d.Digits.size()));
        if (whole.size() < e)
            whole.append(e - whole.size(), '0');
        if (d.Digits.size() > e)
            fraction = d.Digits.substr(e);
    } else {
        // At Exponent 0 or below the fraction gets leading zeros: Digits "5" with Exponent -1 give
        // fraction "05", i.e. 0.05.
        fraction = std::string(size_t(-d.Exponent), '0') + d.Digits;
    }
}

// A separator follows each digit that has a multiple of three digits after it, so "1234567"
// becomes "1,234,567"; a null separator writes the digits alone.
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

QString NonFiniteText(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---------------------------------------------------------------- number patterns

struct TNumberSection {
    // A view into the pattern given to FormatFloat; that pattern must outlive the section.
    QStringView Text;
    int IntPlaces = 0;  // digit places before the decimal point
    int MinInt = 0;     // of them, those from the first "0" on
    int MaxDec = 0;     // digit places after the decimal point
    int MinDec = 0;     // of them, those up to the last "0"
    // Thousands is set by a "," anywhere outside quotes, Scientific by E+ or E-, HasDigits by any
    // "0" or "#".
    bool Thousands = false;
    bool Scientific = false;
    bool HasDigits = false;
};

// Follows the quoted literals of a format, which hold no format characters.
struct TQuotedLiterals {
    // The quote character of the literal now open, or null outside one.
    QChar Quote;
    // True when c opens, closes or stands inside a quoted literal.
    bool Skip(QChar c) {
        if (!Quote.isNull()) {
            if (c == Quote)
                Quote = QChar();
            return true;
        }
        if (c == u'\'' || c == u'"') {
            Quote = c;
            return true;
        }
        return false;
    }
};

// Splits a pattern into its sections at ";" outside quotes.
QList<QStringView> NumberSections(QStringView pattern) {
    // A pattern without ";" gives one section. In "a;;b" the second section is empty, which
    // FormatFloat treats as absent.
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
    r.append(pattern.mid(start));
    return r;
}

// A bare E or e is a literal: only E+ or E-, in either case, starts an exponent.
bool IsExponentAt(QStringView s, qsizetype i) {
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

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
        // Places count as whole until the first "." outside quotes. A "0" after the point raises
        // MinDec to its place, so "#.0#" has MaxDec 2 and MinDec 1.
        if (c == u'0' || c == u'#') {
            s.HasDigits = true;
            if (afterPoint) {
                ++s.MaxDec;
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
            // Nothing after the exponent is counted: ApplySection reads the "0"s there itself as
            // the exponent's width.
            break;
        }
    }
    // "#,##0" has IntPlaces 4 with the first zero at index 3, so MinInt is 1. "#" alone gives
    // MinInt 0, so a value below 1 shows no whole digit.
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
    // Separators go by the digit's position from the right in `whole`, not by where "," stands in
    // the pattern, so "#,##0" and "#,#0" group alike.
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
        // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
        // section.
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
            if (place == 0) {
                for (int k = 0; k < index; ++k)
                    emitWhole(k);
            }
            if (index >= 0)
                emitWhole(index);
            ++place;
            wholeWritten = true;
        } else if (c == u'.' && !afterPoint) {
            // A pattern with no whole places, such as ".00", still writes the whole digits before
            // the point.
            if (s.IntPlaces == 0 && !wholeWritten)
                writeAllWhole();
            afterPoint = true;
            // The separator appears only when fraction digits follow, so "0.##" prints 5 as "5".
            if (!fraction.empty())
                r += fs.DecimalSeparator;
        } else if (c == u',') {
            // "," writes nothing here; emitWhole does the grouping.
            continue;
        } else if (s.Scientific && IsExponentAt(t, i)) {
            r += c;
            // "E+" always writes a sign and "E-" writes only the minus. Up to four "0"s after it
            // set the minimum width, so exponent 4 under "E+00" prints "E+04".
            const bool plus = t[i + 1] == u'+';
            i += 2;
            int digits = 0;
            while (i < t.size() && t[i] == u'0' && digits < 4) {
                ++digits;
                ++i;
            }
            // Steps back one character because the loop's increment follows.
            --i;
            if (exponent < 0)
                r += u'-';
            else if (plus)
                r += u'+';
            r += QStringLiteral("%1").arg(std::abs(exponent), digits, 10, QChar(u'0'));
        } else {
            r += c;
        }
    }
    return r;
}

// ---------------------------------------------------------------- dates and times

constexpr int kMaxFormatNesting = 2;

// True when an am/pm marker comes after the hour and before the next hour token. The first a or A
// outside quotes decides, even when it starts none of the three markers.
bool HasAmPmAfter(QStringView f, qsizetype from) {
    TQuotedLiterals quotes;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (quotes.Skip(c))
            continue;
        if (c == u'a' || c == u'A') {
            const QStringView rest = f.mid(i);
            return rest.startsWith(u"am/pm", Qt::CaseInsensitive) ||
                   rest.startsWith(u"a/p", Qt::CaseInsensitive) ||
                   rest.startsWith(u"ampm", Qt::CaseInsensitive);
        } else if (c == u'h' || c == u'H') {
            return false;
        }
    }
    return false;
}

QString Padded(int v, int width) {
    return QStringLiteral("%1").arg(v, width, 10, QChar(u'0'));
}

// Works on a date and a time of day rather than a QDateTime, which would consult the time
// zone for every value.
void AppendDateTime(QString& r, QStringView f, QDate date, QTime time, int nesting) {
    const TFormatSettings& fs = FormatSettings();
    QChar lastToken = u' ';
    // Expands a format from the settings in place. Depth stops at kMaxFormatNesting, so a setting
    // that contains "ddddd", "t" or "c" cannot recurse without end.
    auto nested = [&](const QString& inner) {
        if (nesting < kMaxFormatNesting)
            AppendDateTime(r, inner, date, time, nesting + 1);
    };
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar start = f[i];
        // A token is a run of one character repeated with the same case: "yyyy" is one run of
        // four, "Mm" is two runs.
        qsizetype count = 1;
        while (i + count < f.size() && f[i + count] == start)
            ++count;
        QChar token = start.toUpper();
        if (token >= u'A' && token <= u'Z') {
            // In "hh:mm" the ":" is not a letter and leaves lastToken at H, so "mm" means minutes;
            // an m after any other letter token is the month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
            case u'Y':
                // Two or fewer y print the year mod 100 padded to 2; more print 4 digits.
                r += count <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
                break;
            case u'M':
                if (count <= 2)
                    r += Padded(date.month(), int(count));
                else
                    r += (count == 3 ? fs.ShortMonthNames : fs.LongMonthNames)
                             .value(date.month() - 1);
                break;
            case u'D':
                if (count <= 2)
                    r += Padded(date.day(), int(count));
                else if (count == 3)
                    r += fs.ShortDayNames.value(date.dayOfWeek() % 7);
                else if (count == 4)
                    r += fs.LongDayNames.value(date.dayOfWeek() % 7);
                else
                    nested(count == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
                break;
            case u'H': {
                int h = time.hour();
                // With am/pm after it, hour 0 prints as 12 and 13 to 23 as 1 to 11.
                if (HasAmPmAfter(f, i + count)) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                r += Padded(h, int(std::min<qsizetype>(count, 2)));
                break;
            }
            case u'N':
                r += Padded(time.minute(), int(std::min<qsizetype>(count, 2)));
                break;
            case u'S':
                r += Padded(time.second(), int(std::min<qsizetype>(count, 2)));
                break;
            case u'Z':
                r += Padded(time.msec(), int(std::min<qsizetype>(count, 3)));
                break;
            case u'T':
                nested(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat);
                break;
            case u'C':
                nested(fs.ShortDateFormat);
                // "c" adds the long time only when the time is not midnight, so a date-only value
                // shows just the date.
                if (time != QTime(0, 0)) {
                    r += u' ';
                    nested(fs.LongTimeFormat);
                }
                break;
            case u'A': {
                const QStringView rest = f.mid(i);
                const bool pm = time.hour() >= 12;
                // Only the matched marker is consumed; otherwise one character is copied and the
                // rest of the run is read as a new token.
                count = 1;
                if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                    const bool lower = rest[0].isLower();
                    r += pm ? (lower ? u"pm" : u"PM") : (lower ? u"am" : u"AM");
                    count = 5;
                } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                    const bool lower = rest[0].isLower();
                    r += pm ? (lower ? u"p" : u"P") : (lower ? u"a" : u"A");
                    count = 3;
                } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                    r += pm ? fs.TimePMString : fs.TimeAMString;
                    count = 4;
                } else {
                    r += start;
                }
                break;
            }
            case u'/':
                // "/" and ":" stand for the separators in the settings, repeated as often as
                // written.
                r += QString(count, fs.DateSeparator);
                break;
            case u':':
                r += QString(count, fs.TimeSeparator);
                break;
            case u'\'':
            case u'"': {
                const qsizetype close = f.indexOf(start, i + 1);
                const qsizetype end = close < 0 ? f.size() : close;
                r += f.mid(i + 1, end - i - 1);
                // Moves past the closing quote. With no closing quote it steps one past the end,
                // which ends the loop.
                count = end + 1 - i;
                break;
            }
            default:
                // Other characters, unknown letters included, are copied as they stand; such
                // letters still set lastToken.
                r += f.mid(i, count);
                break;
        }
        i += count;
    }
}

// The day a time without a date belongs to, as date values count days from it.
const QDate kZeroDay(1899, 12, 30);

// A value of a date, time or date-time column as a date and a time of day.
bool ToDateAndTime(const QVariant& value, QDate& date, QTime& time) {
    // A value without a time reads as midnight, which "c" shows as a date alone.
    time = QTime(0, 0);
    switch (value.metaType().id()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            date = dt.date();
            time = dt.time();
            return dt.isValid();
        }
        case QMetaType::QDate:
            date = value.toDate();
            return date.isValid();
        case QMetaType::QTime:
            date = kZeroDay;
            time = value.toTime();
            return time.isValid();
        case QMetaType::QString: {
            const QString s = value.toString().trimmed();
            // Text is tried as a full date first, then as a time of day, with or without seconds,
            // on kZeroDay.
            const QDateTime dt = JetDateFromText(s);
            if (dt.isValid()) {
                date = dt.date();
                time = dt.time();
                return true;
            }
            for (const char* f : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
                time = QTime::fromString(s, QLatin1String(f));
                if (time.isValid()) {
                    date = kZeroDay;
                    return true;
                }
            }
            return false;
        }
        default: {
            bool ok = false;
            // Any other type is read as a day count and converted by JetDateFromDays; text that is
            // not a number, or an infinite one, reports failure.
            const double days = value.toDouble(&ok);
            if (!ok || !std::isfinite(days))
                return false;
            const QDateTime dt = JetDateFromDays(days);
            date = dt.date();
            time = dt.time();
            return dt.isValid();
        }
    }
}

// ---------------------------------------------------------------- texts

[[noreturn]] void InvalidFormat(const QString& format) {
    throw EConvertError(QStringLiteral("格式“%1”无效或与参数不符").arg(format));
}

// The format string applied to one text argument: "%s" with index, alignment, width and
// precision as format strings always allowed, "%%" for a percent sign.
QString FormatWithText(const QString& format, const QString& value) {
    QString r;
    // The argument index the next "%s" would use. Only index 0 is accepted, so "%s%s" fails at the
    // second one, while "%0:s-%0:s" writes the value twice.
    int nextArg = 0;
    const qsizetype n = format.size();
    // Reads ASCII digits only; returns -1 when there are none.
    auto number = [&](qsizetype& i) {
        int v = -1;
        while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
            v = (v < 0 ? 0 : v * 10) + (format[i].unicode() - u'0');
            ++i;
        }
        return v;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (format[i] != u'%') {
            r += format[i];
            continue;
        }
        if (++i >= n)
            InvalidFormat(format);
        if (format[i] == u'%') {
            r += u'%';
            continue;
        }
        int width = number(i);
        // Digits followed by ":" were the argument index, not the width.
        if (i < n && format[i] == u':') {
            nextArg = width;
            ++i;
            width = -1;
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        if (width < 0)
            width = number(i);
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            precision = std::max(number(i), 0);
        }
        // Throws EConvertError for a trailing "%", a type other than s or S, or an index other
        // than 0.
        if (i >= n || (format[i] != u's' && format[i] != u'S') || nextArg != 0)
            InvalidFormat(format);
        ++nextArg;
        // Precision cuts the text and width pads it: "%-6.3s" makes "abcdef" into "abc   ", and
        // "%6s" makes "ab" into "    ab".
        QString arg = precision >= 0 ? value.left(precision) : value;
        if (width > arg.size())
            arg = left ? arg.leftJustified(width) : arg.rightJustified(width);
        r += arg;
    }
    return r;
}

// Literal characters are written, Directives only steer the filling, each Input is one place for a
// character of the text, and Field marks the trailing ";" parts.
enum class TMaskChar { Literal, Directive, Input, Field };

// What a mask character is: the separators ";" and the fields after them live in the last
// four characters, a character after "\" is always a literal.
TMaskChar MaskCharType(const QString& mask, qsizetype k) {
    const qsizetype n = mask.size();
    const QChar c = mask[k];
    const bool escaped = k > 0 && mask[k - 1] == u'\\' && !(k > 1 && mask[k - 2] == u'\\');
    if (escaped)
        return TMaskChar::Literal;
    // In "000-0000;1;_" the last four characters ";1;_" are all Field; a ";" earlier in the mask
    // falls through to Literal.
    if (n >= 4 && k >= n - 4) {
        if (c == u';')
            return TMaskChar::Field;
        if (k > 0 && mask[k - 1] == u';')
            return TMaskChar::Field;
    }
    switch (c.unicode()) {
        case u'!':
        case u'>':
        case u'<':
        case u'\\':
            return TMaskChar::Directive;
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
        case u'0':
        case u'9':
        case u'#':
            return TMaskChar::Input;
        default:
            return TMaskChar::Literal;
    }
}

// ":" and "/" take the separators from the settings, and "_" shows as a space.
QChar MaskLiteral(QChar c) {
    const TFormatSettings& fs = FormatSettings();
    if (c == u':')
        return fs.TimeSeparator;
    if (c == u'/')
        return fs.DateSeparator;
    if (c == u'_')
        return u' ';
    return c;
}

// Whether the text carries the mask's literals: the flag after the first of the two last
// separators, "0" meaning it does not.
bool MaskSavesLiterals(const QString& mask) {
    const qsizetype n = mask.size();
    if (n < 4)
        return true;
    qsizetype sep1 = -1, sep2 = -1;
    // sep1 is the last Field ";" and sep2 the one before it, within the last five characters.
    // ";0;_" reads the flag "0" and returns false; "000;0", with one separator, reads its own
    // flag.
    for (qsizetype k = n - 1; k >= n - 5 && k >= 0; --k) {
        if (mask[k] == u';' && MaskCharType(mask, k) == TMaskChar::Field) {
            if (sep1 < 0)
                sep1 = k;
            else if (sep2 < 0)
                sep2 = k;
        }
    }
    if (sep2 < 0)
        sep2 = sep1;
    return !(sep2 >= 0 && sep2 + 1 < n && mask[sep2 + 1] == u'0');
}

// ---------------------------------------------------------------- Chinese numerals

constexpr QStringView kCapitalDigits = u"零壹贰叁肆伍陆柒捌玖";
constexpr QStringView kMoneyUnits = u"仟佰拾亿仟佰拾万仟佰拾元角分";
constexpr QStringView kNumberUnits = u" 拾佰仟万拾佰仟亿拾佰仟万拾佰仟";
constexpr QStringView kDateDigits = u"○一二三四五六七八九";

// Whether the four digits that end at `last` are all zero; false when there are fewer.
bool FourZeros(const std::string& digits, size_t last) {
    return last >= 3 && digits.compare(last - 3, 4, "0000") == 0;
}

constexpr QChar kZero = u'零';

void AppendZero(QString& r) {
    if (!r.endsWith(kZero))
        r += kZero;
}

void DropTrailingZero(QString& r) {
    if (r.endsWith(kZero))
        r.chop(1);
}

QString DateDigits(int v) {
    QString r;
    for (const QChar c : QString::number(v))
        r += kDateDigits[c.unicode() - u'0'];
    return r;
}

// A month or day in Chinese numerals: 10 十, 11 十一, 20 二十, 31 三十一.
QString ChineseDayOrMonth(int v, bool day) {
    QString s = DateDigits(v);
    s.replace(QStringLiteral("一○"), QStringLiteral("十"));
    if (day) {
        s.replace(QStringLiteral("二○"), QStringLiteral("二十"));
        s.replace(QStringLiteral("三○"), QStringLiteral("三十"));
    }
    if (s.size() == 2 && !s.contains(u'十'))
        s = s[0] == u'一' ? QStringLiteral("十") + s[1] : s[0] + QStringLiteral("十") + s[1];
    return s;
}

}  // namespace

// ---------------------------------------------------------------- settings

TFormatSettings SystemFormatSettings() {
    // Long month names come from ChineseDayOrMonth (一月 to 十二月). NegCurrFormat 2 picks the layout
    // "$-n", so -5 as currency prints "¥-5.00".
    TFormatSettings s;
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("yyyy/M/d");
    s.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    s.ShortTimeFormat = QStringLiteral("H:mm");
    s.LongTimeFormat = QStringLiteral("H:mm:ss");
    s.TimeAMString = QStringLiteral("上午");
    s.TimePMString = QStringLiteral("下午");
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames << QStringLiteral("%1月").arg(m);
        s.LongMonthNames << ChineseDayOrMonth(m, false) + u'月';
    }
    s.ShortDayNames = QStringLiteral("周日,周一,周二,周三,周四,周五,周六").split(u',');
    s.LongDayNames = QStringLiteral("星期日,星期一,星期二,星期三,星期四,星期五,星期六").split(u',');
    s.CurrencyString = QStringLiteral("¥");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 2;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = u',';
    s.DecimalSeparator = u'.';
    return s;
}

TFormatSettings& FormatSettings() {
    // Built once on the first call. Every formatter reads this one instance, and changes through
    // the returned reference reach all later calls.
    static TFormatSettings settings = SystemFormatSettings();
    return settings;
}

// Overwrites only the date and time fields of the shared settings; only formatting after the call
// sees them.
void ApplyEngineDateSettings() {
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = u'-';
    s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    s.TimeSeparator = u':';
    s.ShortTimeFormat = QStringLiteral("HH:mm:ss");
    s.LongTimeFormat = QStringLiteral("HH:mm:ss");
}

// ---------------------------------------------------------------- building blocks

QString GeneralNumberText(double value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TDecimal d = ToDecimal(value, 15, kNoRounding);
    if (d.Digits.empty())
        return QStringLiteral("0");
    QString r = d.Negative ? QStringLiteral("-") : QString();
    const QChar point = FormatSettings().DecimalSeparator;
    // Powers outside this range switch to scientific form: 0.0001 (Exponent -3) prints plainly,
    // 0.00001 prints "1E-5", 1e15 prints "1E15". The printed power is Exponent - 1, matching
    // d.ddd.
    if (d.Exponent > 15 || d.Exponent < -3) {
        r += QChar(d.Digits[0]);
        if (d.Digits.size() > 1)
            r += point + Latin(d.Digits.substr(1));
        return r + u'E' + QString::number(d.Exponent - 1);
    }
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    r += whole.empty() ? QStringLiteral("0") : Latin(whole);
    if (!fraction.empty())
        r += point + Latin(fraction);
    return r;
}

QString CurrencyText(double value, int decimals) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TFormatSettings& fs = FormatSettings();
    // Places are clamped to 0..18. For -1234.5 at 2 places n is "1,234.50", and layout "$-n" gives
    // "¥-1,234.50".
    decimals = std::clamp(decimals, 0, 18);
    const TDecimal d = ToDecimal(value, 15, decimals);
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    QString n = GroupThousands(whole.empty() ? std::string("0") : whole, fs.ThousandSeparator);
    if (decimals > 0) {
        fraction.resize(size_t(decimals), '0');
        n += fs.DecimalSeparator + Latin(fraction);
    }
    // "$" stands for the currency sign and "n" for the amount, as the Windows codes say.
    static const char* const kPositive[] = {"$n", "n$", "$ n", "n $"};
    static const char* const kNegative[] = {
        "($n)", "-$n",  "$-n",  "$n-",  "(n$)", "-n$",  "n-$",   "n$-",
        "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)",
    };
    // Out-of-range layout codes are clamped to the first or last layout.
    const char* layout = d.Negative ? kNegative[std::clamp(fs.NegCurrFormat, 0, 15)]
                                    : kPositive[std::clamp(fs.CurrencyFormat, 0, 3)];
    QString r;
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
    if (!std::isfinite(value) || pattern.isEmpty())
        return GeneralNumberText(value);
    const QList<QStringView> sections = NumberSections(pattern);
    auto section = [&](int index) {
        if (index < sections.size() && !sections[index].isEmpty())
            return index;
        return 0;
    };
    // Positives use section 0. Negatives use section 1 and zero uses section 2 when that section
    // exists and is not empty, otherwise section 0.
    int index = value > 0 ? 0 : value < 0 ? section(1) : section(2);
    TNumberSection s = ScanSection(sections[index]);
    if (!s.HasDigits)
        return ApplySection(s, QString(), std::string(), std::string(), 0);

    TDecimal d;
    int exponent = 0;
    std::string whole, fraction;
    if (s.Scientific) {
        const int wholePlaces = std::max(s.IntPlaces, 1);
        // Significant digits are whole places plus decimal places, 1 to 18. "0.00E+00" with 12345
        // keeps "123" at Exponent 5, so exponent is 4 and the text "1.23E+04".
        d = ToDecimal(value, std::min(std::max(wholePlaces + s.MaxDec, 1), 18), kNoRounding);
        if (!d.Digits.empty()) {
            exponent = d.Exponent - wholePlaces;
            whole = d.Digits.substr(0, std::min<size_t>(wholePlaces, d.Digits.size()));
            whole.resize(size_t(wholePlaces), '0');
            if (d.Digits.size() > size_t(wholePlaces))
                fraction = d.Digits.substr(size_t(wholePlaces));
        }
    } else {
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
    // The fraction is cut to MaxDec, trimmed of zeros down to MinDec and padded to MinDec; the
    // whole is padded to MinInt. "#,##0.0#" prints 1234.5 as "1,234.5" and 2 as "2.0".
    if (fraction.size() > size_t(s.MaxDec))
        fraction.resize(size_t(s.MaxDec));
    while (!fraction.empty() && fraction.back() == '0' && int(fraction.size()) > s.MinDec)
        fraction.pop_back();
    if (int(fraction.size()) < s.MinDec)
        fraction.resize(size_t(s.MinDec), '0');
    if (int(whole.size()) < s.MinInt)
        whole.insert(0, size_t(s.MinInt) - whole.size(), '0');
    // Only section 0 gets a "-"; a negative section writes its own sign text.
    const QString sign = d.Negative && index == 0 ? QStringLiteral("-") : QString();
    return ApplySection(s, sign, whole, fraction, exponent);
}

QString FormatDateTime(const QString& pattern, const QDateTime& value) {
    QString r;
    AppendDateTime(r, pattern, value.date(), value.time(), 0);
    return r;
}

QString FormatMaskText(const QString& editMask, const QString& text) {
    const qsizetype n = editMask.size();
    QList<TMaskChar> types;
    // A "!" pads pieces on the left and, for text without literals, fills places from the right.
    bool reverse = false;
    for (qsizetype k = 0; k < n; ++k) {
        types.append(MaskCharType(editMask, k));
        if (types.back() == TMaskChar::Directive && editMask[k] == u'!')
            reverse = true;
    }
    const QChar blank = u' ';

    if (MaskSavesLiterals(editMask)) {
        // The text carries the literals: each piece between two of them fills its places.
        QString r;
        qsizetype j = 0;
        qsizetype k = 0;
        while (k < n) {
            int width = 0;
            while (k < n && types[k] != TMaskChar::Literal) {
                if (types[k] == TMaskChar::Input)
                    ++width;
                ++k;
            }
            QString piece;
            if (k < n) {
                const QChar literal = MaskLiteral(editMask[k]);
                // Mask "000-0000;1;_" with text "123-4567": the first piece ends at "-" and is
                // "123", and the tail is "4567". When the literal is missing, the piece takes as
                // many characters as the run has input places.
                const qsizetype at = text.indexOf(literal, j);
                if (at >= 0) {
                    piece = text.mid(j, at - j);
                    j = at + 1;
                } else {
                    piece = text.mid(j, width);
                    j += piece.size();
                }
            } else {
                piece = text.mid(j);
                j = text.size();
            }
            // Short pieces are padded with blanks, on the left under "!"; long pieces are kept
            // whole.
            if (piece.size() < width)
                piece = reverse ? piece.rightJustified(width, blank)
                                : piece.leftJustified(width, blank);
            r += piece;
            if (k < n) {
                r += MaskLiteral(editMask[k]);
                ++k;
            }
        }
        return r;
    }

    QString r = text;
    // Literals are inserted between input places. Mask "000-0000;0;_" with "1234567" gives
    // "123-4567"; places past the end of the text become blanks, and extra text stays at the end.
    if (!reverse) {
        qsizetype offset = 0;
        for (qsizetype k = 0; k < n; ++k) {
            if (types[k] == TMaskChar::Literal) {
                r.insert(offset, MaskLiteral(editMask[k]));
                ++offset;
            } else if (types[k] == TMaskChar::Input) {
                if (offset >= r.size())
                    r += blank;
                ++offset;
            }
        }
    } else {
        // Filled from the right: with "!000-0000;0;_" the text "12345" becomes "1-2345", and the
        // two places left over are blanks in front, giving "  1-2345".
        qsizetype offset = r.size();
        for (qsizetype k = n - 1; k >= 0; --k) {
            if (types[k] == TMaskChar::Literal) {
                r.insert(offset, MaskLiteral(editMask[k]));
            } else if (types[k] == TMaskChar::Input) {
                if (offset < 1)
                    r.prepend(blank);
                else
                    --offset;
            }
        }
    }
    return r;
}

// ---------------------------------------------------------------- Chinese numerals

QString MoneyCapitals(double x) {
    // Zero, and any amount that rounds to no fen, gives empty text.
    if (x == 0)
        return QString();
    if (!std::isfinite(x))
        return GeneralNumberText(x);
    const TDecimal d = ToDecimal(x, 18, 2);
    // An amount that rounds to no fen at all is written like 0.
    if (d.Digits.empty())
        return QString();
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    fraction.resize(2, '0');
    const std::string s = (whole.empty() ? std::string("0") : whole) + "." + fraction;
    // Past 15 characters the whole part has more than 12 digits and outruns the units, so the
    // plain digits are written.
    if (s.size() > 15)
        return Latin((d.Negative ? "-" : "") + s);

    QString r;
    // u indexes kMoneyUnits for the first digit: "12345.67" has 8 characters, so the 1 takes unit
    // 7, 万. The "." is skipped without moving u, so 元 is followed by 角 and 分.
    int u = 15 - int(s.size());
    for (size_t i = 0; i < s.size() && u < 14; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            continue;
        const QChar unit = kMoneyUnits[u];
        if (c != '0') {
            r += kCapitalDigits[c - '0'];
            r += unit;
        } else {
            // One 零 stands for a run of zeros, and 亿, 万 or 元 take their place ahead of it: 1005
            // gives 壹仟零伍元整, 10.5 gives 壹拾元零伍角.
            AppendZero(r);
            // The ten-thousands of an amount in hundreds of millions with none of them is
            // read as 壹亿元, not 壹亿万元: the zero stays and no "万" is written.
            const bool emptyWan = unit == u'万' && FourZeros(s, i);
            if ((unit == u'亿' || unit == u'万' || unit == u'元') && !emptyWan) {
                r.chop(1);
                r += unit;
                r += kZero;
            }
        }
        ++u;
    }
    // A trailing 零 goes, and 整 is added when no 角 or 分 closes the text. Below one yuan the zero
    // whole part left 元零 in front, and both characters are removed: 0.5 gives 伍角, 0.05 gives 伍分.
    DropTrailingZero(r);
    if (r.startsWith(kZero))
        r.remove(0, 1);
    if (!r.endsWith(u'分') && !r.endsWith(u'角'))
        r += u'整';
    if (r.startsWith(u'元'))
        r.remove(0, 2);
    if (x < 0)
        r.prepend(u'负');
    return r;
}

QString NumberCapitals(double x) {
    // Non-finite values, and magnitudes from 1e15 up, are written as GeneralNumberText.
    if (!(std::fabs(x) < 1e15))
        return GeneralNumberText(x);
    const TDecimal d = ToDecimal(x, 15, kNoRounding);
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    QString r = x < 0 ? QStringLiteral("负") : QString();
    if (whole.empty()) {
        r += kZero;
    } else {
        // Digits are read in groups of four, each closed by 万 or 亿. One 零 stands for a run
        // of zeros between two non-zero digits, except for the zeros that end a group with a
        // digit in it: its unit takes their place (贰拾万伍仟, but 壹拾万零壹佰). A group with
        // no digit at all is not named, and counts as zeros (壹亿零壹仟).
        const int n = int(whole.size());
        bool zeros = false;
        bool groupHasDigit = false;
        for (int i = 0; i < n; ++i) {
            const int digit = whole[i] - '0';
            // pos counts places from the right. pos % 4 == 0 closes a group (万 at 4, 亿 at 8, 万 at
            // 12); kNumberUnits[pos] is the unit, and its blank at 0 is never written.
            const int pos = n - 1 - i;
            if (digit != 0) {
                if (zeros)
                    r += kZero;
                zeros = false;
                groupHasDigit = true;
                r += kCapitalDigits[digit];
                if (pos % 4 != 0)
                    r += kNumberUnits[pos];
            } else {
                zeros = true;
            }
            if (pos > 0 && pos % 4 == 0) {
                // 亿 is always written, also after a group of 万亿 (壹万亿).
                const QChar unit = kNumberUnits[pos];
                if (groupHasDigit || unit == u'亿')
                    r += unit;
                if (groupHasDigit)
                    zeros = false;
                groupHasDigit = false;
            }
        }
    }
    // Fraction digits are read one by one after 点: 0.25 gives 零点贰伍.
    if (!fraction.empty()) {
        r += u'点';
        for (const char c : fraction)
            r += kCapitalDigits[c - '0'];
    }
    return r;
}

// The year's digits are read singly with ○ for zero; month 10 gives 十月 and day 31 gives 三十一日.
QString ChineseDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    return DateDigits(date.year()) + u'年' + ChineseDayOrMonth(date.month(), false) + u'月' +
           ChineseDayOrMonth(date.day(), true) + u'日';
}

// ---------------------------------------------------------------- Format

QString TqxDisplayFormat::Format(const QString& formatText, int dataType, const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (dataType) {
        case ftString:
        case ftMemo:
        case ftWideString: {
            const QString text = value.toString();
            // FormatWithText throws EConvertError when the format does not read.
            if (formatText.contains(u"%s"))
                return FormatWithText(formatText, text);
            if (formatText.isEmpty())
                return text;
            return FormatMaskText(formatText, text);
        }
        case ftInteger:
        case ftFloat:
        case ftCurrency:
        case ftBCD: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok)
                return value.toString();
            if (formatText == u"人民币大写")
                return MoneyCapitals(v);
            if (formatText == u"数值大写")
                return NumberCapitals(v);
            // A "$" anywhere selects currency. Places are the characters after the first "." of
            // the first section: "$#,##0.00" gives 2, and no "." gives 0.
            if (formatText.contains(u'$')) {
                const qsizetype sep = formatText.indexOf(u';');
                const QStringView first =
                    sep < 0 ? QStringView(formatText) : QStringView(formatText).left(sep);
                const qsizetype point = first.indexOf(u'.');
                return CurrencyText(v, point < 0 ? 0 : int(first.size() - point - 1));
            }
            if (!formatText.isEmpty())
                return FormatFloat(formatText, v);
            if (dataType == ftCurrency)
                return CurrencyText(v, FormatSettings().CurrencyDecimals);
            return GeneralNumberText(v);
        }
        case ftBoolean: {
            if (value.metaType().id() != QMetaType::Bool)
                return value.toString();
            if (formatText.isEmpty())
                return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            // "Yes;No" shows Yes or No; without ";" a false value shows empty text.
            const qsizetype sep = formatText.indexOf(u';');
            const QString trueText = sep < 0 ? formatText : formatText.left(sep);
            const QString falseText = sep < 0 ? QString() : formatText.mid(sep + 1);
            return value.toBool() ? trueText : falseText;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            QDate date;
            QTime time;
            if (!ToDateAndTime(value, date, time))
                return value.toString();
            if (dataType != ftTime && formatText == u"pdddd")
                return ChineseDate(date);
            const TFormatSettings& fs = FormatSettings();
            QString pattern = formatText;
            // An empty pattern uses the short date for dates, the long time for times and "c" for
            // date-times.
            if (pattern.isEmpty())
                pattern = dataType == ftDate   ? fs.ShortDateFormat
                          : dataType == ftTime ? fs.LongTimeFormat
                                               : QStringLiteral("c");
            QString r;
            AppendDateTime(r, pattern, date, time, 0);
            return r;
        }
        default:
            return QString();
    }
}
