/*
 * Checks RoundToDigits, where negative digits count decimal places and positive ones powers of
 * ten, with halves going away from zero, and PolygonArea, which is positive in either winding and
 * zero for two points.
 */
#include <gtest/gtest.h>

#include "platform/text/numbers.h"

namespace {

TEST(Numbers, RoundToDigits) {
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 2.345), 2.35);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, -2.345), -2.35);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 2.0049), 2.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(0, 2.5), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(2, 1234), 1200.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(-2, 1e300), 1e300);  // does not fit 64 bits: unchanged
}

TEST(Numbers, PolygonArea) {
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 12.0);
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {0, 3}, {4, 3}, {4, 0}}), 12.0);  // clockwise
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {1, 1}}), 0.0);
}

}  // namespace
