/*
 * Checks the formats layer against fixed expected strings. It covers the three Chinese text
 * routines (money capitals, number capitals and dates), then TqxDisplayFormat::Format for strings,
 * numbers, booleans, dates and times, whole numbers of each width, and nulls. FormatSettings() is
 * one shared, assignable settings object. So the fixture sets it to the system settings and then
 * applies the engine date settings before each Format test, and puts the system settings back
 * afterwards. Most tests are tables of input, field type and expected text run through one loop,
 * with the input streamed on failure so the failing row can be named.
 */
#include <gtest/gtest.h>

#include <QString>
#include <limits>

#include "platform/formats/chinese_numerals.h"
#include "platform/formats/display_format.h"
#include "platform/formats/format_settings.h"
#include "platform/text/convert.h"

namespace {

// Literals pass through here so non-ASCII text is read as UTF-8 and compared as the same QString
// the routines build.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every case was worked through by hand with the digit and unit walk of each routine.
TEST(ChineseNumerals, MoneyCapitals) {
    // Zero, and any amount that rounds to less than one fen (±0.004), gives an empty string. From
    // 1e12 upward the amount comes back as plain digits with two decimals, with the same half-away
    // rounding, so -1234567890123.456 gives .46.
    const struct {
        double Amount;
        const char* Text;
    } kCases[] = {
        {0, ""},
        {0.01, "壹分"},
        {0.05, "伍分"},
        {0.1, "壹角"},
        {0.5, "伍角"},
        {0.99, "玖角玖分"},
        {1, "壹元整"},
        {1.05, "壹元零伍分"},
        {1.5, "壹元伍角"},
        {10, "壹拾元整"},
        {10.01, "壹拾元零壹分"},
        // A zero in the yuan place is always followed by 零, as cheques allow.
        {10.1, "壹拾元零壹角"},
        {11, "壹拾壹元整"},
        {20.6, "贰拾元零陆角"},
        {100, "壹佰元整"},
        {101, "壹佰零壹元整"},
        {110, "壹佰壹拾元整"},
        {1001, "壹仟零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {1234, "壹仟贰佰叁拾肆元整"},
        {10000, "壹万元整"},
        {10001, "壹万零壹元整"},
        {10010, "壹万零壹拾元整"},
        {30000.03, "叁万元零叁分"},
        {100000, "壹拾万元整"},
        {100100, "壹拾万零壹佰元整"},
        {1000000.5, "壹佰万元零伍角"},
        {1000100, "壹佰万零壹佰元整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {10000000, "壹仟万元整"},
        {12345678.9, "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角"},
        {50000000.5, "伍仟万元零伍角"},
        {100000000, "壹亿元整"},
        {100000000.01, "壹亿元零壹分"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {101000000, "壹亿零壹佰万元整"},
        {110000000, "壹亿壹仟万元整"},
        {1000000000, "壹拾亿元整"},
        {1200000000.12, "壹拾贰亿元零壹角贰分"},
        {100000000000, "壹仟亿元整"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-12.3, "负壹拾贰元叁角"},
        {-0.01, "负壹分"},
        {-1000000.5, "负壹佰万元零伍角"},
        {-100000000, "负壹亿元整"},
        {-999999999999.99, "负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // Rounded to the fen half away from zero; 2.675 is a little below its decimal form.
        {0.125, "壹角叁分"},
        {2.675, "贰元陆角柒分"},
        {0.004, ""},
        {-0.004, ""},
        // Beyond the units.
        {1e12, "1000000000000.00"},
        {-1234567890123.456, "-1234567890123.46"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(MoneyCapitals(c.Amount), U(c.Text)) << c.Amount;
}

// Unlike money, zero reads as a digit and the fraction is read digit by digit after a point, with
// no unit. From 1e15 upward the result is the exponent form, as the last two rows show.
TEST(ChineseNumerals, NumberCapitals) {
    const struct {
        double Number;
        const char* Text;
    } kCases[] = {
        {0, "零"},
        {1, "壹"},
        {10, "壹拾"},
        {11, "壹拾壹"},
        {100, "壹佰"},
        {101, "壹佰零壹"},
        {110, "壹佰壹拾"},
        {1001, "壹仟零壹"},
        {1010, "壹仟零壹拾"},
        {1234, "壹仟贰佰叁拾肆"},
        {10000, "壹万"},
        {10010, "壹万零壹拾"},
        // Zeros that end a group are taken by its unit when the next group starts with a
        // digit; a next group that starts with zeros gets one 零.
        {205000, "贰拾万伍仟"},
        {2106917, "贰佰壹拾万陆仟玖佰壹拾柒"},
        {4808080, "肆佰捌拾万捌仟零捌拾"},
        {10001000, "壹仟万壹仟"},
        {100100, "壹拾万零壹佰"},
        {1000100, "壹佰万零壹佰"},
        {20000005, "贰仟万零伍"},
        {10010000, "壹仟零壹万"},
        {10000000, "壹仟万"},
        {100000000, "壹亿"},
        {100000001, "壹亿零壹"},
        {100010000, "壹亿零壹万"},
        {1000010000, "壹拾亿零壹万"},
        // A group with no digit between two that have one is read as a zero.
        {100001000, "壹亿零壹仟"},
        {1000000000000, "壹万亿"},
        {1000000000001, "壹万亿零壹"},
        {1000010000000, "壹万亿零壹仟万"},
        {1200000000000, "壹万贰仟亿"},
        {100000000000000, "壹佰万亿"},
        {999999999999999, "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖"},
        {1.5, "壹点伍"},
        {0.1, "零点壹"},
        {0.01, "零点零壹"},
        {10.01, "壹拾点零壹"},
        {12.34, "壹拾贰点叁肆"},
        {1000000.5, "壹佰万点伍"},
        {3005000.25, "叁佰万伍仟点贰伍"},
        {-0.5, "负零点伍"},
        {-12.3, "负壹拾贰点叁"},
        {-100000000, "负壹亿"},
        {0.0000015, "零点零零零零零壹伍"},
        {1e15, "1E15"},
        {-2.5e16, "-2.5E16"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NumberCapitals(c.Number), U(c.Text)) << c.Number;
    EXPECT_EQ(NumberCapitals(std::numeric_limits<double>::quiet_NaN()), U("NAN"));
}

// The year is read one digit at a time with ○ for zero, so 2008 gives 二○○八. Month and day are read
// as numbers with 十, so 10 gives 十, 20 gives 二十 and 31 gives 三十一.
TEST(ChineseNumerals, ChineseDate) {
    const struct {
        int Y, M, D;
        const char* Text;
    } kCases[] = {
        {1999, 3, 4, "一九九九年三月四日"},     {2008, 10, 20, "二○○八年十月二十日"},
        {2008, 11, 11, "二○○八年十一月十一日"}, {2008, 12, 31, "二○○八年十二月三十一日"},
        {2010, 1, 10, "二○一○年一月十日"},      {2000, 2, 29, "二○○○年二月二十九日"},
        {2021, 9, 15, "二○二一年九月十五日"},   {2021, 9, 30, "二○二一年九月三十日"},
        {2021, 9, 21, "二○二一年九月二十一日"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ChineseDate(QDate(c.Y, c.M, c.D)), U(c.Text)) << c.Text;
    EXPECT_EQ(ChineseDate(QDate()), QString());
}

class DisplayFormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // System settings first, then the engine's date overrides on top of them; in the other
        // order the assignment would wipe out the overrides.
        FormatSettings() = SystemFormatSettings();
        ApplyEngineDateSettings();
    }
    // Putting the system settings back keeps the engine date patterns from leaking into later
    // tests that share the global settings.
    void TearDown() override { FormatSettings() = SystemFormatSettings(); }
};

// Type takes an fdt field-type code and Value is a QVariant, so one table can mix strings,
// numbers, dates and values of the wrong kind for their type.
struct TFormatCase {
    const char* Format;
    int Type;
    QVariant Value;
    const char* Text;
};

void ExpectFormats(std::initializer_list<TFormatCase> cases) {
    for (const TFormatCase& c : cases)
        EXPECT_EQ(TqxDisplayFormat::Format(U(c.Format), c.Type, c.Value), U(c.Text))
            << c.Format << " / " << c.Type << " / " << c.Value.toString().toStdString();
}

// Under system settings the default date-time form uses slashes and no zero padding.
// ApplyEngineDateSettings switches the date and time patterns to padded dashes and 24-hour time,
// but leaves the currency symbol and grouping as they were.
TEST_F(DisplayFormatTest, EngineStartFixesTheDateSettings) {
    // Undoes the fixture's SetUp so the first Format call sees the system date patterns.
    FormatSettings() = SystemFormatSettings();
    const QDateTime dt(QDate(2008, 3, 4), QTime(7, 8, 9));
    EXPECT_EQ(TqxDisplayFormat::Format(QString(), fdtDateTime, dt), U("2008/3/4 7:08:09"));
    ApplyEngineDateSettings();
    const TFormatSettings& s = FormatSettings();
    EXPECT_EQ(s.DateSeparator, u'-');
    EXPECT_EQ(s.ShortDateFormat, U("yyyy-MM-dd"));
    EXPECT_EQ(s.LongDateFormat, U("yyyy'年'M'月'd'日'"));
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_EQ(s.ShortTimeFormat, U("HH:mm:ss"));
    EXPECT_EQ(s.LongTimeFormat, U("HH:mm:ss"));
    EXPECT_EQ(TqxDisplayFormat::Format(QString(), fdtDateTime, dt), U("2008-03-04 07:08:09"));
    // Amounts keep the system's currency.
    EXPECT_EQ(TqxDisplayFormat::Format(QString(), fdtCurrency, 1234.5), U("¥1,234.50"));
}

// A format string takes one %s with optional index, justification, width and precision. In
// "%s/%0:-4.1s|" with "ab", index 0 reuses the argument, precision 1 cuts it to "a" and -4 pads it
// on the right to "a   ". For input masks, the middle field says whether the text holds the
// literals. With 0 they are inserted, so "200" under "0000-00" gives "200 -  " with blanks in the
// unfilled places, and a leading ! right-aligns it to "   2-00".
TEST_F(DisplayFormatTest, Texts) {
    ExpectFormats({
        {"", fdtString, U("宗地 12"), "宗地 12"},
        {"%s号", fdtString, U("12"), "12号"},
        {"第%s宗", fdtWideString, U("5"), "第5宗"},
        {"%s%%", fdtMemo, U("50"), "50%"},
        {"%s/%0:-4.1s|", fdtString, U("ab"), "ab/a   |"},
        // Input masks: without the literals in the text they are inserted.
        {"!9999-99-99;0;_", fdtString, U("20080102"), "2008-01-02"},
        {"9999年99月;0;_", fdtString, U("200801"), "2008年01月"},
        {"0000-00;0;_", fdtString, U("200"), "200 -  "},
        {"!0000-00;0;_", fdtString, U("200"), "   2-00"},
        {"99:99;0;_", fdtString, U("1230"), "12:30"},
        // With them, each piece fills the places up to its literal.
        {"000-000", fdtString, U("123456"), "123-456"},
        {"!9999-99-99;1;_", fdtString, U("2008-01-02"), "2008-01-02"},
        {"9999-99-99;1;_", fdtString, U("2008-1-2"), "2008-1 -2 "},
        {"\\A-000;0", fdtString, U("123"), "A-123"},
    });
    // A format string needs exactly one text argument.
    for (const char* f : {"%s-%s", "%s%d", "%s%1:s", "%s%"})
        EXPECT_THROW(TqxDisplayFormat::Format(U(f), fdtString, U("1")), EConvertError) << f;
    // Widths beyond what a memo holds count as that much; more digits than an int holds too.
    const QString wide = TqxDisplayFormat::Format(U("%2000000000s%%s"), fdtString, U("7"));
    // The width 2000000000 is cut to 65535, so "7" padded on the left fills 65535 characters, and
    // "%%s" adds the two characters "%s".
    EXPECT_EQ(wide.size(), 65535 + 2);
    EXPECT_TRUE(wide.endsWith(U("7%s")));
    // A width of twenty digits overflows an int yet is still cut to 65535: the left-justified
    // field, then "|" and "%s", make 65535 + 3.
    EXPECT_EQ(TqxDisplayFormat::Format(U("%-20000000000000000000s|%%s"), fdtString, U("7")).size(),
              65535 + 3);
    // An overflowing precision is cut the same way; being more than three, it keeps "abc" whole.
    EXPECT_EQ(TqxDisplayFormat::Format(U("%.20000000000000000000s%%s"), fdtString, U("abc")),
              U("abc%s"));
}

// Currency patterns take the symbol from the settings, not the $ in the pattern. They count
// decimals as every character after "." in the first section. So "$0.0元" has two and 2 gives
// "¥2.00". "$" has none. "$0.0;($0.0)" has one, so 2.25 rounds half away to "¥2.3". A negative
// amount keeps its minus after the symbol, and -0.001 rounds to "¥0.00" without it.
TEST_F(DisplayFormatTest, Numbers) {
    // Number patterns take up to three sections: positive, negative and zero. An empty negative
    // section falls back to the first with a minus. The zero section is chosen after rounding, so
    // 0.001 under "0.00;;零" gives "零". With no format, floats keep up to 15 significant digits.
    // They turn to exponent form below 0.0001 or past 15 integer digits, so 1234567890123456 gives
    // 1.23456789012346E15. Text that is not a number comes back as given.
    ExpectFormats({
        {"人民币大写", fdtFloat, 1234.5, "壹仟贰佰叁拾肆元伍角"},
        {"人民币大写", fdtCurrency, 0, ""},
        {"数值大写", fdtInteger, 10010, "壹万零壹拾"},
        {"数值大写", fdtBCD, U("-0.5"), "负零点伍"},
        // Currency: the decimals are the characters after "." in the first section.
        {"$#,##0.00", fdtFloat, 1234.5, "¥1,234.50"},
        {"$#,##0", fdtFloat, -1234.5, "¥-1,235"},
        {"$0.0;($0.0)", fdtCurrency, 2.25, "¥2.3"},
        {"$0.0元", fdtFloat, 2, "¥2.00"},
        {"$", fdtInteger, 1234567, "¥1,234,567"},
        {"$0.00", fdtFloat, -0.001, "¥0.00"},
        // Number patterns.
        {"#,0.00", fdtFloat, 1234567.891, "1,234,567.89"},
        {"#,##0.00", fdtFloat, 999.999, "1,000.00"},
        {"0.##", fdtFloat, 5, "5"},
        {"0.##", fdtFloat, 2.5, "2.5"},
        {"#.##", fdtFloat, 0.5, ".5"},
        {"#", fdtFloat, 0, ""},
        {"00000", fdtInteger, 42, "00042"},
        {"0.00", fdtFloat, -1.005, "-1.00"},
        {"0.00", fdtFloat, 0.125, "0.13"},
        {"#,##0.00;(#,##0.00);零", fdtFloat, -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00);零", fdtFloat, 0, "零"},
        {"0.00;;零", fdtFloat, 0.001, "零"},
        {"0.00;;零", fdtFloat, -2, "-2.00"},
        {"0.00E+00", fdtFloat, 12345, "1.23E+04"},
        {"0.0E-0", fdtFloat, 0.00012, "1.2E-4"},
        {"0.0E-0", fdtFloat, 12, "1.2E1"},
        // An exponent takes four digits; the places after them have no digit to show.
        {"0E+0000000000000000000", fdtFloat, 5, "5E+0000"},
        {"0 元", fdtInteger, 5, "5 元"},
        {"'#'0\"%\"", fdtInteger, 7, "#7%"},
        {"0-00", fdtInteger, 12345, "123-45"},
        {"面积：0.00平方米", fdtFloat, 12.5, "面积：12.50平方米"},
        // No format: money for currency, else the general form.
        {"", fdtCurrency, 1234.5, "¥1,234.50"},
        {"", fdtCurrency, -0.5, "¥-0.50"},
        {"", fdtInteger, 42, "42"},
        {"", fdtFloat, 0.1, "0.1"},
        {"", fdtFloat, -2.5, "-2.5"},
        {"", fdtFloat, 1.0 / 3, "0.333333333333333"},
        {"", fdtFloat, 0.0001, "0.0001"},
        {"", fdtFloat, 0.00001, "1E-5"},
        {"", fdtFloat, 1e20, "1E20"},
        {"", fdtFloat, 123456789012345.0, "123456789012345"},
        {"", fdtFloat, 1234567890123456.0, "1.23456789012346E15"},
        {"", fdtBCD, U("12.50"), "12.5"},
        {"", fdtFloat, U("abc"), "abc"},
    });
}

// The first section is shown for true and the second for false, and a missing section shows
// nothing. No format gives True or False, and a value that is not a boolean is shown as its own
// text.
TEST_F(DisplayFormatTest, Booleans) {
    ExpectFormats({
        {"是;否", fdtBoolean, true, "是"},
        {"是;否", fdtBoolean, false, "否"},
        {"是", fdtBoolean, true, "是"},
        {"是", fdtBoolean, false, ""},
        {";否", fdtBoolean, true, ""},
        {";否", fdtBoolean, false, "否"},
        {"", fdtBoolean, true, "True"},
        {"", fdtBoolean, false, "False"},
        {"是;否", fdtBoolean, U("x"), "x"},
    });
}

// "pdddd" gives the Chinese date and drops any time. The default forms follow the engine patterns,
// and a date-time at midnight shows only its date. A slash prints the date separator, so
// "yy/mm/dd" gives "08-03-04", and "mm" after "hh" is minutes.
TEST_F(DisplayFormatTest, DatesAndTimes) {
    const QDate d(2008, 3, 4);  // a Tuesday
    const QDateTime afternoon(d, QTime(13, 5, 9));
    const QDateTime midnight(d, QTime(0, 0));
    // Numbers count days from 1899-12-30, with the fraction as time of day. 39511.5 is noon on
    // 2008-03-04. -1.25 is one day back with a quarter day forward, 1899-12-29 06:00.
    // 39511.99999999999 rounds up to the next midnight and so shows only the date. A string that
    // does not parse, such as hour 25, comes back unchanged.
    ExpectFormats({
        {"pdddd", fdtDate, QDate(2008, 10, 20), "二○○八年十月二十日"},
        {"pdddd", fdtDateTime, afternoon, "二○○八年三月四日"},
        {"", fdtDate, d, "2008-03-04"},
        {"", fdtDate, afternoon, "2008-03-04"},
        {"", fdtDate, U("2008-03-04"), "2008-03-04"},
        {"yyyy'年'M'月'd'日'", fdtDate, d, "2008年3月4日"},
        {"dddddd", fdtDate, d, "2008年3月4日"},
        {"yy/mm/dd", fdtDate, d, "08-03-04"},
        {"dddd ddd", fdtDate, d, "星期二 周二"},
        {"mmmm mmm", fdtDate, d, "三月 3月"},
        {"", fdtTime, QTime(7, 8, 9), "07:08:09"},
        {"", fdtTime, U("07:08"), "07:08:00"},
        {"hh:nn", fdtTime, QTime(7, 8, 9), "07:08"},
        {"hh'时'mm'分'", fdtTime, QTime(7, 8, 9), "07时08分"},
        {"h:mm AM/PM", fdtTime, QTime(13, 5), "1:05 PM"},
        {"h:mm a/p", fdtTime, QTime(0, 5), "12:05 a"},
        {"hh:mm ampm", fdtTime, QTime(9, 5), "09:05 上午"},
        {"hh:mm:ss.zzz", fdtTime, QTime(9, 5, 1, 7), "09:05:01.007"},
        {"", fdtDateTime, afternoon, "2008-03-04 13:05:09"},
        {"", fdtDateTime, midnight, "2008-03-04"},
        {"c", fdtDateTime, afternoon, "2008-03-04 13:05:09"},
        {"yyyy-mm-dd hh:mm", fdtDateTime, afternoon, "2008-03-04 13:05"},
        {"yyyy-MM-dd tt", fdtDateTime, afternoon, "2008-03-04 13:05:09"},
        {"\"at\" h", fdtDateTime, afternoon, "at 13"},
        // Dates as the database files hold them, and as days since 1899-12-30.
        {"", fdtDateTime, U("2008-03-04 13:05:09"), "2008-03-04 13:05:09"},
        {"", fdtDateTime, U("2008-03-04T13:05"), "2008-03-04 13:05:00"},
        {"", fdtDateTime, U("2008-03-04 25:05"), "2008-03-04 25:05"},
        {"", fdtDateTime, 39511.5, "2008-03-04 12:00:00"},
        {"", fdtDateTime, -1.25, "1899-12-29 06:00:00"},
        {"", fdtDateTime, 39511.99999999999, "2008-03-05"},
        {"", fdtDate, U("not a date"), "not a date"},
    });
}

// Whole numbers of every width the database reports (SHORT, LONG, BYTE, BIGINT) print as
// numbers, with or without a format.
TEST_F(DisplayFormatTest, WholeNumbersOfEveryWidth) {
    for (int type : {fdtSmallint, fdtInteger, fdtWord, fdtLargeint}) {
        SCOPED_TRACE(type);
        ExpectFormats({
            {"", type, 3, "3"},
            {"", type, 0, "0"},
            {"0 级", type, 3, "3 级"},
            {"000", type, 42, "042"},
            {"数值大写", type, 12, "壹拾贰"},
            {"人民币大写", type, 100, "壹佰元整"},
            {"$", type, 1234, "¥1,234"},
        });
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so its exact digits show
    // the value stays a 64-bit integer on the way through; -32768 is the lowest 16-bit value.
    ExpectFormats({
        {"", fdtSmallint, -32768, "-32768"},
        {"", fdtLargeint, Q_INT64_C(9007199254740993), "9007199254740993"},
        {"#,0", fdtLargeint, Q_INT64_C(1234567890123), "1,234,567,890,123"},
        {"", fdtWord, U("7"), "7"},
    });
}

// A null QVariant gives a null QString for each listed type, even under a format that prints text
// for a number.
TEST_F(DisplayFormatTest, NullsAndOtherTypesGiveNothing) {
    for (int type : {fdtString, fdtSmallint, fdtInteger, fdtWord, fdtLargeint, fdtBoolean, fdtFloat,
                     fdtCurrency, fdtDate, fdtDateTime})
        EXPECT_EQ(TqxDisplayFormat::Format(U("人民币大写"), type, QVariant()), QString());
    EXPECT_EQ(TqxDisplayFormat::Format(QString(), 12, QByteArray("ab")), QString());
    EXPECT_EQ(TqxDisplayFormat::Format(QString(), 38, 5), QString());
}

}  // namespace
