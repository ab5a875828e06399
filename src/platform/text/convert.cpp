/*
 * Converts a QVariant to a 32-bit int the way OLE variants do, throwing EConvertError with one
 * fixed message whenever the value is out of range or not numeric.
 */
#include "platform/text/convert.h"

#include <cmath>

int VarToInt(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    const QString failure = QStringLiteral("不能将OleVariant转换成Integer");
    switch (value.typeId()) {
        case QMetaType::Bool:
            // True gives -1, all bits set, not 1.
            return value.toBool() ? -1 : 0;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return value.toInt();
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        // Wider integer types are range-checked; an unsigned 3000000000 throws rather than
        // wrapping.
        case QMetaType::ULongLong: {
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            if (!ok || n < INT32_MIN || n > INT32_MAX)
                throw EConvertError(failure);
            return static_cast<int>(n);
        }
        default:
            break;
    }
    bool ok = false;
    double d = 0;
    // Text is trimmed and parsed as a double, so " 12.7 " is accepted and rounded to 13.
    if (value.typeId() == QMetaType::QString)
        d = value.toString().trimmed().toDouble(&ok);
    else
        d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw EConvertError(failure);
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range check comes after rounding, so 2147483647.4 is still accepted.
    d = std::nearbyint(d);
    if (d < INT32_MIN || d > INT32_MAX)
        throw EConvertError(failure);
    return static_cast<int>(d);
}
