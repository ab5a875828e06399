/*
 * Chooses the printed text of a field value by its data type. Texts go through a single-argument
 * "%s" formatter or an edit mask. Numbers go through Chinese capitals, currency or number formats,
 * and booleans through a "true;false" pair. Dates go through DateAndTimeOf and FormatDateTime. All
 * of them read the shared format settings.
 */
#include "platform/formats/display_format.h"

#include <algorithm>

#include "platform/formats/chinese_numerals.h"
#include "platform/formats/date_format.h"
#include "platform/formats/edit_mask.h"
#include "platform/formats/format_settings.h"
#include "platform/formats/number_format.h"
#include "platform/text/convert.h"

namespace {

[[noreturn]] void InvalidFormat(const QString& format) {
    throw EConvertError(QStringLiteral("格式“%1”无效或与参数不符").arg(format));
}

// The format string applied to one text argument: "%s" with index, alignment, width and
// precision as format strings always allowed, "%%" for a percent sign.
QString FormatWithText(const QString& format, const QString& value) {
    // A width or precision counts at most the characters a memo holds.
    constexpr int kMaxWidth = 65535;
    QString r;
    int nextArg = 0;
    const qsizetype n = format.size();
    // Reads ASCII digits at i and moves i past them, giving -1 when there are none. The value is
    // clamped while reading, so a long digit run cannot overflow.
    auto number = [&](qsizetype& i) {
        int v = -1;
        while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
            v = std::min(kMaxWidth, (v < 0 ? 0 : v * 10) + (format[i].unicode() - u'0'));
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
        // Digits before ":" are an argument index, as in "%0:10s"; the width is then read after an
        // optional "-".
        int width = number(i);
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
        // Only argument 0 exists and each "%s" moves to the next, so "%s %s" throws while "%s
        // %0:s" prints the value twice.
        if (i >= n || (format[i] != u's' && format[i] != u'S') || nextArg != 0)
            InvalidFormat(format);
        ++nextArg;
        // A precision cuts the text, and a width pads it with blanks on the left, or on the right
        // after "-": "%-6.2s" of "abcd" gives "ab    ".
        QString arg = precision >= 0 ? value.left(precision) : value;
        if (width > arg.size())
            arg = left ? arg.leftJustified(width) : arg.rightJustified(width);
        r += arg;
    }
    return r;
}

}  // namespace

QString TqxDisplayFormat::Format(const QString& formatText, int dataType, const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (dataType) {
        case fdtString:
        case fdtMemo:
        case fdtWideString: {
            const QString text = value.toString();
            // The test is for the lowercase pair "%s"; any other non-empty format is used as an
            // edit mask.
            if (formatText.contains(u"%s"))
                return FormatWithText(formatText, text);
            if (formatText.isEmpty())
                return text;
            return FormatMaskText(formatText, text);
        }
        case fdtSmallint:
        case fdtInteger:
        case fdtWord:
        case fdtLargeint:
        case fdtFloat:
        case fdtCurrency:
        case fdtBCD: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // A value that is no number is shown as its own text.
            if (!ok)
                return value.toString();
            const bool whole = dataType == fdtSmallint || dataType == fdtInteger ||
                               dataType == fdtWord || dataType == fdtLargeint;
            // A large whole number keeps every digit, which a double does not hold.
            if (whole && formatText.isEmpty()) {
                bool isInteger = false;
                const qlonglong n = value.toLongLong(&isInteger);
                if (isInteger)
                    return QString::number(n);
            }
            if (formatText == u"人民币大写")
                return MoneyCapitals(v);
            if (formatText == u"数值大写")
                return NumberCapitals(v);
            // A "$" format gives currency text with as many decimals as follow the point in its
            // first section. "$#,##0.00;($#,##0.00)" gives 2, and no point gives 0; the rest of
            // the format is not applied.
            if (formatText.contains(u'$')) {
                const qsizetype sep = formatText.indexOf(u';');
                const QStringView first =
                    sep < 0 ? QStringView(formatText) : QStringView(formatText).left(sep);
                const qsizetype point = first.indexOf(u'.');
                return CurrencyText(v, point < 0 ? 0 : int(first.size() - point - 1));
            }
            if (!formatText.isEmpty())
                return FormatFloat(formatText, v);
            if (dataType == fdtCurrency)
                return CurrencyText(v, FormatSettings().CurrencyDecimals);
            return GeneralNumberText(v);
        }
        case fdtBoolean: {
            // Only a real bool value takes the format; other values show as their text.
            if (value.metaType().id() != QMetaType::Bool)
                return value.toString();
            if (formatText.isEmpty())
                return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            const qsizetype sep = formatText.indexOf(u';');
            // A format "是;否" gives 是 or 否; without ";" a false value prints empty.
            const QString trueText = sep < 0 ? formatText : formatText.left(sep);
            const QString falseText = sep < 0 ? QString() : formatText.mid(sep + 1);
            return value.toBool() ? trueText : falseText;
        }
        case fdtDate:
        case fdtTime:
        case fdtDateTime: {
            QDate date;
            QTime time;
            if (!DateAndTimeOf(value, date, time))
                return value.toString();
            if (dataType != fdtTime && formatText == u"pdddd")
                return ChineseDate(date);
            const TFormatSettings& fs = FormatSettings();
            QString pattern = formatText;
            // An empty format uses the short date, the long time, or "c" for a date-time, which
            // leaves out a midnight time.
            if (pattern.isEmpty())
                pattern = dataType == fdtDate   ? fs.ShortDateFormat
                          : dataType == fdtTime ? fs.LongTimeFormat
                                                : QStringLiteral("c");
            return FormatDateTime(pattern, date, time);
        }
        default:
            return QString();
    }
}
