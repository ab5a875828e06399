#pragma once

#include <QList>
#include <QPointF>

// Rounds half away from zero to a multiple of 10^exponent (exponent -2: two decimals).
double RoundToDigits(int exponent, double value);

// The absolute area of a closed ring of points (the shoelace formula).
double PolygonArea(const QList<QPointF>& points);
