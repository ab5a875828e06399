/*
 * Turns dates and times into text under the program's pattern language, and reads column values
 * into a date and a time of day. AppendDateTime walks the pattern one run of equal characters at a
 * time. It maps each run to a field, copies quoted literals and calls itself for the short and
 * long formats of the settings. Separators, names and those formats come from the shared
 * FormatSettings object, so a change there shows in every later call.
 */
#include "platform/formats/date_format.h"

#include <algorithm>
#include <cmath>

#include "platform/formats/format_literals.h"
#include "platform/formats/format_settings.h"

namespace {

// A nested format expands only while the depth is below this. A top-level call can therefore
// expand one settings format (depth 1) and one more inside it (depth 2). A deeper reference
// appends nothing, which ends a settings format that names itself.
constexpr int kMaxFormatNesting = 2;

// Whether an am/pm marker follows the hour run that ends at `from`. Quoted literals are skipped,
// the first other "a" decides, and a later hour ends the search. So in "h:nn am/pm hh" only the
// first hour gets the twelve-hour clock.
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

// Zero-padded to at least `width` digits and never cut: Padded(7, 2) gives "07" and Padded(2024,
// 2) gives "2024".
QString Padded(int v, int width) {
    return QStringLiteral("%1").arg(v, width, 10, QChar(u'0'));
}

// Works on a date and a time of day rather than a QDateTime, which would consult the time
// zone for every value.
void AppendDateTime(QString& r, QStringView f, QDate date, QTime time, int nesting) {
    const TFormatSettings& fs = FormatSettings();
    // The last letter token seen. An "m" run whose last letter was an hour means minutes: in
    // "hh:mm" the separator does not break the link, while in "h d m" the day token does.
    QChar lastToken = u' ';
    auto nested = [&](const QString& inner) {
        if (nesting < kMaxFormatNesting)
            AppendDateTime(r, inner, date, time, nesting + 1);
    };
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar start = f[i];
        qsizetype count = 1;
        // Runs are of the exact character, case included, so "Mm" is two runs of one.
        while (i + count < f.size() && f[i + count] == start)
            ++count;
        QChar token = start.toUpper();
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
            case u'Y':
                // One or two "y" give the year modulo 100 in two digits (2008 gives "08"); three
                // or more give four digits.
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
                // With a following am/pm marker the hour runs 12, 1…11: 0 becomes 12, 13 to 23
                // lose 12, and 12 stays 12.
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
                // The time is added only when it is not midnight, so a plain date prints without a
                // time.
                if (time != QTime(0, 0)) {
                    r += u' ';
                    nested(fs.LongTimeFormat);
                }
                break;
            case u'A': {
                const QStringView rest = f.mid(i);
                const bool pm = time.hour() >= 12;
                // The run counted only equal characters, so the marker itself decides how much is
                // consumed. "am/pm" takes five, "a/p" takes three, and "ampm" takes four and uses
                // the settings' strings. An "a" that starts none of them is copied as one
                // character. The case of the first letter picks the case of am/pm and a/p.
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
                r += QString(count, fs.DateSeparator);
                break;
            case u':':
                r += QString(count, fs.TimeSeparator);
                break;
            case u'\'':
            case u'"': {
                // The literal runs to the next equal quote, or to the end of the pattern without
                // one. count then moves i past the closing quote: for "'at' h" at i 0, close is 3
                // and count is 4.
                const qsizetype close = f.indexOf(start, i + 1);
                const qsizetype end = close < 0 ? f.size() : close;
                r += f.mid(i + 1, end - i - 1);
                count = end + 1 - i;
                break;
            }
            default:
                r += f.mid(i, count);
                break;
        }
        i += count;
    }
}

// The day a time without a date belongs to, as date values count days from it.
const QDate kZeroDay(1899, 12, 30);

constexpr qint64 kMSecsPerDay = 86400000;

// A date in the text form of the database files: "yyyy-MM-dd", with or without a time
// "HH:mm" or "HH:mm:ss" after a blank or a "T".
bool ReadDateText(QStringView s, QDate& date, QTime& time) {
    // The dashes are checked first, so only the ten-character form with dashes at 4 and 7 is
    // parsed.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    date = QDate::fromString(s.left(10), u"yyyy-MM-dd");
    if (!date.isValid())
        return false;
    time = QTime(0, 0);
    if (s.size() == 10)
        return true;
    if (s[10] != u' ' && s[10] != u'T')
        return false;
    // At most eight characters after the separator are read. Five means "HH:mm" and anything else
    // must be "HH:mm:ss", so "2008-10-20 08:30:15.5" reads as 08:30:15.
    const QStringView t = s.mid(11, 8);
    time = QTime::fromString(t, t.size() == 5 ? u"HH:mm" : u"HH:mm:ss");
    return time.isValid();
}

}  // namespace

bool DateAndTimeOf(const QVariant& value, QDate& date, QTime& time) {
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
            if (ReadDateText(s, date, time))
                return true;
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
            const double days = value.toDouble(&ok);
            // Text that is no number, NaN, infinities and magnitudes of 1e15 days or more are
            // refused before the whole part is cast to qint64.
            if (!ok || !std::isfinite(days) || std::fabs(days) >= 1e15)
                return false;
            // The whole part counts days (before the zero day when negative); the fraction is
            // always the time of that day.
            const double whole = std::trunc(days);
            // The fraction is taken unsigned and rounded to milliseconds: -1.25 gives whole -1 and
            // 21600000 ms, that is 1899-12-29 at 6:00. A fraction that rounds to a full day
            // carries into the date, so 0.9999999999 gives 1899-12-31 at 0:00.
            const qint64 ms = std::llround(std::fabs(days - whole) * kMSecsPerDay);
            date = kZeroDay.addDays(qint64(whole) + ms / kMSecsPerDay);
            time = QTime::fromMSecsSinceStartOfDay(int(ms % kMSecsPerDay));
            return date.isValid();
        }
    }
}

QString FormatDateTime(const QString& pattern, const QDateTime& value) {
    QString r;
    AppendDateTime(r, pattern, value.date(), value.time(), 0);
    return r;
}

QString FormatDateTime(const QString& pattern, QDate date, QTime time) {
    QString r;
    AppendDateTime(r, pattern, date, time, 0);
    return r;
}
