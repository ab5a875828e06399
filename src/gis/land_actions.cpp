/*
 * Runs the actions of the coordinate buttons on an input window's current sheet. Registration adds
 * the map control to the widget builder and routes each button click, through the supplied
 * controller lookup, to RunQxButton, which picks the preview, the coordinate check or the linkage
 * selection by click style. A parcel preview draws into a map control found in the sheet's
 * container; for a multi-record sheet, one TMapFollower child of that map then redraws it when the
 * record changes. Without an embedded map, one shared preview window is used, created on demand
 * and held by a guarded pointer so that a closed and deleted window is recreated.
 */
#include "gis/land_actions.h"

#include <QPointer>

#include "controls/qx_db_buttons.h"
#include "gis/coord_sheet.h"
#include "gis/gis_control.h"
#include "gis/preview_land_form.h"
#include "platform/db/client_data_set.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/widget_builder.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/file_field.h"
#include "sheets/sheet.h"
#include "sheets/sheet_ctrl.h"
#include "sheets/sheet_data.h"

namespace {

// One preview window for the whole program. The QPointer becomes null when the window, which
// deletes itself on close, goes away, so the next preview creates a new one.
QPointer<TPreviewLandForm>& PreviewWindow() {
    static QPointer<TPreviewLandForm> window;
    return window;
}

// Null when the controller's index is out of range, e.g. -1 with no sheet selected, so callers
// need not check the index themselves.
TInSheet* CurrentSheet(TInSheetCtrl& ctrl) {
    const int i = ctrl.CurrentSheet;
    return i >= 0 && i < ctrl.SheetCount() ? ctrl.Sheet(i) : nullptr;
}

// Fields are matched without regard to case; -1 when no column shows the field.
int ColumnPosition(TDBGrid* grid, const QString& fieldName) {
    const QList<TGridColumn>& columns = grid->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The linkage selection: the chosen node's text with its ancestors', the top-level one to the
// first field of the canton list.
void LinkageSelect(TqxButton& button, TInSheet& sheet, TInSheetCtrl& ctrl) {
    // Only a sheet binder view can supply the selection callback; any other view, or a binder
    // without the callback, leaves the button with nothing to do.
    auto* binder = dynamic_cast<TSheetBinder*>(ctrl.View());
    if (!binder || !binder->OnSelectField)
        return;
    // The source table comes from the srctab entry of the ampersand-separated Param list, e.g.
    // "srctab = towns & x=1" gives "towns". With several such entries the last one wins, and with
    // none the table stays empty.
    QString table;
    for (const QString& pair : button.CantonInfo.Param.split(u'&'))
        if (pair.section(u'=', 0, 0).trimmed().compare(u"srctab", Qt::CaseInsensitive) == 0)
            table = pair.section(u'=', 1).trimmed();
    QString text;
    // The callback fills text with semicolon-separated values; a false return leaves the record
    // untouched.
    if (!binder->OnSelectField(1, table, text))
        return;
    const QStringList fields = button.CantonInfo.CantonList.split(u';');
    const QStringList values = text.split(u';');
    // Each field needs exactly one value, so a count mismatch aborts before any edit.
    if (fields.size() != values.size() || fields.isEmpty())
        return;
    // The dataset to edit is reached through the sheet field named by the first list entry; the
    // other names are then looked up in that same dataset.
    TCustomField* first = nullptr;
    for (int i = 0; i < sheet.FieldCount() && !first; ++i)
        if (sheet.Field(i)->FieldName.compare(fields[0].trimmed(), Qt::CaseInsensitive) == 0)
            first = sheet.Field(i);
    TSheetData* data = first ? first->Data() : nullptr;
    if (!data)
        return;
    TClientDataSet& ds = data->DataSet;
    ds.Edit();
    // Values pair with fields in reverse order: with fields A;B;C and values x;y;z, A gets z, B
    // gets y and C gets x. Names the dataset lacks are skipped.
    for (int i = 0; i < fields.size(); ++i)
        if (TField* column = ds.FindField(fields[i].trimmed()))
            column->SetValue(values[values.size() - 1 - i]);
    ds.Post();
}

}  // namespace

// The factory lets sheet layouts that name TQXGISControl build the map widget. The click handler
// ignores a button when no lookup was given or the lookup does not recognise its window.
void InstallGisControls(TSheetControllerOf controllerOf) {
    TWidgetBuilder::RegisterClass(QStringLiteral("TQXGISControl"),
                                  [](const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
                                      return static_cast<QWidget*>(new TQXGISControl(parent));
                                  });
    TqxButton::SetClickHandler([controllerOf](TqxButton& button) {
        if (TInSheetCtrl* ctrl = controllerOf ? controllerOf(&button) : nullptr)
            RunQxButton(button, *ctrl);
    });
}

void RunQxButton(TqxButton& button, TInSheetCtrl& ctrl) {
    TInSheet* sheet = CurrentSheet(ctrl);
    if (!sheet)
        return;
    switch (button.ClickStyle) {
        case TqxClickStyle::qxPreviewLand:
            PreviewLand(*sheet);
            break;
        case TqxClickStyle::qxCheckCoord:
            CheckCoord(*sheet);
            break;
        case TqxClickStyle::qxBsCustomClick:
            // A custom click acts only for the linkage button type; other custom buttons do
            // nothing here.
            if (button.CantonInfo.TypeName == u"LinkageEditBtn")
                LinkageSelect(button, *sheet, ctrl);
            break;
        default:
            break;
    }
}

void CheckCoord(TInSheet& sheet) {
    const TCoordFields fields = FindCoordFields(sheet);
    // The check still runs with a field missing so it can report that, with X passed as first.
    if (!fields.X || !fields.Y) {
        RunCoordCheck(fields, true);  // says that the fields are missing
        return;
    }
    auto* grid =
        fields.Grid ? qobject_cast<TDBGrid*>(TSheetBinder::ControlOf(*fields.Grid)) : nullptr;
    if (!grid)
        return;
    // X counts as first when its column is left of Y's or at the same index, which includes both
    // columns being absent (-1 <= -1).
    const bool xFirst =
        ColumnPosition(grid, fields.X->FieldName) <= ColumnPosition(grid, fields.Y->FieldName);
    RunCoordCheck(fields, xFirst);
}

namespace {

// Draws the parcel of the sheet's current record into its embedded map; false, with the
// reason, when its points make no parcel. The map is cleared once the rows were read, as a
// drawing stopped by an empty coordinate leaves it empty, and always with `clear`.
bool DrawIntoMap(TInSheet& sheet, TQXGISControl& map, QString& warning, bool clear) {
    TParcelRead parcel = ReadParcel(FindCoordFields(sheet));
    warning = parcel.Warning;
    // A failed read that got no rows keeps the previous drawing unless clear is set; in every
    // other case the map gets a fresh preview layer, the last layer, which the new outline goes
    // into.
    if (clear || parcel.RowsRead || parcel.Ok()) {
        map.ClearLayers();
        map.AddPreviewLayer();
    }
    if (parcel.Ok()) {
        auto line = std::make_unique<TqxPLine>();
        line->Rings = std::move(parcel.Rings);
        map.Layers().back()->Add(std::move(line));
        map.FullExtent();
    } else {
        // With no element, FullExtent is not needed; only the area text and the paint box are
        // refreshed.
        map.Changed();
    }
    return parcel.Ok();
}

// Keeps a drawing in a sheet's map on the record the sheet shows: when the sheet goes to
// another record (another parcel), that record's parcel is drawn, or nothing when its points
// make none. The rows of the new record are filtered in only once the move is done.
class TMapFollower : public QObject, public TDataLink {
  public:
    // Parented to the map, so it is deleted with it. The starting record is the one shown at
    // creation, so no redraw happens until the record changes.
    TMapFollower(TInSheet& sheet, TQXGISControl& map)
        : QObject(&map), Sheet_(&sheet), Map_(&map), Record_(CurrentRecord()) {
        setObjectName(QStringLiteral("MapFollower"));
        SetDataSource(&sheet.MainData()->DataSource);
    }
    // Called after PreviewLand has drawn, so the next notification does not draw the same record
    // again.
    void Drawn() { Record_ = CurrentRecord(); }
    void DataSetScrolled(int) override { Follow(); }
    void DataSetChanged() override { Follow(); }

  private:
    int CurrentRecord() const {
        TSheetData* main = Sheet_->MainData();
        return main ? main->CurDetailNum : 0;
    }
    void Follow() {
        // Scroll and change notifications can arrive several times during one move. Pending_
        // merges them into one queued call, which runs after the current event handling has
        // finished.
        if (Pending_)
            return;
        Pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                Pending_ = false;
                // A notification that leaves the same record, e.g. an edit of its fields, causes
                // no redraw.
                if (CurrentRecord() == Record_)
                    return;
                Record_ = CurrentRecord();
                QString warning;
                // clear is true, so a record without a parcel shows an empty map instead of the
                // previous parcel. The warning is not shown while following.
                DrawIntoMap(*Sheet_, *Map_, warning, true);
            },
            Qt::QueuedConnection);
    }
    TInSheet* Sheet_;
    TQXGISControl* Map_;
    int Record_;
    bool Pending_ = false;
};

}  // namespace

void PreviewLand(TInSheet& sheet) {
    const TCoordFields fields = FindCoordFields(sheet);
    QWidget* container = TSheetBinder::ContainerOf(sheet);
    // A map embedded in the sheet's container takes priority over the preview window.
    TQXGISControl* embedded = container ? container->findChild<TQXGISControl*>() : nullptr;
    if (embedded) {
        QString warning;
        const bool drawn = DrawIntoMap(sheet, *embedded, warning, false);
        // Only multi-record sheets need a follower. Looking it up by name keeps one follower per
        // map across repeated previews.
        if (sheet.MainData() && sheet.MainData()->IsMultiRecord()) {
            auto* follower = embedded->findChild<TMapFollower*>(QStringLiteral("MapFollower"));
            if (!follower)
                follower = new TMapFollower(sheet, *embedded);
            follower->Drawn();
        }
        // The warning comes after the drawing, so the map is already updated or cleared when it
        // appears.
        if (!drawn)
            ShowWarning(warning);
        return;
    }
    // This path reads the parcel before touching the window, so a failed read leaves an open
    // window's drawing as it was.
    TParcelRead parcel = ReadParcel(fields);
    if (!parcel.Ok()) {
        ShowWarning(parcel.Warning);
        return;
    }
    auto line = std::make_unique<TqxPLine>();
    line->Rings = std::move(parcel.Rings);
    QPointer<TPreviewLandForm>& window = PreviewWindow();
    if (!window)
        window = new TPreviewLandForm;
    TQXGISControl* map = window->Map();
    map->ClearLayers();
    QString drawing;
    // The drawing pane is shown only for a file field with a non-empty value; otherwise the empty
    // path hides it.
    if (auto* file = dynamic_cast<TFileField*>(fields.File)) {
        const QString name = FieldText(fields.File);
        drawing = name.isEmpty() ? QString() : file->WorkingPath(name);
    }
    window->SetDrawingFile(drawing);
    map->AddPreviewLayer()->Add(std::move(line));
    window->show();
    window->raise();
    // Refits after show so the view uses the window's shown size.
    map->FullExtent();
}

// Null when no preview window is open.
TPreviewLandForm* PreviewLandWindow() {
    return PreviewWindow();
}
