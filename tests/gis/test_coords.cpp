/*
 * Tests the coordinate check, the parsing of coordinate values and the area of a parcel's rings.
 * CheckCoords takes a coordinate-system text, a control point (X0, Y0) and the rows' values, and
 * returns a control-point error, one message per failing row and whether the check was relative.
 * The rule table walks each bound of the two checked systems with a single row per case. The ring
 * tests build TqxRings by hand: all points sit in one list, and RingStarts holds each ring's first
 * index, negated for a hole.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gis/coords.h"

namespace {

// One case of the table: the system text, the control point (both zero means absolute values), a
// single row's X and Y, and whether that row should pass with no message.
struct TRuleCase {
    const char* System;
    double X0, Y0, X, Y;
    bool Ok;
};

// Each bound and each side of it, relative and absolute, in both systems.
const TRuleCase kRules[] = {
    // 54, absolute.
    {"1954北京坐标系", 0, 0, 500000, 2500000, true},
    {"1954北京坐标系", 0, 0, 499999.99, 2500000, false},
    {"1954北京坐标系", 0, 0, 800000, 3000000, true},
    {"1954北京坐标系", 0, 0, 800000.01, 2600000, false},
    {"1954北京坐标系", 0, 0, 600000, 2499999.99, false},
    {"1954北京坐标系", 0, 0, 600000, 3000000.01, false},
    // 54, relative: the offset stays below the control value's lowest digit.
    {"1954北京坐标系", 600000, 0, 12345, 2600000, true},
    {"1954北京坐标系", 600000, 0, 123456, 2600000, false},
    {"1954北京坐标系", 600000, 0, 99999.99, 2600000, true},
    {"1954北京坐标系", 530000, 0, 9999, 2600000, true},  // place(530000) = 10000
    {"1954北京坐标系", 530000, 0, 10000, 2600000, false},
    {"1954北京坐标系", 790000, 0, 9999, 2600000, true},
    {"1954北京坐标系", 0, 2900000, 600000, 99999, true},
    {"1954北京坐标系", 0, 2900000, 600000, 100000, false},
    // 87, absolute: X up to 950000.
    {"1980西安坐标系 87", 0, 0, 800000, 2500000, true},
    {"1980西安坐标系 87", 0, 0, 799999.99, 2500000, false},
    {"1980西安坐标系 87", 0, 0, 950000, 2600000, true},
    {"1980西安坐标系 87", 0, 0, 950000.01, 2600000, false},
    {"1980西安坐标系 87", 0, 0, 900000, 2600000.01, false},
    {"1980西安坐标系 87", 0, 0, 900000, 2499999.99, false},
    // 87, relative to the start of the range: the offset must exceed 10000.
    {"87", 800000, 0, 5000, 2550000, false},
    {"87", 800000, 0, 10000, 2550000, false},
    {"87", 800000, 0, 10000.5, 2550000, true},
    {"87", 800000, 0, 99999, 2550000, true},
    {"87", 800000, 0, 100000, 2550000, false},
    {"87", 850000, 0, 9999, 2550000, true},
    {"87", 850000, 0, 10000, 2550000, false},
    {"87", 0, 2500000, 850000, 10000, false},
    {"87", 0, 2500000, 850000, 10001, true},
    {"87", 0, 2510000, 850000, 5000, true},
    {"87", 0, 2510000, 850000, 10000, false},
    // Neither: every row with both values passes.
    {"2000国家大地坐标系", 0, 0, 1, -1, true},
    {"2000国家大地坐标系", 123, 456, 1e9, 1e9, true},
};

// Every case's control point is in range or zero, so the control-point error must stay empty and
// only the row decides the outcome; on failure the case's values are printed.
TEST(CoordRules, EachBoundAndEachSide) {
    for (const TRuleCase& c : kRules) {
        const TCoordCheck check =
            CheckCoords(QString::fromUtf8(c.System), c.X0, c.Y0, {{c.X, c.Y}});
        EXPECT_TRUE(check.ControlPointError.isEmpty()) << c.System << " " << c.X0 << "," << c.Y0;
        // Ok is compared with an empty message list, because a passing row adds no message at all.
        EXPECT_EQ(check.RowMessages.isEmpty(), c.Ok)
            << c.System << " X0=" << c.X0 << " Y0=" << c.Y0 << " X=" << c.X << " Y=" << c.Y;
    }
}

// Each control coordinate may be zero or inside its system's range. For 87, X is accepted up to
// 950000 even though the message names 900000. Any other system accepts any control point.
TEST(CoordRules, ControlPointRanges) {
    const struct {
        const char* System;
        double X0, Y0;
        bool Ok;
    } cases[] = {
        {"54", 0, 0, true},
        {"54", 500000, 2500000, true},
        {"54", 499999, 0, false},
        {"54", 800001, 0, false},
        {"54", 0, 3000001, false},
        {"54", 0, 2499999, false},
        {"87", 800000, 2500000, true},
        {"87", 940000, 0, true},  // beyond the message's 900000
        {"87", 950000, 2600000, true},
        {"87", 950001, 0, false},
        {"87", 799999, 0, false},
        {"87", 0, 2600001, false},
        {"other", -5, 99, true},
    };
    for (const auto& c : cases) {
        const TCoordCheck check = CheckCoords(c.System, c.X0, c.Y0, {{1.0, 1.0}});
        EXPECT_EQ(check.ControlPointError.isEmpty(), c.Ok)
            << c.System << " " << c.X0 << " " << c.Y0;
        // The row (1, 1) would fail in 54 or 87, so an empty list shows that the rows were skipped
        // once the control point was refused.
        if (!c.Ok)
            EXPECT_TRUE(check.RowMessages.isEmpty()) << "rows are not checked then";
    }
    // Only the 87 message lists its ranges; the 54 message is the bare text.
    EXPECT_EQ(CheckCoords("87", 1, 0, {}).ControlPointError,
              "控制点坐标不正确(x:800000~900000, y:2500000~2600000)");
    EXPECT_EQ(CheckCoords("54", 1, 0, {}).ControlPointError, "控制点坐标不正确");
    // "54" wins when a text names both.
    EXPECT_EQ(CoordSystemOf("54/87"), TCoordSystem::Beijing54);
}

// The value is first rounded to an integer, then the place of its lowest non-zero digit is
// returned. 849.6 becomes 850, giving 10, and 0.4 becomes 0, giving 0. The relative 54 rule uses
// this: X0 = 530000 gives 10000, so an offset of 9999 passes and 10000 fails.
TEST(CoordRules, PlaceValueOfTheLowestDigit) {
    EXPECT_EQ(PlaceValue(800), 100);
    EXPECT_EQ(PlaceValue(530), 10);
    EXPECT_EQ(PlaceValue(600000), 100000);
    EXPECT_EQ(PlaceValue(849.6), 10);  // round(849.6) = 850
    EXPECT_EQ(PlaceValue(7), 1);
    EXPECT_EQ(PlaceValue(0.4), 0);
}

// Row numbers count from 1. An empty value gets the message without spaces around the number, and
// a bad one gets both values with two decimals. The last argument picks whether X or Y is printed
// first. Row 1 passes 54 absolute, and row 4 fails on Y = 7.
TEST(CoordRules, MessagesNameTheRowAndTheValuesInGridOrder) {
    const QList<TCoordRow> rows = {
        {600000.0, 2600000.0}, {std::nullopt, 1.0}, {123.456, 2600000.0}, {600000.0, 7.0}};
    const TCoordCheck xFirst = CheckCoords("54", 0, 0, rows, true);
    EXPECT_EQ(xFirst.RowMessages,
              QStringList({"明细表中第2行坐标字段为空",
                           "明细表中第 3 行坐标字段内容(123.46, 2600000.00)不正确",
                           "明细表中第 4 行坐标字段内容(600000.00, 7.00)不正确"}));
    const TCoordCheck yFirst = CheckCoords("54", 0, 0, rows, false);
    EXPECT_EQ(yFirst.RowMessages[1], "明细表中第 3 行坐标字段内容(2600000.00, 123.46)不正确");
    // Empty rows are reported in every system.
    EXPECT_EQ(CheckCoords("2000", 0, 0, rows).RowMessages,
              QStringList({"明细表中第2行坐标字段为空"}));
    // A check counts as relative as soon as either control coordinate is non-zero.
    EXPECT_FALSE(xFirst.Relative);
    EXPECT_TRUE(CheckCoords("54", 600000, 0, {}).Relative);
    EXPECT_TRUE(CheckCoords("54", 0, 2600000, {}).Relative);
}

// Nulls, empty texts, non-numeric text and "inf" give no value. Spaces around a number are trimmed
// and integers are accepted. A text that gives no value is reported as an empty field.
TEST(CoordRules, ATextThatIsNoNumberIsNoValue) {
    EXPECT_FALSE(CoordValue(QVariant()));
    EXPECT_FALSE(CoordValue(QVariant(QString())));
    EXPECT_FALSE(CoordValue(QVariant(QStringLiteral("东100"))));
    EXPECT_FALSE(CoordValue(QVariant(QStringLiteral("inf"))));
    EXPECT_EQ(CoordValue(QVariant(QStringLiteral(" 512345.25 "))).value_or(-1), 512345.25);
    EXPECT_EQ(CoordValue(QVariant(3)).value_or(-1), 3);
    EXPECT_EQ(CheckCoords("54", 0, 0, {{CoordValue(QStringLiteral("abc")), 2600000.0}}).RowMessages,
              QStringList({"明细表中第1行坐标字段为空"}));
}

// The square's four corners run counter-clockwise with y pointing up, and the first point is not
// repeated at the end.
TqxRings Square(double side, double x = 0, double y = 0) {
    TqxRings r;
    r.Points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    r.RingStarts = {0};
    return r;
}

// The ring's start index is its offset in the combined list, so every appended ring starts past 0
// and the sign marking a hole can show.
void AddRing(TqxRings& rings, const TqxRings& ring, bool hole) {
    const int start = rings.Points.size();
    rings.Points += ring.Points;
    rings.RingStarts.append(hole ? -start : start);
}

TEST(ParcelArea, SquaresRingsAndHoles) {
    EXPECT_EQ(RingsArea(Square(1)), 1);
    EXPECT_EQ(AreaText(RingsArea(Square(1))), "面积：1平方米");
    // Clockwise or not, the area is positive.
    TqxRings clockwise = Square(2);
    std::reverse(clockwise.Points.begin(), clockwise.Points.end());
    EXPECT_EQ(RingsArea(clockwise), 4);

    TqxRings holed = Square(10);
    AddRing(holed, Square(2, 4, 4), true);
    // 10 × 10 less the 2 × 2 hole gives 96.
    EXPECT_EQ(RingsArea(holed), 96);
    EXPECT_TRUE(holed.IsHole(1));
    // RingEnd is exclusive: ring 0 covers points 0 to 3 and ends where ring 1 begins, at 4.
    EXPECT_EQ(holed.RingBegin(1), 4);
    EXPECT_EQ(holed.RingEnd(0), 4);

    TqxRings two = Square(10);
    AddRing(two, Square(2, 20, 20), false);
    EXPECT_EQ(RingsArea(two), 104);

    // Only the last ring is rounded to two decimals, half away from zero.
    TqxRings tiny;
    tiny.Points = {{0, 0}, {0.1, 0}, {0.1, 0.05}, {0, 0.05}};  // 0.005
    tiny.RingStarts = {0};
    EXPECT_DOUBLE_EQ(RingsArea(tiny), 0.01);
    TqxRings firstUnrounded = tiny;
    AddRing(firstUnrounded, Square(1, 5, 5), false);
    // 0.005 from the first ring is kept as it is, and the last ring adds exactly 1, so the sum is
    // 1.005.
    EXPECT_DOUBLE_EQ(RingsArea(firstUnrounded), 1.005);
    // No trailing zeros: 12.5 prints as "12.5", and 1 prints as "1".
    EXPECT_EQ(AreaText(12.5), "面积：12.5平方米");
    // Fewer than three points enclose nothing.
    EXPECT_EQ(RingArea({{0, 0}, {5, 5}}, 0, 2), 0);
}

// Only the four single characters count; the check is case-sensitive, so "d" and "++" are refused.
TEST(ParcelArea, RingEndMarkers) {
    for (const char* m : {"+", "-", "D", "E"})
        EXPECT_TRUE(IsRingEndMarker(m)) << m;
    for (const char* m : {"", "d", "x", "++"})
        EXPECT_FALSE(IsRingEndMarker(m)) << m;
}

}  // namespace
