/*
 * Keeps the rows one case has in a table in a client dataset and answers that dataset's record
 * events. Read opens the rows by case number, remembers the connection and attaches the handlers.
 * Open reads the rows again and restores the column settings, sort, filter and current record. In
 * multi-record tables each row carries a detail number: new rows take the next one, and the tables
 * in DetailDatas are filtered to the master's current number. Listener is told when rows are read,
 * entered, given defaults or deleted, and ApplyUpdates writes the pending edits.
 */
#include "sheets/sheet_data.h"
#include "sheets/kinds.h"

#include <QScopeGuard>

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"

TSheetData::TSheetData(QString phyName) : PhyName(std::move(phyName)) {}

TSheetData::~TSheetData() {
    // The handlers capture this, so they are cleared before the members are destroyed, and nothing
    // the dataset does while it is torn down reaches a half-destroyed object.
    DataSet.BeforeInsert = nullptr;
    DataSet.OnNewRecord = nullptr;
    DataSet.AfterScroll = nullptr;
    DataSet.BeforePost = nullptr;
    DataSet.OnPostError = nullptr;
    DataSet.BeforeDelete = nullptr;
    DataSet.AfterDelete = nullptr;
}

bool TSheetData::HasField(const QString& name) const {
    return DataSet.FindField(name) != nullptr;
}

void TSheetData::AttachEvents() {
    // Every handler is assigned again on each call, so calling this after each read leaves one
    // handler per event. AfterScroll is left to SetScrollEvents.
    DataSet.BeforeInsert = [this](TClientDataSet*) { OnBeforeInsert(); };
    DataSet.OnNewRecord = [this](TClientDataSet*) { OnNewRecord(); };
    DataSet.BeforePost = [this](TClientDataSet*) { OnBeforePost(); };
    // A failed post shows the message and aborts, so the record stays in edit instead of the error
    // spreading.
    DataSet.OnPostError = [](TClientDataSet*, const std::exception&, TDataAction& action) {
        ShowError(QStringLiteral("整型或实数类型数据的值超出了定义的长度！"));
        action = TDataAction::Abort;
    };
    DataSet.BeforeDelete = [this](TClientDataSet*) { OnBeforeDelete(); };
    DataSet.AfterDelete = [this](TClientDataSet*) { OnAfterDelete(); };
}

void TSheetData::Read(TDatabase& db, int recID) {
    Db_ = &db;
    RecID = recID;
    // SQLText keeps the query text that the rows were read with.
    SQLText = Sql::Tables::RowsWhere(CheckIdentifier(PhyName), Sql::CaseTables::RowsOfCase());
    DataSet.OpenTable(db, CheckIdentifier(PhyName), Sql::CaseTables::RowsOfCase(), {recID});
    IsEmpty = DataSet.IsEmpty();
    // An empty DetailFieldName marks a table without the detail-number column.
    DetailFieldName = HasField(kDetailNum) ? kDetailNum : QString();
    if (!DataSet.IsEmpty()) {
        DataSet.First();
        // The case number comes from the first row when it holds one; otherwise, and for an empty
        // table, the number passed in is kept.
        if (TField* f = DataSet.FindField(kRecID))
            RecID = f->IsNull() ? recID : f->AsInteger();
    }
    // A new record starts on the highest existing number, so the next insert takes the one after
    // it.
    MaxDetailNum = IsMultiRecord() ? HighestDetailNum() : 0;
    CurDetailNum = MaxDetailNum;
    AttachEvents();
    if (ReadOnly)
        SetReadOnly(true);
}

int TSheetData::HighestDetailNum() const {
    TField* f = DataSet.FindField(kDetailNum);
    if (!f)
        return 0;
    int high = 0;
    // Reads the stored rows rather than walking the dataset, and skips rows marked deleted and
    // null numbers. Rows numbered 1, 3 and a deleted 5 give 3; no column or no rows gives 0.
    for (const auto& row : DataSet.Store().Rows) {
        if (row->Status == TUpdateStatus::Deleted)
            continue;
        const QVariant v = row->Value(f->Index());
        if (v.isValid() && !v.isNull())
            high = std::max(high, v.toInt());
    }
    return high;
}

void TSheetData::Open() {
    // Without an earlier Read there is no connection, and nothing is reopened.
    if (!Db_)
        return;
    // The column settings survive the re-read.
    QHash<QString, TFieldSettings> noted;
    // The settings are keyed by upper-case name, so a column still matches when its case differs
    // after the re-read.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TField* f = DataSet.Field(i);
        noted.insert(f->FieldName().toUpper(), *f);
    }
    const bool scroll = ScrollEvents_;
    // Scroll handling is off during the re-read, so the moves made while reopening neither
    // refilter details nor reach the listener.
    SetScrollEvents(false);
    try {
        // The filter and its on/off state are saved before the reopen and put back afterwards.
        const QString filter = DataSet.Filter();
        const bool filtered = DataSet.Filtered();
        DataSet.OpenTable(*Db_, CheckIdentifier(PhyName), Sql::CaseTables::RowsOfCase(), {RecID});
        IsEmpty = DataSet.IsEmpty();
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            TField* f = DataSet.Field(i);
            const auto it = noted.constFind(f->FieldName().toUpper());
            if (it == noted.constEnd())
                continue;
            f->AssignSettings(*it);
        }
        // The controls showed the rows as they were read, before their formats came back.
        if (!noted.isEmpty())
            DataSet.SettingsChanged();
        if (Listener)
            Listener->DataRead(*this);
        if (IsMultiRecord()) {
            MaxDetailNum = HighestDetailNum();
            // Without a sort of its own, a multi-record table is ordered by detail number,
            // ascending.
            if (SortText.isEmpty())
                SortText = kDetailNum + QStringLiteral(" ASC");
            DataSet.SetSort(SortText);
        }
        if (!filter.isEmpty()) {
            DataSet.SetFilter(filter);
            DataSet.SetFiltered(filtered);
        }
        // A re-read shows the record that was current before it; only a record that is gone
        // gives way to the last one, and the detail tables follow that one.
        if (IsMultiRecord() && !DataSet.Locate(kDetailNum, CurDetailNum)) {
            DataSet.Last();
            CurDetailNum = CurrentRowNumber();
            FilterDetails();
        }
        AttachEvents();
        SetScrollEvents(scroll);
    } catch (const EDatabaseError&) {
        // A table that cannot be read again keeps the rows it had; the next save or re-read
        // reports the fault of the file.
    } catch (const EAbort&) {
    }
}

// Writes even a read-only column by lifting its flag for this one write. The guard restores the
// flag if SetValue throws. A missing column is ignored.
void TSheetData::SetColumn(const QString& column, const QVariant& value) {
    TField* f = DataSet.FindField(column);
    if (!f)
        return;
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    const auto restore = qScopeGuard([&] { f->ReadOnly = ro; });
    f->SetValue(value);
}

int TSheetData::CurrentRowNumber() const {
    const TField* num = DataSet.FindField(kDetailNum);
    // Gives 0 when the column is missing, the table is empty or the number is null.
    return !num || DataSet.IsEmpty() || num->IsNull() ? 0 : num->AsInteger();
}

void TSheetData::FilterDetails() {
    // Each detail table shows only the rows whose senior number equals CurDetailNum. With
    // CurDetailNum 2, only rows with senior number 2 are visible. Filtering is switched off while
    // the text changes.
    for (TSheetData* detail : DetailDatas) {
        detail->DataSet.SetFiltered(false);
        detail->DataSet.SetFilter(kSeniorDetailNum + QStringLiteral(" = ") +
                                  QString::number(CurDetailNum));
        detail->DataSet.SetFiltered(true);
    }
}

void TSheetData::SetScrollEvents(bool on) {
    ScrollEvents_ = on;
    DataSet.AfterScroll =
        on ? std::function<void(TClientDataSet*)>([this](TClientDataSet*) { OnAfterScroll(); })
           : nullptr;
}

void TSheetData::SetReadOnly(bool flag) {
    ReadOnly = flag;
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        DataSet.Field(i)->ReadOnly = flag;
}

// Checks the current record only and skips empty values. Strings are measured with GbkLength
// against the field size, and a size of 0 is never checked. Numbers fail above 1e39. Returns the
// display names of the failing fields in one message, or an empty string when all fit.
QString TSheetData::CheckValueLengths() const {
    QStringList names;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TField* f = DataSet.Field(i);
        const QVariant v = f->Value();
        if (!v.isValid() || v.isNull() || v.toString().isEmpty())
            continue;
        const TFieldType t = f->DataType();
        if ((t == ftString || t == ftWideString) && f->Size() > 0 &&
            GbkLength(v.toString()) > f->Size())
            names << f->DisplayName();
        else if ((t == ftInteger || t == ftSmallint || t == ftFloat || t == ftCurrency ||
                  t == ftBCD || t == ftLargeint) &&
                 v.toDouble() > 1e39)
            names << f->DisplayName();
    }
    if (names.isEmpty())
        return QString();
    QString text = QStringLiteral("字段 ");
    for (const QString& n : names)
        text += u' ' + n;
    return text + QStringLiteral("  的输入值的长度超出了定义的长度!");
}

void TSheetData::SetSort(const QString& sort) {
    SortText = sort;
    DataSet.SetSort(sort);
}

// Record event handlers are not attached here, so the copy answers no record events until
// AttachEvents is called. The position is taken over only when the source has a record number
// above 0.
void TSheetData::Assign(const TSheetData& source) {
    PhyName = source.PhyName;
    Owner = source.Owner;
    InSheetID = source.InSheetID;
    Listener = source.Listener;
    KeyFieldName = source.KeyFieldName;
    RecID = source.RecID;
    DetailFieldName = source.DetailFieldName;
    MaxDetailNum = source.MaxDetailNum;
    CurDetailNum = source.CurDetailNum;
    SQLText = source.SQLText;
    ReadOnly = source.ReadOnly;
    IsEmpty = source.IsEmpty;
    AllowInsert = source.AllowInsert;
    AllowDelete = source.AllowDelete;
    ChangeEventsEnabled = source.ChangeEventsEnabled;
    DisplayFieldValue = source.DisplayFieldValue;
    SortText = source.SortText;
    Db_ = source.Db_;
    DataSet.ShareRowsOf(source.DataSet);
    if (source.DataSet.RecNo() > 0)
        DataSet.SetRecNo(source.DataSet.RecNo());
}

// Does nothing before Read or while the dataset is closed.
void TSheetData::ApplyUpdates() {
    if (Db_ && DataSet.Active())
        DataSet.UpdateBatch(*Db_);
}

// ---- record events ------------------------------------------------------------------------------

void TSheetData::OnBeforeInsert() {
    // Abort cancels the insert when the table allows none. An empty master is first asked for a
    // record, so the new row has a master number to point to.
    if (!AllowInsert)
        Abort();
    if (SeniorData && SeniorData->DataSet.IsEmpty() && SeniorData->Listener)
        SeniorData->Listener->MasterRecordNeeded(*SeniorData);
}

// New rows get the case number. In a multi-record table, a MaxDetailNum of 3 gives the new row 4,
// which becomes current. NewRecordPending lets the next scroll apply the defaults once.
void TSheetData::OnNewRecord() {
    SetColumn(kRecID, RecID);
    if (IsMultiRecord()) {
        MaxDetailNum += 1;
        CurDetailNum = MaxDetailNum;
        SetColumn(kDetailNum, MaxDetailNum);
        SetColumn(kGroupSeniorID, 0);
        if (SeniorData)
            SetColumn(kSeniorDetailNum, SeniorData->CurDetailNum);
    }
    if (!DisplayFieldValue.isEmpty())
        SetColumn(kDisplayField, DisplayFieldValue);
    NewRecordPending = true;
}

void TSheetData::OnAfterScroll() {
    // Ignored while a delete is under way.
    if (!Listener || AfterScrollDetached_)
        return;
    // When browsing, the number comes from the current row. During an insert it is MaxDetailNum,
    // the number OnNewRecord gave the new row.
    if (IsMultiRecord() && !DataSet.IsEmpty() && DataSet.State() == TDataSetState::Browse) {
        if (TField* f = DataSet.FindField(kDetailNum); f && !f->IsNull())
            CurDetailNum = f->AsInteger();
    } else if (IsMultiRecord() && DataSet.State() == TDataSetState::Insert) {
        CurDetailNum = MaxDetailNum;
    }
    FilterDetails();
    const bool isNew = NewRecordPending;
    if (isNew)
        ApplyNewRecordDefaults();
    Listener->RecordEntered(*this, isNew);
}

void TSheetData::ApplyNewRecordDefaults() {
    NewRecordPending = false;
    if (Listener)
        Listener->NewRecordDefaults(*this);
}

void TSheetData::OnBeforePost() {
    // A value that is too long aborts the post with its message, so nothing is written.
    const QString text = CheckValueLengths();
    if (!text.isEmpty()) {
        ShowError(text);
        Abort();
    }
}

void TSheetData::OnBeforeDelete() {
    if (!AllowDelete)
        Abort();
    // The detail rows of the record being deleted go with it, and are written with it in the
    // next save: a save here would read the master table again in the middle of its delete.
    if (!DetailDatas.isEmpty()) {
        const TField* num = DataSet.FindField(kDetailNum);
        // The number of the row being deleted, or CurDetailNum when that row has none. The filter
        // briefly shows that row's details, and then CurDetailNum is restored.
        const int deleting = num && !num->IsNull() ? num->AsInteger() : CurDetailNum;
        const int current = CurDetailNum;
        CurDetailNum = deleting;
        FilterDetails();
        CurDetailNum = current;
        for (TSheetData* detail : DetailDatas) {
            detail->DataSet.CheckBrowseMode();
            const bool allow = detail->AllowDelete;
            // AllowDelete is forced on, so the detail's own BeforeDelete does not abort. Deleting
            // until the view is empty removes each visible detail row.
            detail->AllowDelete = true;
            const auto restore = qScopeGuard([&] { detail->AllowDelete = allow; });
            while (!detail->DataSet.IsEmpty())
                detail->DataSet.Delete();
        }
    }
    // Scroll handling is held back until AfterDelete, so the moves made by the delete do not
    // refilter details or reach the listener.
    AfterScrollDetached_ = true;
}

void TSheetData::OnAfterDelete() {
    AfterScrollDetached_ = false;
    if (IsMultiRecord()) {
        // MaxDetailNum never falls, so numbers are not reused: after deleting row 5 of 5, the next
        // new row is 6.
        MaxDetailNum = std::max(MaxDetailNum, HighestDetailNum());
        // The record now current is the one the details show.
        CurDetailNum = CurrentRowNumber();
        FilterDetails();
    }
    if (Listener)
        Listener->RecordDeleted(*this);
}
