#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// The computation of the boundary-point check and of the parcel drawing, without sheets or
// widgets, so that the command line runs it as the windows do.

// The coordinate system a sheet names; only "54" or "87" in its text matter.
enum class TCoordSystem { Other, Beijing54, Xian87 };
TCoordSystem CoordSystemOf(const QString& text);

// A coordinate read from a column: null, and a text that is no number, are no value.
std::optional<double> CoordValue(const QVariant& value);

// The place value of the lowest non-zero decimal digit of round(v): 100 for 800, 10 for 530;
// 0 when round(v) is 0.
double PlaceValue(double v);

// Whether the control point (X0, Y0) suits the system; the message when it does not.
bool ControlPointValid(TCoordSystem system, double x0, double y0);
QString ControlPointMessage(TCoordSystem system);

// The rules for one coordinate of a row: X east, Y north, relative to the control point
// when it is not 0.
bool CoordXValid(TCoordSystem system, double x, double x0);
bool CoordYValid(TCoordSystem system, double y, double y0);

struct TCoordRow {
    std::optional<double> X, Y;
};

struct TCoordCheck {
    // The control point's message; the rows are not checked then.
    QString ControlPointError;
    // One message per row that fails.
    QStringList RowMessages;
    bool Passed() const { return ControlPointError.isEmpty() && RowMessages.isEmpty(); }
    // The rows hold coordinates relative to a control point that the user may convert.
    bool Relative = false;
};

// Checks the control point and the rows in order; xFirst: the X column stands left of the Y
// column in the grid, and the messages name the values in that order.
TCoordCheck CheckCoords(const QString& systemText, double x0, double y0,
                        const QList<TCoordRow>& rows, bool xFirst = true);

// ---- the drawing model ------------------------------------------------------------------------

struct TqxPoint {
    double X = 0, Y = 0, Z = 0;
    QString Name;
};

// A value of the ring-end column that closes a ring at its row.
bool IsRingEndMarker(const QString& value);

// Points and rings: RingStarts holds the index of each ring's first point; a negative start
// (-index) marks a hole. Ring 0 starts at point 0.
struct TqxRings {
    QVector<TqxPoint> Points;
    QVector<int> RingStarts;

    int RingCount() const { return RingStarts.size(); }
    int RingBegin(int ring) const;
    int RingEnd(int ring) const;  // one past the ring's last point
    bool IsHole(int ring) const { return RingStarts[ring] < 0; }
};

// The absolute shoelace area of points [begin, end), the last paired with the first.
double RingArea(const QVector<TqxPoint>& points, int begin, int end);
// Rounds to two decimals, half away from zero, as the status bar's area is rounded.
double RoundArea(double v);
// The area of a closed element: its outer rings' areas, less its holes', the last ring's area
// rounded to two decimals first.
double RingsArea(const TqxRings& rings);
// The status bar's text of a total area: "面积：1平方米".
QString AreaText(double area);
