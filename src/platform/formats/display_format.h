#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// How dates, times and amounts are written in this process: the part of the regional
// settings that the program reads. Until the sheet engine starts they are those of a
// Chinese (PRC) system; the engine then fixes the date and time part.
struct TFormatSettings {
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    QStringList ShortMonthNames;  // January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;  // Sunday first
    QStringList LongDayNames;
    QString CurrencyString;
    int CurrencyFormat = 0;  // where the currency sign goes: 0 "¥1", 1 "1¥", 2 "¥ 1", 3 "1 ¥"
    int NegCurrFormat = 0;   // 0 to 15, the Windows codes for a negative amount
    int CurrencyDecimals = 2;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
};

// The settings of a Chinese (PRC) system, as the process has them before the engine starts.
TFormatSettings SystemFormatSettings();

// The process-wide settings that the formatter and the sheet engine read.
TFormatSettings& FormatSettings();

// Fixes the date and time settings for the sheet engine: date separator "-", short date
// "yyyy-MM-dd", long date "yyyy'年'M'月'd'日'", time separator ":", both time formats
// "HH:mm:ss". Later changes of the system's regional settings are not taken over.
void ApplyEngineDateSettings();

// The data types that display formats tell apart, numbered as the record set layer numbers
// its field types, so that a field's data type is passed as it is.
enum TFormatDataType : int {
    fdtString = 1,
    fdtInteger = 3,
    fdtBoolean = 5,
    fdtFloat = 6,
    fdtCurrency = 7,
    fdtBCD = 8,
    fdtDate = 9,
    fdtTime = 10,
    fdtDateTime = 11,
    fdtMemo = 16,
    fdtWideString = 24,
};

class TqxDisplayFormat {
  public:
    // The printed text of a value of the given data type under a format text; empty for a null
    // value and for a data type it does not know. A date may also be given as its text in the
    // database files ("yyyy-MM-dd HH:mm:ss") or as a number of days since 1899-12-30. A "%s"
    // format that cannot take one text argument raises EConvertError.
    static QString Format(const QString& formatText, int dataType, const QVariant& value);
};

// An amount of money in Chinese capital numerals, as on a cheque: 1234.5 gives
// 壹仟贰佰叁拾肆元伍角; 0 gives the empty text. Amounts of a trillion yuan or more are
// beyond the units and are written as plain numbers with two decimals.
QString MoneyCapitals(double x);

// A number in Chinese capital numerals: 10010.5 gives 壹万零壹拾点伍. A magnitude of 1e15
// or more is written as a plain number.
QString NumberCapitals(double x);

// A date in Chinese numerals: 2008-10-20 gives 二○○八年十月二十日.
QString ChineseDate(const QDate& date);

// Building blocks of Format, for the sheet engine's own columns.

// A date and time under a pattern of the program's date format language: y, m, d, h, n, s,
// z, t, c, am/pm, "/" and ":" for the separators, quoted literals; "m" right after an
// hour means minutes.
QString FormatDateTime(const QString& pattern, const QDateTime& value);

// A number under a number pattern: sections "positive;negative;zero", "0" and "#" digit
// places, "." decimal point, "," thousands, "E+0" exponents, quoted literals.
QString FormatFloat(const QString& pattern, double value);

// A number with 15 significant digits as an amount of money with the given decimals.
QString CurrencyText(double value, int decimals);

// The general form of a number with 15 significant digits ("0.5", "1234", "1E20").
QString GeneralNumberText(double value);

// A text placed into an input mask ("!9999-99-99;1;_"), literals inserted where the mask
// says that the text does not carry them.
QString FormatMaskText(const QString& editMask, const QString& text);
