#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// A date and time under a pattern of the program's date format language: y, m, d, h, n, s,
// z, t, c, am/pm, "/" and ":" for the separators, quoted literals; "m" right after an
// hour means minutes.
QString FormatDateTime(const QString& pattern, const QDateTime& value);
// The same for a date and a time of day, which need no look at the time zone.
QString FormatDateTime(const QString& pattern, QDate date, QTime time);

// A value of a date, time or date-time column as a date and a time of day: a date, time or
// date-time value; a text in the form of the database files ("yyyy-MM-dd", with or without
// "HH:mm:ss") or a time of day ("H:mm", "H:mm:ss"); a number of days since 1899-12-30 whose
// fraction is the time. False for anything else.
bool DateAndTimeOf(const QVariant& value, QDate& date, QTime& time);
