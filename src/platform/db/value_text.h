#pragma once

#include <QDateTime>
#include <QString>

// Text form of a number as the Jet dialect writes it: whole numbers without a decimal
// point, others with up to 15 significant digits.
QString JetNumberText(double d);

// Dates are kept as text "yyyy-MM-dd HH:mm:ss" in our database files.
QString JetDateText(const QDateTime& dt);

// Reads a date in the text form above, with or without the time; invalid for any other text.
QDateTime JetDateFromText(const QString& text);
// A date stored as a number of days since 1899-12-30, as older files may hold.
QDateTime JetDateFromDays(double days);
