#pragma once

#include <QString>
#include <QVariant>

class TField;

// Text typed for a column becomes the column's value here, whatever it was typed into: an
// edit, a grid cell, a field of the sheet engine or the command line. One rule for all of them:
// - A text that is empty or blank is no value (null) in a column of any type. So is a text of
//   nothing but separators ("    -  -  ", the empty date mask) in a column with an edit mask
//   and in a date or time column.
// - A number column takes a number written with "." and without group separators.
// - A date column takes "yyyy-MM-dd", "yyyy-MM-dd hh:mm" and "yyyy-MM-dd hh:mm:ss"; the
//   separators of a time part left empty in the mask do not count.
// - A boolean column takes true, false, 1, 0 and -1.
// - A wide-text column with a size keeps the start of the text that its size holds in GBK
//   bytes.
// Any other text is refused with a message for the clerk.

// The value of a typed text, or why the text is no value of the column.
struct TTypedValue {
    QVariant Value;  // null for an empty text
    QString Error;   // the message for the clerk; empty when the text is a value
    bool Ok() const { return Error.isEmpty(); }
};

TTypedValue TypedValue(const TField& column, const QString& text);

// Writes a typed text into the column of the current record. A refused text leaves the
// column as it was and raises EDatabaseError with the message.
void WriteTypedText(TField& column, const QString& text);

// Whether a typed text stands for no value in the column.
bool IsEmptyTypedText(const TField& column, const QString& text);

// A number as it may be typed: blanks around it, "." as the decimal point, no group
// separators. False for anything else, an empty text and infinities included.
bool ReadTypedNumber(const QString& text, double& value);

// Bytes of a text in its GBK form: a Chinese character counts two, one beyond the basic
// plane four.
int GbkLength(const QString& text);
// The longest start of a text that fits `bytes` GBK bytes without splitting a character.
QString GbkLeft(const QString& text, int bytes);
