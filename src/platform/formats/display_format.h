#pragma once

#include <QString>
#include <QVariant>

// Display formats: the printed text of a value under the format text of its column. The
// subjects are in their own headers: format_settings.h, number_format.h, date_format.h,
// edit_mask.h and chinese_numerals.h.

// The data types that display formats tell apart, numbered as the record set layer numbers
// its field types, so that a field's data type is passed as it is.
enum TFormatDataType : int {
    fdtString = 1,
    fdtSmallint = 2,
    fdtInteger = 3,
    fdtWord = 4,  // a byte: 0 to 255
    fdtBoolean = 5,
    fdtFloat = 6,
    fdtCurrency = 7,
    fdtBCD = 8,
    fdtDate = 9,
    fdtTime = 10,
    fdtDateTime = 11,
    fdtMemo = 16,
    fdtWideString = 24,
    fdtLargeint = 25,
};

class TqxDisplayFormat {
  public:
    // The printed text of a value of the given data type under a format text; empty for a null
    // value and for a data type it does not know. Whole numbers of every width format as
    // numbers. A date may also be given as its text in the
    // database files ("yyyy-MM-dd HH:mm:ss") or as a number of days since 1899-12-30. A "%s"
    // format that cannot take one text argument raises EConvertError.
    static QString Format(const QString& formatText, int dataType, const QVariant& value);
};
