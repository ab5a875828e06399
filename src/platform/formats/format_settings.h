#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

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
