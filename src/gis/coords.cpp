/*
 * Holds the sheet-free arithmetic of the coordinate check and of the parcel area. A system is
 * chosen from a text, and each row's X and Y is tested against that system's ranges, either as
 * absolute values or as offsets from a control point. CheckCoords runs the whole check in order,
 * and RingsArea measures rings with the shoelace formula, subtracting holes.
 */
#include "gis/coords.h"

#include <cmath>

TCoordSystem CoordSystemOf(const QString& text) {
    // "54" is tested first, so a text naming both numbers counts as Beijing54.
    if (text.contains(u"54"))
        return TCoordSystem::Beijing54;
    if (text.contains(u"87"))
        return TCoordSystem::Xian87;
    return TCoordSystem::Other;
}

std::optional<double> CoordValue(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    // Text is trimmed before parsing; other types go through QVariant's own conversion.
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double PlaceValue(double v) {
    // Coordinates of the checked systems stay far below 2^63; larger ones have no place.
    if (!std::isfinite(v) || std::fabs(v) >= 9e18)
        return 0;
    // Rounding comes first, so 529.6 is treated as 530, which gives 10.
    long long n = std::llround(std::fabs(v));
    if (n == 0)
        return 0;
    double place = 1;
    // Trailing zeros are stripped one decimal place at a time: 800 becomes 80, then 8, so the
    // place is 100.
    while (n % 10 == 0) {
        n /= 10;
        place *= 10;
    }
    return place;
}

namespace {

bool Within(double v, double low, double high) {
    return v >= low && v <= high;
}

// The relative rule of one axis: the sum in range, the offset below the control value's
// lowest digit, and above 10000 when the control value is exactly the range's start, where
// a short offset cannot be told from an absolute value.
bool AxisValid(double v, double v0, double low, double high, bool startNeedsLongOffset) {
    // Without a control value on this axis, the value itself must lie in the range.
    if (v0 == 0)
        return Within(v, low, high);
    // For a Beijing54 X with control 500000, the place value is 100000: an offset of 1234.5 passes
    // (sum 501234.5), while 100000 fails the place rule although its sum is in range.
    if (!Within(v0 + v, low, high) || !(v < PlaceValue(v0)))
        return false;
    // For a Xian87 X0 of exactly 800000, an offset of 5000 fails and 12000 passes.
    return !(startNeedsLongOffset && v0 == low) || v > 10000;
}

}  // namespace

bool ControlPointValid(TCoordSystem system, double x0, double y0) {
    switch (system) {
        case TCoordSystem::Beijing54:
            // Each axis of the control point may be 0 on its own, which makes that axis absolute.
            return (x0 == 0 || Within(x0, 500000, 800000)) &&
                   (y0 == 0 || Within(y0, 2500000, 3000000));
        case TCoordSystem::Xian87:
            // The accepted X range ends at 950000, though the message names 900000.
            return (x0 == 0 || Within(x0, 800000, 950000)) &&
                   (y0 == 0 || Within(y0, 2500000, 2600000));
        case TCoordSystem::Other:
            break;
    }
    // A system that is not named gets no checking, so every control point and every row passes.
    return true;
}

QString ControlPointMessage(TCoordSystem system) {
    if (system == TCoordSystem::Xian87)
        return QStringLiteral("控制点坐标不正确(x:800000~900000, y:2500000~2600000)");
    return QStringLiteral("控制点坐标不正确");
}

bool CoordXValid(TCoordSystem system, double x, double x0) {
    switch (system) {
        case TCoordSystem::Beijing54:
            return AxisValid(x, x0, 500000, 800000, false);
        case TCoordSystem::Xian87:
            return AxisValid(x, x0, 800000, 950000, true);
        case TCoordSystem::Other:
            break;
    }
    return true;
}

bool CoordYValid(TCoordSystem system, double y, double y0) {
    switch (system) {
        case TCoordSystem::Beijing54:
            return AxisValid(y, y0, 2500000, 3000000, false);
        case TCoordSystem::Xian87:
            return AxisValid(y, y0, 2500000, 2600000, true);
        case TCoordSystem::Other:
            break;
    }
    return true;
}

TCoordCheck CheckCoords(const QString& systemText, double x0, double y0,
                        const QList<TCoordRow>& rows, bool xFirst) {
    TCoordCheck result;
    const TCoordSystem system = CoordSystemOf(systemText);
    if (!ControlPointValid(system, x0, y0)) {
        result.ControlPointError = ControlPointMessage(system);
        return result;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const TCoordRow& row = rows[i];
        const int number = i + 1;
        // An empty X or Y is reported, and that row's ranges are not checked.
        if (!row.X || !row.Y) {
            result.RowMessages << QStringLiteral("明细表中第") + QString::number(number) +
                                      QStringLiteral("行坐标字段为空");
            continue;
        }
        const double x = *row.X, y = *row.Y;
        if (CoordXValid(system, x, x0) && CoordYValid(system, y, y0))
            continue;
        // The values are printed with two decimals in the grid's column order.
        result.RowMessages << QStringLiteral("明细表中第 %1 行坐标字段内容(%2, %3)不正确")
                                  .arg(number)
                                  .arg(xFirst ? x : y, 0, 'f', 2)
                                  .arg(xFirst ? y : x, 0, 'f', 2);
    }
    // Set only once the control point has passed; row errors do not clear it, so callers look at
    // the messages first.
    result.Relative = x0 > 0 || y0 > 0;
    return result;
}

// ---- rings --------------------------------------------------------------------------------------

bool IsRingEndMarker(const QString& value) {
    return value == u"+" || value == u"-" || value == u"D" || value == u"E";
}

int TqxRings::RingBegin(int ring) const {
    // abs turns a hole's negative start back into a point index.
    return std::abs(RingStarts[ring]);
}

int TqxRings::RingEnd(int ring) const {
    // The last ring runs to the end of Points.
    return ring + 1 < RingStarts.size() ? std::abs(RingStarts[ring + 1]) : Points.size();
}

double RingArea(const QVector<TqxPoint>& points, int begin, int end) {
    // Fewer than three points enclose nothing.
    if (end - begin < 3)
        return 0;
    double twice = 0;
    for (int i = begin; i < end; ++i) {
        const TqxPoint& a = points[i];
        // The ring's last point pairs with its own first point, not with the next ring's first.
        const TqxPoint& b = points[i + 1 < end ? i + 1 : begin];
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(twice) / 2;
}

double RoundArea(double v) {
    // For 12.345, 1234.5 + 0.50001 truncates to 1235, giving 12.35; the small extra keeps values
    // stored just below a half, such as 1.005, rounding up.
    const double r = std::trunc(std::fabs(v) / 0.01 + 0.50001) / 100;
    return v < 0 ? -r : r;
}

double RingsArea(const TqxRings& rings) {
    double total = 0;
    const int count = rings.RingCount();
    for (int r = 0; r < count; ++r) {
        double a = RingArea(rings.Points, rings.RingBegin(r), rings.RingEnd(r));
        // Only the last ring is rounded before it is added.
        if (r == count - 1)
            a = RoundArea(a);
        // A hole is cut out of the parcel rather than added to it.
        total += rings.IsHole(r) ? -a : a;
    }
    return total;
}

QString AreaText(double area) {
    // Up to 15 significant digits, so a rounded sum such as 12.35 shows as 12.35 rather than its
    // full binary expansion.
    return QStringLiteral("面积：") + QString::number(area, 'g', 15) + QStringLiteral("平方米");
}
