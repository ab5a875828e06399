/*
 * Connects a sheet's fields and its point table to the sheet-free coordinate computations. It
 * picks the coordinate fields out of a sheet, reads each row's X and Y, runs the check with its
 * prompts, rewrites relative coordinates as absolute ones, and reads the points and rings of a
 * parcel. Every walk over the table goes through ForEachRow, which keeps the walk off the screen
 * and away from the scroll handling and then puts the cursor back. Row columns are looked up by
 * field name in the X field's table.
 */
#include "gis/coord_sheet.h"

#include "platform/db/client_data_set.h"
#include "platform/ui/prompts.h"
#include "sheets/fields.h"
#include "sheets/sheet.h"
#include "sheets/sheet_data.h"

TCoordFields FindCoordFields(const TCustomSheet& sheet) {
    TCoordFields f;
    // Fields are taken in sheet order and the first match fills each slot, so later fields of the
    // same kind are ignored; for kinds 205 and 210, an IntInfo other than 1 or 2 fills nothing.
    for (int i = 0; i < sheet.FieldCount(); ++i) {
        TCustomField* field = sheet.Field(i);
        switch (field->InFieldTypeID) {
            case 205:
                if (field->IntInfo == 1 && !f.X)
                    f.X = field;
                else if (field->IntInfo == 2 && !f.Y)
                    f.Y = field;
                break;
            case 208:
                if (!f.Name)
                    f.Name = field;
                break;
            case 211:
                if (!f.RingEnd)
                    f.RingEnd = field;
                break;
            case 209:
                if (!f.System)
                    f.System = field;
                break;
            case 210:
                if (field->IntInfo == 1 && !f.ControlX)
                    f.ControlX = field;
                else if (field->IntInfo == 2 && !f.ControlY)
                    f.ControlY = field;
                break;
            case 102:
                if (!f.Grid)
                    f.Grid = field;
                break;
            case 118:
                if (!f.File)
                    f.File = field;
                break;
            default:
                break;
        }
    }
    return f;
}

QString FieldText(const TCustomField* field) {
    const TField* column = field ? field->OwnColumn() : nullptr;
    // A missing field, a field without its own column, and a null value all give an empty text.
    return column && !column->IsNull() ? column->AsString() : QString();
}

double FieldNumber(const TCustomField* field) {
    const TField* column = field ? field->OwnColumn() : nullptr;
    // CoordValue trims text and rejects non-numbers and infinities; each of those cases gives 0
    // here.
    return column ? CoordValue(column->Value()).value_or(0) : 0;
}

namespace {

// Walks the rows of a table from the first without the sheet following the cursor, and puts
// the cursor back afterwards.
template <typename Visit>
void ForEachRow(TSheetData* data, Visit visit) {
    TClientDataSet& ds = data->DataSet;
    // Records whether a scroll handler is set, so the scroll handling is switched back on
    // afterwards only if it was on before.
    const bool scroll = static_cast<bool>(ds.AfterScroll);
    // The current record number is saved before First moves the cursor.
    const int recNo = ds.RecNo();
    data->SetScrollEvents(false);
    ds.DisableControls();
    try {
        // row counts from 0 in table order; a visitor that returns false ends the walk early.
        int row = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (!visit(row++))
                break;
    } catch (...) {
        ds.EnableControls();
        data->SetScrollEvents(scroll);
        throw;
    }
    // The saved record is restored only when it lies within 1 to RecordCount; otherwise the cursor
    // stays where the walk ended.
    if (recNo > 0 && recNo <= ds.RecordCount())
        ds.SetRecNo(recNo);
    ds.EnableControls();
    data->SetScrollEvents(scroll);
}

std::optional<double> RowCoord(TField* column) {
    // An absent column gives no value, as do a null and a non-numeric one.
    return column ? CoordValue(column->Value()) : std::nullopt;
}

}  // namespace

QList<TCoordRow> ReadCoordRows(const TCoordFields& fields) {
    QList<TCoordRow> rows;
    TSheetData* data = fields.X ? fields.X->Data() : nullptr;
    if (!data)
        return rows;
    // Y is looked up by name in the X field's table; without a Y field every row's Y is empty, and
    // the check reports each such row.
    TField* x = data->DataSet.FindField(fields.X->FieldName);
    TField* y = fields.Y ? data->DataSet.FindField(fields.Y->FieldName) : nullptr;
    ForEachRow(data, [&](int) {
        rows.append({RowCoord(x), RowCoord(y)});
        return true;
    });
    return rows;
}

std::optional<TCoordCheck> RunCoordCheck(const TCoordFields& fields, bool xFirst) {
    if (!fields.X || !fields.Y) {
        ShowWarning(QStringLiteral("表单中没有X或Y坐标字段，不能执行检查！"));
        return std::nullopt;
    }
    // Missing control fields read as 0, which the check treats as no control point on that axis.
    const double x0 = FieldNumber(fields.ControlX);
    const double y0 = FieldNumber(fields.ControlY);
    const TCoordCheck check =
        CheckCoords(FieldText(fields.System), x0, y0, ReadCoordRows(fields), xFirst);
    // Only the first applicable outcome is shown: a bad control point hides the row errors, and
    // the success message or the question appears only when every row passed.
    if (!check.ControlPointError.isEmpty()) {
        ShowError(check.ControlPointError);
    } else if (!check.RowMessages.isEmpty()) {
        // All failing rows share one error box, one line each.
        ShowError(check.RowMessages.join(u'\r'));
    } else if (!check.Relative) {
        ShowInfo(QStringLiteral("坐标检查通过"));
    } else if (Prompts().Ask(TPromptKind::Confirmation,
                             QStringLiteral("坐标检查通过，系统将自动把相对坐标转换为绝对坐标，"
                                            "\r\n是否继续？"),
                             TPromptButtons::YesNo) == TPromptAnswer::Yes) {
        // Runs only on Yes; on No the rows stay relative, and the same check result is returned.
        ConvertToAbsolute(fields, x0, y0);
    }
    return check;
}

void ConvertToAbsolute(const TCoordFields& fields, double x0, double y0) {
    TSheetData* data = fields.X ? fields.X->Data() : nullptr;
    // Both coordinate fields are needed; otherwise nothing is changed.
    if (!data || !fields.Y)
        return;
    TClientDataSet& ds = data->DataSet;
    TField* x = ds.FindField(fields.X->FieldName);
    TField* y = ds.FindField(fields.Y->FieldName);
    if (!x || !y)
        return;
    ForEachRow(data, [&](int) {
        // The check passed, so every row holds two numbers.
        const double xv = RowCoord(x).value_or(0), yv = RowCoord(y).value_or(0);
        // Each row is edited and posted on its own, so a failure part-way leaves the earlier rows
        // already converted.
        ds.Edit();
        x->SetValue(xv + x0);
        y->SetValue(yv + y0);
        ds.Post();
        return true;
    });
    // Both control values are zeroed before anything is posted, so that when the two control
    // fields share one record, both are written in a single edit.
    for (TCustomField* control : {fields.ControlX, fields.ControlY}) {
        TField* column = control ? control->OwnColumn() : nullptr;
        if (!column)
            continue;
        TClientDataSet& cds = *column->DataSet();
        if (cds.State() == TDataSetState::Browse)
            cds.Edit();
        column->SetValue(0);
    }
    // A table already posted for the first control field is back in Browse, so a shared record is
    // posted only once.
    for (TCustomField* control : {fields.ControlX, fields.ControlY}) {
        TField* column = control ? control->OwnColumn() : nullptr;
        if (column && column->DataSet()->State() != TDataSetState::Browse)
            column->DataSet()->Post();
    }
}

TParcelRead ReadParcel(const TCoordFields& fields) {
    TParcelRead result;
    if (!fields.X || !fields.Y) {
        result.Warning = QStringLiteral("表单中没有X或Y坐标字段，不能生成预览图形！");
        return result;
    }
    TSheetData* data = fields.X->Data();
    // Both coordinate fields must belong to the same table, or their rows would not pair up.
    if (!data || fields.Y->Data() != data) {
        result.Warning = QStringLiteral("X、Y坐标字段不在同一个明细表中，\r\n不能生成预览图形！");
        return result;
    }
    TClientDataSet& ds = data->DataSet;
    // An area needs three points, so two rows or fewer stop the drawing.
    if (ds.RecordCount() <= 2) {
        result.Warning = QStringLiteral("点数小于３，无法生成面状图形");
        return result;
    }
    TField* x = ds.FindField(fields.X->FieldName);
    TField* y = ds.FindField(fields.Y->FieldName);
    // A name or a marker of another table says nothing about these rows.
    TField* name =
        fields.Name && fields.Name->Data() == data ? ds.FindField(fields.Name->FieldName) : nullptr;
    TField* marker = fields.RingEnd && fields.RingEnd->Data() == data
                         ? ds.FindField(fields.RingEnd->FieldName)
                         : nullptr;
    const int count = ds.RecordCount();
    result.Rings.Points.reserve(count);
    // Ring 0 always starts at point 0; further starts are added as markers are met.
    result.Rings.RingStarts.append(0);
    // Set before the walk, so any warning from here on can only be an empty coordinate.
    result.RowsRead = true;
    ForEachRow(data, [&](int row) {
        const std::optional<double> xv = RowCoord(x), yv = RowCoord(y);
        if (!xv || !yv) {
            result.Warning = QStringLiteral("明细表中坐标字段为空!请检查重试。");
            // Stops the walk at the first empty coordinate; the points read so far are dropped
            // below.
            return false;
        }
        result.Rings.Points.append({*xv, *yv, 0, name ? name->AsString() : QString()});
        // A marker closes the ring at its own row and starts the next one at the following row; a
        // marker on the last row opens nothing. With five rows and a marker on row 2, RingStarts
        // is 0, 3: points 0 to 2, then points 3 to 4.
        if (marker && row + 1 < count && IsRingEndMarker(marker->AsString().trimmed()))
            result.Rings.RingStarts.append(row + 1);
        return true;
    });
    // On a warning the partial rings are cleared, so a caller never gets half a parcel.
    if (!result.Ok())
        result.Rings = {};
    return result;
}
