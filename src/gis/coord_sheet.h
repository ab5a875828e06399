#pragma once

#include <QString>

#include "gis/coords.h"

class TCustomField;
class TCustomSheet;

// The fields of a sheet that the coordinate buttons use, found by kind and integer info.
struct TCoordFields {
    TCustomField* X = nullptr;         // 205, 1
    TCustomField* Y = nullptr;         // 205, 2
    TCustomField* Name = nullptr;      // 208
    TCustomField* RingEnd = nullptr;   // 211
    TCustomField* System = nullptr;    // 209
    TCustomField* ControlX = nullptr;  // 210, 1
    TCustomField* ControlY = nullptr;  // 210, 2
    TCustomField* Grid = nullptr;      // 102
    TCustomField* File = nullptr;      // the first 118
};
TCoordFields FindCoordFields(const TCustomSheet& sheet);

// The current value of a single-value field as text, or as a number (0 when the field, its
// column or its value is missing, or is no number).
QString FieldText(const TCustomField* field);
double FieldNumber(const TCustomField* field);

// The X and Y of every row of the point table, from the first; the cursor is put back.
QList<TCoordRow> ReadCoordRows(const TCoordFields& fields);

// Runs the check as the check button does, through the prompts: the control point, the rows
// (xFirst: the X column stands left of the Y column), and on the user's yes the conversion of
// relative coordinates. Returns the check's result; nothing when X or Y is missing.
std::optional<TCoordCheck> RunCoordCheck(const TCoordFields& fields, bool xFirst);

// Adds the control point to every row (each row edited and posted), then sets the control
// point fields to 0 and posts their record.
void ConvertToAbsolute(const TCoordFields& fields, double x0, double y0);

// The parcel of the point table, or the warning that stops its drawing.
struct TParcelRead {
    QString Warning;
    // The rows were walked: a warning then is an empty coordinate.
    bool RowsRead = false;
    TqxRings Rings;
    bool Ok() const { return Warning.isEmpty(); }
};
TParcelRead ReadParcel(const TCoordFields& fields);
