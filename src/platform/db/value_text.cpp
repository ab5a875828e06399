#include "platform/db/value_text.h"

#include <QFile>
#include <cmath>
#include <cstdio>

QString JetNumberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

QString JetDateText(const QDateTime& dt) {
    // Hand-made rather than QDateTime::toString: this runs for every date a query binds.
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(),
                                d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

static void SettleTimeZone();

QDateTime JetDateFromDays(double days) {
    // The dates of the Jet engine run from the year 100 to the year 9999; a number outside them
    // (or no number) is no date.
    constexpr double kFirstDay = -657434;     // 100-01-01
    constexpr double kPastLastDay = 2958466;  // 10000-01-01
    if (!(days >= kFirstDay && days < kPastLastDay))
        return QDateTime();
    SettleTimeZone();
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // The whole part counts days (before the base when negative); the fraction is always
    // the time of that day.
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    return base.addDays(static_cast<qint64>(whole)).addMSecs(std::llround(frac * 86400000.0));
}

namespace {

// Digits of s from `at`, `count` of them; -1 when one is not a digit.
int Digits(QStringView s, qsizetype at, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

}  // namespace

// Without TZ, the C library looks at /etc/localtime again for every local time it
// converts: a file system call for every date of every row. Naming the zone file once
// lets it keep what it read.
static void SettleTimeZone() {
    static const bool settled = [] {
        if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    (void)settled;
}

QDateTime JetDateFromText(const QString& text) {
    // Read by hand: this runs for every date of every row a query returns.
    SettleTimeZone();
    const QStringView s = QStringView(text).trimmed();
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    const QDate d(Digits(s, 0, 4), Digits(s, 5, 2), Digits(s, 8, 2));
    if (!d.isValid())
        return {};
    if (s.size() == 10)
        return QDateTime(d, QTime(0, 0));
    if ((s[10] != u' ' && s[10] != u'T') || s.size() < 16 || s[13] != u':')
        return {};
    int sec = 0;
    if (s.size() >= 19 && s[16] == u':')
        sec = Digits(s, 17, 2);
    const QTime t(Digits(s, 11, 2), Digits(s, 14, 2), sec);
    if (!t.isValid())
        return {};
    return QDateTime(d, t);
}
