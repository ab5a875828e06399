#include "platform/formats/chinese_numerals.h"

#include <cmath>
#include <string>

#include "platform/formats/decimal.h"
#include "platform/formats/number_format.h"

namespace {

constexpr QStringView kCapitalDigits = u"零壹贰叁肆伍陆柒捌玖";
constexpr QStringView kMoneyUnits = u"仟佰拾亿仟佰拾万仟佰拾元角分";
constexpr QStringView kNumberUnits = u" 拾佰仟万拾佰仟亿拾佰仟万拾佰仟";
constexpr QStringView kDateDigits = u"○一二三四五六七八九";

// Whether the four digits that end at `last` are all zero; false when there are fewer.
bool FourZeros(const std::string& digits, size_t last) {
    return last >= 3 && digits.compare(last - 3, 4, "0000") == 0;
}

constexpr QChar kZero = u'零';

void AppendZero(QString& r) {
    if (!r.endsWith(kZero))
        r += kZero;
}

void DropTrailingZero(QString& r) {
    if (r.endsWith(kZero))
        r.chop(1);
}

QString DateDigits(int v) {
    QString r;
    for (const QChar c : QString::number(v))
        r += kDateDigits[c.unicode() - u'0'];
    return r;
}

// A month or day in Chinese numerals: 10 十, 11 十一, 20 二十, 31 三十一.
QString ChineseDayOrMonth(int v, bool day) {
    QString s = DateDigits(v);
    s.replace(QStringLiteral("一○"), QStringLiteral("十"));
    if (day) {
        s.replace(QStringLiteral("二○"), QStringLiteral("二十"));
        s.replace(QStringLiteral("三○"), QStringLiteral("三十"));
    }
    if (s.size() == 2 && !s.contains(u'十'))
        s = s[0] == u'一' ? QStringLiteral("十") + s[1] : s[0] + QStringLiteral("十") + s[1];
    return s;
}

}  // namespace

QString MoneyCapitals(double x) {
    if (x == 0)
        return QString();
    if (!std::isfinite(x))
        return GeneralNumberText(x);
    const TDecimal d = ToDecimal(x, 18, 2);
    // An amount that rounds to no fen at all is written like 0.
    if (d.Digits.empty())
        return QString();
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    fraction.resize(2, '0');
    const std::string s = (whole.empty() ? std::string("0") : whole) + "." + fraction;
    if (s.size() > 15)
        return DigitsText((d.Negative ? "-" : "") + s);

    QString r;
    int u = 15 - int(s.size());
    for (size_t i = 0; i < s.size() && u < 14; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            continue;
        const QChar unit = kMoneyUnits[u];
        if (c != '0') {
            r += kCapitalDigits[c - '0'];
            r += unit;
        } else {
            AppendZero(r);
            // The ten-thousands of an amount in hundreds of millions with none of them is
            // read as 壹亿元, not 壹亿万元: the zero stays and no "万" is written.
            const bool emptyWan = unit == u'万' && FourZeros(s, i);
            if ((unit == u'亿' || unit == u'万' || unit == u'元') && !emptyWan) {
                r.chop(1);
                r += unit;
                r += kZero;
            }
        }
        ++u;
    }
    DropTrailingZero(r);
    if (r.startsWith(kZero))
        r.remove(0, 1);
    if (!r.endsWith(u'分') && !r.endsWith(u'角'))
        r += u'整';
    if (r.startsWith(u'元'))
        r.remove(0, 2);
    if (x < 0)
        r.prepend(u'负');
    return r;
}

QString NumberCapitals(double x) {
    if (!(std::fabs(x) < 1e15))
        return GeneralNumberText(x);
    const TDecimal d = ToDecimal(x, 15, kNoRounding);
    std::string whole, fraction;
    SplitDecimal(d, whole, fraction);
    QString r = x < 0 ? QStringLiteral("负") : QString();
    if (whole.empty()) {
        r += kZero;
    } else {
        // Digits are read in groups of four, each closed by 万 or 亿. One 零 stands for a run
        // of zeros between two non-zero digits, except for the zeros that end a group with a
        // digit in it: its unit takes their place (贰拾万伍仟, but 壹拾万零壹佰). A group with
        // no digit at all is not named, and counts as zeros (壹亿零壹仟).
        const int n = int(whole.size());
        bool zeros = false;
        bool groupHasDigit = false;
        for (int i = 0; i < n; ++i) {
            const int digit = whole[i] - '0';
            const int pos = n - 1 - i;
            if (digit != 0) {
                if (zeros)
                    r += kZero;
                zeros = false;
                groupHasDigit = true;
                r += kCapitalDigits[digit];
                if (pos % 4 != 0)
                    r += kNumberUnits[pos];
            } else {
                zeros = true;
            }
            if (pos > 0 && pos % 4 == 0) {
                // 亿 is always written, also after a group of 万亿 (壹万亿).
                const QChar unit = kNumberUnits[pos];
                if (groupHasDigit || unit == u'亿')
                    r += unit;
                if (groupHasDigit)
                    zeros = false;
                groupHasDigit = false;
            }
        }
    }
    if (!fraction.empty()) {
        r += u'点';
        for (const char c : fraction)
            r += kCapitalDigits[c - '0'];
    }
    return r;
}

QString ChineseDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    return DateDigits(date.year()) + u'年' + ChineseDayOrMonth(date.month(), false) + u'月' +
           ChineseDayOrMonth(date.day(), true) + u'日';
}
