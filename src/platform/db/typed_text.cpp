/*
 * Turns text typed for a field into that field's value, or into the field's own message for a
 * refused text. TypedValue treats blank or separator-only text as null and reads numbers through
 * ReadTypedNumber. It drops trailing separators from date text and cuts wide text to the field's
 * size in GBK bytes before the field's Converted sees it. WriteTypedText stores the result or
 * throws. GbkLength and GbkLeft share one byte count per character.
 */
#include "platform/db/typed_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/db/client_data_set.h"
#include "platform/db/db_error.h"

namespace {

bool IsNumberType(TFieldType t) {
    switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return true;
        default:
            return false;
    }
}

bool IsDateType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime;
}

bool HasLetterOrDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

}  // namespace

bool IsEmptyTypedText(const TField& column, const QString& text) {
    if (text.trimmed().isEmpty())
        return true;
    // Only masked or date columns treat separator-only text as empty, so "  -  -  " is null in a
    // date column but is converted as it stands in a plain text column.
    const bool masked = !column.EditMask.isEmpty() || IsDateType(column.DataType());
    return masked && !HasLetterOrDigit(text);
}

bool ReadTypedNumber(const QString& text, double& value) {
    // Plain decimals ("12", "-3512345.125", "1e3") are nearly all that is typed or imported:
    // they are read without the locale machinery of QString, which costs ten times as much.
    // Anything else (a leading "+", say) takes the general way, so both agree.
    const QStringView plain = QStringView(text).trimmed();
    char digits[40] = {};
    if (!plain.isEmpty() && plain.size() < qsizetype(sizeof digits)) {
        qsizetype n = 0;
        for (const QChar c : plain) {
            const char16_t u = c.unicode();
            if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'e' || u == u'E'))
                break;
            digits[n++] = static_cast<char>(u);
        }
        double d = 0;
        if (n == plain.size()) {
            const std::from_chars_result read = std::from_chars(digits, digits + n, d);
            if (read.ec == std::errc() && read.ptr == digits + n && std::isfinite(d)) {
                value = d;
                return true;
            }
        }
    }
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

TTypedValue TypedValue(const TField& column, const QString& text) {
    if (IsEmptyTypedText(column, text))
        return {};
    const TFieldType type = column.DataType();
    QString typed = text;
    if (IsNumberType(type)) {
        double d = 0;
        if (!ReadTypedNumber(text, d))
            return {QVariant(), column.InvalidValueText(text)};
        // The number read is the value: the text is not read a second time.
        try {
            return {column.Converted(QVariant(d)), QString()};
        } catch (const EDatabaseError&) {
            return {QVariant(), column.InvalidValueText(text)};
        }
    } else if (IsDateType(type)) {
        // "2024-03-01 :" is what an edit shows of a date-and-time mask whose time was left out.
        typed = typed.trimmed();
        // "2024-03-01 :" loses its ':' and then its blank, leaving "2024-03-01".
        while (!typed.isEmpty() && !typed.back().isLetterOrNumber())
            typed.chop(1);
    } else if (type == ftWideString && column.Size() > 0 && GbkLength(text) > column.Size()) {
        typed = GbkLeft(text, column.Size());
    }
    try {
        return {column.Converted(typed), QString()};
    } catch (const EDatabaseError&) {
        return {QVariant(), column.InvalidValueText(text)};
    }
}

void WriteTypedText(TField& column, const QString& text) {
    const TTypedValue typed = TypedValue(column, text);
    if (!typed.Ok())
        throw EDatabaseError(typed.Error);
    column.SetValue(typed.Value);
}

int GbkLength(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            n += 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            n += 4;
            ++i;
        } else {
            n += 2;
        }
    }
    return n;
}

QString GbkLeft(const QString& text, int bytes) {
    int n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size();
        const int w = c < 0x80 ? 1 : (pair ? 4 : 2);
        // Stops before the character that would overflow: with bytes 3, "a中文" gives "a中", since 文
        // would make 5.
        if (n + w > bytes)
            break;
        n += w;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}
