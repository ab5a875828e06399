/*
 * Implements the field kinds that read another table of the sheet's host. Browse fields show a
 * source column and follow its records. Copy fields fill their own column from a source column,
 * and check boxes turn empty columns into "0". Picture fields open the editor of the sheet's view.
 * Source tables are found by physical name through the host. Bulk copies run inside TQuietData
 * scopes, which mute a table's scroll, delete and change handling until the scope ends, and
 * ReturnToCurrent then puts repeated-record tables back on their current DetailNum.
 * RegisterFieldKinds registers these classes by class name together with the other field families.
 */
#include "sheets/ref_fields.h"
#include "sheets/kinds.h"

#include "sheets/calc_fields.h"
#include "sheets/dic_field.h"
#include "sheets/file_field.h"
#include "sheets/impdoc_fields.h"
#include "sheets/sheet_data.h"

namespace {

// Returns null for an empty name, for a field with no sheet or host, and for a name the host does
// not know (IndexOfTable below 0).
TSheetData* DataNamed(const TCustomField& field, const QString& phyName) {
    if (phyName.isEmpty() || !field.Sheet || !field.Sheet->SheetHost())
        return nullptr;
    const int i = field.Sheet->SheetHost()->IndexOfTable(phyName);
    return i < 0 ? nullptr : field.Sheet->SheetHost()->DataAt(i);
}

// Invalid, null and whitespace-only values all count as blank, so " " is as empty as no value at
// all.
bool IsBlankText(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The value of a column in the r-th row of a data set as it stands, the row being edited
// with its pending value.
QVariant RowValue(const TClientDataSet& ds, int r, int column) {
    // RecNo is 1-based and r is 0-based: with RecNo 3, row r = 2 is the one in edit, read through
    // CurrentValue so its unposted value counts; the other rows come from the view.
    if (ds.State() == TDataSetState::Edit && r == ds.RecNo() - 1)
        return ds.CurrentValue(column);
    return ds.View()[r]->Value(column);
}

// While rows are copied in bulk, a table's scroll, delete and change handling rest.
class TQuietData {
  public:
    // Records whether scroll events were on, takes the AfterDelete handler out, remembers the
    // change flag, then switches all three off; the destructor puts them back.
    explicit TQuietData(TSheetData* d)
        : D_(d),
          Scroll_(d->DataSet.AfterScroll != nullptr),
          AfterDelete_(std::move(d->DataSet.AfterDelete)),
          Events_(d->ChangeEventsEnabled) {
        d->SetScrollEvents(false);
        d->DataSet.AfterDelete = nullptr;
        d->ChangeEventsEnabled = false;
    }
    ~TQuietData() {
        D_->ChangeEventsEnabled = Events_;
        D_->DataSet.AfterDelete = std::move(AfterDelete_);
        // Scroll events are switched on again only if a scroll handler was there at construction,
        // so a table that had none still has none.
        if (Scroll_)
            D_->SetScrollEvents(true);
    }
    // Not copyable, so the saved AfterDelete handler is restored exactly once.
    TQuietData(const TQuietData&) = delete;
    TQuietData& operator=(const TQuietData&) = delete;

  private:
    TSheetData* D_;
    bool Scroll_;
    std::function<void(TClientDataSet*)> AfterDelete_;
    bool Events_;
};

// Single-record tables have no current DetailNum to return to; repeated-record tables locate
// theirs again after rows were visited.
void ReturnToCurrent(TSheetData* d) {
    if (!d->IsMultiRecord())
        return;
    try {
        d->DataSet.Locate(kDetailNum, d->CurDetailNum);
    } catch (...) {
        // The record may be gone; the table stays where the delete left it.
    }
}

}  // namespace

// ---- browse field -------------------------------------------------------------------------------

TSheetData* TBrowseField::SourceData() const {
    return DataNamed(*this, SourcePhyName);
}

// Reads the source column at the source table's current record. A missing table or column, or a
// null value, gives empty text. Dates and date-times show the date only, as yyyy-MM-dd.
QString TBrowseField::GetText() const {
    TSheetData* source = SourceData();
    TField* f =
        source && !SourceFieldName.isEmpty() ? source->DataSet.FindField(SourceFieldName) : nullptr;
    if (!f || f->IsNull())
        return QString();
    if (f->DataType() == ftDateTime || f->DataType() == ftDate)
        return f->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return f->AsString();
}

// A field whose senior is a browse-detail field never moves its source. Otherwise an active
// repeated-record source is located on the master's number, with its scroll handling muted.
// CurDetailNum changes only when Locate finds the record.
void TBrowseField::FollowMasterRecord(int detailNum) {
    if (SeniorInFieldID != 0 && Sheet) {
        const TCustomField* senior = Sheet->FieldByID(SeniorInFieldID);
        if (senior && senior->InFieldTypeID == kFieldBrowseDetail)
            return;
    }
    TSheetData* source = SourceData();
    if (!source || !source->IsMultiRecord() || !source->DataSet.Active())
        return;
    TQuietData quiet(source);
    try {
        if (source->DataSet.Locate(kDetailNum, detailNum))
            source->CurDetailNum = detailNum;
    } catch (...) {
        // A source without that record shows the one it had.
    }
}

// ---- browse-detail field ------------------------------------------------------------------------

TSheetData* TBrowseDetailField::SourceData() const {
    return DataNamed(*this, SourcePhyName);
}

// ---- copy field ---------------------------------------------------------------------------------

TSheetData* TCopyField::SourceData() const {
    return DataNamed(*this, SourcePhyName);
}

// A non-zero IntInfo becomes the only entry of DependsOn: 12 gives "12", which CalculateField
// calculates before this field. 0 leaves no dependency.
void TCopyField::SetIntInfo(int value) {
    IntInfo = value;
    DependsOn = value != 0 ? QString::number(value) : QString();
}

// Returns true only when it wrote. A blank source value is never copied.
bool TCopyField::CopyInto(TField* target, const QVariant& value) {
    if (IsBlankText(value))
        return false;
    // Only an empty column, or one that still holds the default, takes the value: what the
    // user typed stays.
    const bool holdsDefault = !IsBlankText(DefaultValue) && ColumnHolds(*target, DefaultValue);
    // A column equal to the value is also left alone, so no edit starts and the sheet is not
    // marked modified. For example, with default "N", a column holding "N" takes "Y", but a column
    // holding a typed "X" keeps it.
    if (!(target->IsNull() || target->AsString().isEmpty() || holdsDefault) ||
        ColumnHolds(*target, value))
        return false;
    // A failing Edit or SetValue returns false and leaves the column unchanged.
    try {
        target->DataSet()->Edit();
        target->SetValue(value);
    } catch (...) {
        return false;
    }
    if (Sheet)
        Sheet->SetModified(true);
    // Tells Calculate that the bulk copies wrote something, so dependants are told once at the
    // end.
    Wrote_ = true;
    return true;
}

// Maps each source DetailNum to the source column's value in that row, then copies into every own
// row whose DetailNum is in the map. Own rows with no match are left as they are.
void TCopyField::CopyByRecordNumber(TSheetData* own, TSheetData* source, TField* sourceColumn) {
    TClientDataSet& ds = own->DataSet;
    TField* number = ds.FindField(kDetailNum);
    TField* column = OwnColumn();
    const TField* sourceNumber = source->DataSet.FindField(kDetailNum);
    if (!number || !sourceNumber)
        return;
    // When DetailNum repeats in the source, a later row's insert replaces the earlier one, so the
    // last row wins.
    QHash<int, QVariant> byNumber;
    for (int r = 0; r < source->DataSet.RecordCount(); ++r)
        byNumber.insert(RowValue(source->DataSet, r, sourceNumber->Index()).toInt(),
                        RowValue(source->DataSet, r, sourceColumn->Index()));
    // Both tables stay quiet until the function returns; the two scopes end in reverse order,
    // source first.
    TQuietData quietOwn(own);
    TQuietData quietSource(source);
    // A record being inserted takes its number before it is looked for.
    if (ds.State() == TDataSetState::Insert) {
        // ReadOnly is lifted only for this write and set back afterwards, also when SetValue
        // throws, since the throw is caught.
        const bool ro = number->ReadOnly;
        number->ReadOnly = false;
        try {
            number->SetValue(own->CurDetailNum);
        } catch (...) {
            // The number is written again when the record is posted.
        }
        number->ReadOnly = ro;
    }
    VisitEveryRow(ds, [&] {
        const auto it = byNumber.constFind(number->AsInteger());
        if (it != byNumber.constEnd())
            CopyInto(column, *it);
    });
    // Runs while both quiet scopes still hold, so these Locates fire no scroll handling.
    ReturnToCurrent(own);
    ReturnToCurrent(source);
}

// Every row gets the same value, for example a single-record source's current value copied down a
// repeated-record table.
void TCopyField::CopyToEveryRow(TSheetData* own, const QVariant& value) {
    TClientDataSet& ds = own->DataSet;
    TQuietData quiet(own);
    VisitEveryRow(ds, [&] { CopyInto(OwnColumn(), value); });
    ReturnToCurrent(own);
}

// Copies only into a table still marked empty. Source row i goes into own row i: existing rows are
// reused through bookmarks first, then new rows are appended.
void TCopyField::CopyRows(TSheetData* own, TSheetData* source, TField* sourceColumn) {
    if (!own->IsEmpty)
        return;
    TClientDataSet& ds = own->DataSet;
    TClientDataSet& src = source->DataSet;
    const bool withMasters = own->SeniorData && source->SeniorData;
    const bool ownFiltered = ds.Filtered(), sourceFiltered = src.Filtered();
    const bool scroll = ds.AfterScroll != nullptr;
    // Filters are lifted on both tables so the rows of all masters are seen; scroll events are
    // muted only in this case.
    if (withMasters) {
        // The rows of every master record are copied, each under its own master number.
        ds.SetFiltered(false);
        src.SetFiltered(false);
        own->SetScrollEvents(false);
    }
    const TField* sourceSenior = src.FindField(kSeniorDetailNum);
    TField* senior = ds.FindField(kSeniorDetailNum);
    // The source values are read before the own table moves, so scrolling the own table cannot
    // change what is copied.
    QList<std::pair<QVariant, QVariant>> rows;  // value, master number
    for (int r = 0; r < src.RecordCount(); ++r)
        rows.append({RowValue(src, r, sourceColumn->Index()),
                     sourceSenior ? RowValue(src, r, sourceSenior->Index()) : QVariant()});
    QList<TBookmark> existing;
    try {
        ds.CheckBrowseMode();
        for (int r = 0; r < ds.RecordCount(); ++r) {
            ds.SetRecNo(r + 1);
            existing << ds.GetBookmark();
        }
    } catch (...) {
        // A row that cannot be posted is not reused; new rows are appended for the copy.
    }
    // With 3 source rows and 1 existing row, row 0 goes to the bookmark and rows 1 and 2 are
    // appended.
    for (int i = 0; i < rows.size(); ++i) {
        try {
            if (i < existing.size())
                ds.GotoBookmark(existing[i]);
            else
                ds.Append();
            if (withMasters && senior) {
                const bool ro = senior->ReadOnly;
                senior->ReadOnly = false;
                senior->SetValue(rows[i].second);
                senior->ReadOnly = ro;
            }
            CopyInto(OwnColumn(), rows[i].first);
            ds.Post();
        } catch (const EAbort&) {
            ds.Cancel();
            if (i >= existing.size())
                break;  // the table takes no new rows
        } catch (...) {
            ds.Cancel();
        }
    }
    // Filters and scroll events go back to how they were, and no new record is left pending.
    if (withMasters) {
        own->NewRecordPending = false;
        ds.SetFiltered(ownFiltered);
        src.SetFiltered(sourceFiltered);
        if (scroll)
            own->SetScrollEvents(true);
    }
}

// Chooses one way to copy. A full calculation of a field whose senior is not a detail field copies
// rows. Two repeated-record tables copy by record number. A repeated-record own table gets the
// source's current value in every row. Otherwise the single column is written with change handling
// live.
void TCopyField::Calculate(bool currentOnly) {
    CalcDone = true;
    TSheetData* own = Data();
    TSheetData* source = SourceData();
    TField* column = OwnColumn();
    TField* sourceColumn =
        source && !SourceFieldName.isEmpty() ? source->DataSet.FindField(SourceFieldName) : nullptr;
    // A copy in progress moves rows and so starts new records, which calculate again.
    if (ReadOnly || Copying_ || !own || !column || !sourceColumn)
        return;
    // Copying_ stops the copy from starting again while it is still running; Wrote_ starts false
    // for this run.
    Copying_ = true;
    Wrote_ = false;
    const TCustomField* senior =
        SeniorInFieldID != 0 && Sheet ? Sheet->FieldByID(SeniorInFieldID) : nullptr;
    bool quiet = true;
    try {
        if (!currentOnly && senior && senior->InFieldTypeID != kFieldDetail) {
            CopyRows(own, source, sourceColumn);
        } else if (source->IsMultiRecord() && own->IsMultiRecord()) {
            CopyByRecordNumber(own, source, sourceColumn);
        } else if (own->IsMultiRecord()) {
            CopyToEveryRow(own, sourceColumn->Value());
        } else {
            quiet = false;
            CopyInto(column, sourceColumn->Value());
        }
    } catch (...) {
        // A copy that fails leaves the copied columns as they were; typed input is never
        // overwritten.
    }
    Copying_ = false;
    // The bulk copies ran without change handling; the dependants hear once.
    if (quiet && Wrote_ && HookOnChange && own->ChangeEventsEnabled) {
        UpdateDependents(false);
        RunAppendOperations();
    }
}

// ---- check field --------------------------------------------------------------------------------

QString TCheckField::GetText() const {
    // Shows the caption only when the column holds "1"; "0", null or any other text shows nothing.
    const TField* f = OwnColumn();
    return f && f->AsString() == u"1" ? Caption : QString();
}

// Fills an empty check column with "0", in the current row or, for a full calculation, in every
// row; a column that holds any text is not touched.
void TCheckField::Calculate(bool currentOnly) {
    CalcDone = true;
    TSheetData* d = Data();
    TField* column = OwnColumn();
    if (ReadOnly || !d || !column)
        return;
    TClientDataSet& ds = d->DataSet;
    // An empty repeated-record table gets no record from a check box.
    if (d->IsMultiRecord() && ds.IsEmpty() && ds.State() == TDataSetState::Browse)
        return;
    const auto zero = [column] {
        if (!column->IsNull() && !column->AsString().isEmpty())
            return;
        try {
            column->DataSet()->Edit();
            column->SetAsString(QStringLiteral("0"));
        } catch (...) {
            // An empty check column stays empty, which reads as unchecked.
        }
    };
    if (currentOnly) {
        zero();
        return;
    }
    VisitEveryRow(ds, zero);
}

// ---- picture field ------------------------------------------------------------------------------

void TImageField::Calculate(bool) {
    // The calculation counts as done before the editor opens.
    CalcDone = true;
    EditPicture();
}

void TImageField::DoubleClicked() {
    EditPicture();
}

void TImageField::EditPicture() {
    if (!Data() || !OwnColumn())
        return;
    // With no host or no view, nothing opens.
    if (TSheetView* view = Sheet && Sheet->SheetHost() ? Sheet->SheetHost()->View() : nullptr)
        view->EditPicture(*this);
}

// ---- registration -------------------------------------------------------------------------------

void RegisterRefFieldKinds() {
    RegisterFieldClass(QStringLiteral("TBrowseField"),
                       [] { return std::make_unique<TBrowseField>(); });
    RegisterFieldClass(QStringLiteral("TBrowseDetailField"),
                       [] { return std::make_unique<TBrowseDetailField>(); });
    RegisterFieldClass(QStringLiteral("TCopyField"), [] { return std::make_unique<TCopyField>(); });
    RegisterFieldClass(QStringLiteral("TCheckField"),
                       [] { return std::make_unique<TCheckField>(); });
    RegisterFieldClass(QStringLiteral("TImageField"),
                       [] { return std::make_unique<TImageField>(); });
}

// Registers every field family: calculated, dictionary, reference, file and required-document
// fields.
void RegisterFieldKinds() {
    RegisterCalcFieldKinds();
    RegisterDicFieldKind();
    RegisterRefFieldKinds();
    RegisterFileFieldKind();
    RegisterImpDocFieldKinds();
}
