/*
 * Numeric helpers: decimal rounding to a power of ten and the area of a polygon.
 */
#include "platform/text/numbers.h"

#include <QtGlobal>
#include <cmath>

double RoundToDigits(int exponent, double value) {
    const double scale = std::pow(10.0, exponent);
    // The 0.00001 margin rounds up a quotient that lands just below .5 through binary error: -1.25
    // at exponent -1 gives 12.5 plus 0.50001, floored to 13, so the result is -1.3.
    const double scaled = std::floor(std::fabs(value) / scale + 0.50001);
    // Values of 2^63 or more after scaling, or infinities, come back unchanged because the qint64
    // cast could not hold them.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18)
        return value;
    const double magnitude = static_cast<double>(static_cast<qint64>(scaled)) * scale;
    return value < 0 ? -magnitude : magnitude;
}

double PolygonArea(const QList<QPointF>& points) {
    const qsizetype n = points.size();
    if (n < 3)
        return 0.0;
    double twice = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        // The modulo closes the ring back to the first point. For the unit square
        // (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, so the area is 1; a clockwise order
        // gives a negative sum, which fabs removes.
        const QPointF& b = points[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twice) / 2.0;
}
