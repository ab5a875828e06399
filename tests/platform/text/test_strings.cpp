/*
 * Checks the string helpers: IsDigits accepts only ASCII digits and not the empty string,
 * SplitTemplate cuts a template at a marker character, ReplaceAll replaces case-sensitively
 * without rescanning, and NewGUIDString gives 32 upper-case hex digits that differ per call.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/text/strings.h"

namespace {

TEST(Strings, IsDigits) {
    EXPECT_FALSE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0012"));
    EXPECT_FALSE(IsDigits("12a"));
    EXPECT_FALSE(IsDigits("-1"));
    EXPECT_FALSE(IsDigits("１２"));  // full-width digits are not "0" to "9"
}

TEST(Strings, SplitTemplate) {
    struct TCase {
        const char* Text;
        QList<int> Kinds;
        QStringList Parts;
    };
    // Kind 0 marks text between a pair of markers and kind 1 text outside; an unpaired marker
    // still splits, as in "a#b", and an empty pair yields one empty field.
    const TCase cases[] = {
        {"a#b#c", {1, 0, 1}, {"a", "b", "c"}},
        {"#X#", {0}, {"X"}},
        {"a#b", {1, 1}, {"a", "b"}},
        {"##", {0}, {""}},
        {"plain", {1}, {"plain"}},
        {"", {}, {}},
        {"#名称#：#值#元", {0, 1, 0, 1}, {"名称", "：", "值", "元"}},
    };
    for (const TCase& c : cases) {
        QList<int> kinds;
        QStringList parts;
        SplitTemplate(QString::fromUtf8(c.Text), '#', kinds, parts);
        EXPECT_EQ(kinds, c.Kinds) << c.Text;
        EXPECT_EQ(parts, c.Parts) << c.Text;
    }
}

TEST(Strings, ReplaceAll) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // inserted text is not scanned again
    EXPECT_EQ(ReplaceAll("Abc abc", "abc", "x"), "Abc x");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("$1$ + $1$", "$1$", "面积"), "面积 + 面积");
}

TEST(Strings, NewGUIDString) {
    const QString a = NewGUIDString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, NewGUIDString());
}

}  // namespace
