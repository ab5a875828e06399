/*
 * The controller of one case's input sheets: it loads the business's sheets, their designs and the
 * report file's tables, links detail tables to their masters, and routes field calculations and
 * messages between sheets. Load needs its steps in order, sheets then designs then tables then
 * groups, because each later query is built from the sheet numbers and each table's listener is a
 * sheet. ModifiedCount follows the sheets' modified flags and enables the save-all command;
 * SaveSheets writes every modified sheet in one transaction. SetRecord switches case, keeping a
 * process-wide snapshot of the old rows that CopyLastData copies from.
 */
#include "sheets/sheet_ctrl.h"
#include "sheets/kinds.h"

#include <QDir>
#include <algorithm>
#include <utility>

#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/formats/format_settings.h"
#include "platform/ui/prompts.h"

// ---- commands -----------------------------------------------------------------------------------

void TInSheetCtrl::SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) {
    // With no view bound the command is dropped, its handler included, so a command set before the
    // view exists is lost.
    if (View_)
        View_->SetCommand(tag, visible, std::move(handler), enabled);
}

void TInSheetCtrl::EnableCommand(int tag, bool enabled) {
    if (View_)
        View_->EnableCommand(tag, enabled);
}

// ---- controller
// ------------------------------------------------------------------------------------

TInSheetCtrl::TInSheetCtrl(TDatabase& mainConn, TDatabase& recConn)
    : Main_(mainConn), Rec_(&recConn) {
    // Every kind's class is known before a sheet makes its fields.
    RegisterFieldKinds();
    // The engine fixes the process-wide date settings when it starts.
    static const bool settled = [] {
        // The static initialiser runs this once per process, on the first controller made; later
        // controllers skip it.
        ApplyEngineDateSettings();
        return true;
    }();
    (void)settled;
    // Rec_ and RecItem are read when the handler runs, so it deletes from the case and connection
    // current then, including after Reconnect; each document's pages go before the document.
    OnDeleteDocuments = [this](const QList<int>& nums) {
        for (int n : nums) {
            Rec_->Execute(Sql::GroupRecords::DeleteDocumentPages(), {RecItem.RecID, n});
            Rec_->Execute(Sql::GroupRecords::DeleteDocument(), {RecItem.RecID, n});
        }
    };
}

// The flag is kept so that Reconnect can hold writes on the new connection too.
void TInSheetCtrl::HoldWrites(bool on) {
    HoldWrites_ = on;
    Rec_->HoldWrites(on);
}

void TInSheetCtrl::DiscardUnsaved() {
    Rec_->RollbackHeld();
}

void TInSheetCtrl::Reconnect(TDatabase& recConn) {
    Rec_ = &recConn;
    // Only the controller that asked for holding carries it over; one that only reads leaves
    // the connection as its owner set it.
    if (HoldWrites_)
        Rec_->HoldWrites(true);
    // Every table reads from and writes to the new file from now on; the group records are then
    // read again from it.
    for (const auto& d : Datas)
        d->SetConnection(&recConn);
    // The attachment folder moved with the report file.
    for (const auto& s : Sheets)
        s->SetReportFile(recConn.FileName());
    LoadGroupRecords();
}

TInSheetCtrl::~TInSheetCtrl() {
    // The rows of the closing case are kept in the process-wide snapshot, so the next controller
    // can copy from them.
    SnapshotDatas();
    // The fields' controls go before the view that bound them.
    Sheets.clear();
    Datas.clear();
    View_.reset();
}

std::vector<std::unique_ptr<TSheetData>>& TInSheetCtrl::LastCaseDatas() {
    // A function-local static: one list for the whole process, shared by every controller and
    // replaced only by a non-empty snapshot.
    static std::vector<std::unique_ptr<TSheetData>> snapshots;
    return snapshots;
}

void TInSheetCtrl::SnapshotDatas() {
    std::vector<std::unique_ptr<TSheetData>> snaps;
    for (const auto& d : Datas) {
        if (!d->DataSet.Active())
            continue;
        // A record still being edited belongs to the rows the snapshot keeps.
        try {
            d->DataSet.CheckBrowseMode();
        } catch (...) {
            // When posting the edit fails, the edit is cancelled so that the snapshot is still
            // taken.
            d->DataSet.Cancel();
        }
        auto s = std::make_unique<TSheetData>(d->PhyName);
        s->Assign(*d);
        // The snapshot outlives this controller and its sheets, so it must not call back into any
        // of them.
        s->Listener = nullptr;
        snaps.push_back(std::move(s));
    }
    // A controller with no open table leaves the previous snapshot in place.
    if (!snaps.empty())
        LastCaseDatas() = std::move(snaps);
}

int TInSheetCtrl::IndexOfSheet(const TCustomSheet* sheet) const {
    for (int i = 0; i < SheetCount(); ++i)
        if (Sheets[i].get() == sheet)
            return i;
    return -1;
}

int TInSheetCtrl::IndexOfData(const QString& phyName) const {
    for (int i = 0; i < DataCount(); ++i)
        if (Datas[i]->PhyName == phyName)
            return i;
    return -1;
}

// Names from the link and field queries may differ in case from the configured table names.
int TInSheetCtrl::IndexOfDataUpper(const QString& phyName) const {
    for (int i = 0; i < DataCount(); ++i)
        if (Datas[i]->PhyName.compare(phyName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TInSheetCtrl::IndexOfSheetID(int id) const {
    for (int i = 0; i < SheetCount(); ++i)
        if (Sheets[i]->InSheetID == id)
            return i;
    return -1;
}

// The new sheet takes the current case number, this controller as host and its storage folder from
// the report file; Sheets owns it.
TInSheet* TInSheetCtrl::AddSheet(const QString& name) {
    auto s = std::make_unique<TInSheet>();
    s->InSheetName = name;
    s->RecID = RecItem.RecID;
    s->Host = this;
    s->SetReportFile(Rec_->FileName());
    Sheets.push_back(std::move(s));
    return Sheets.back().get();
}

TSheetData* TInSheetCtrl::AddData(const QString& phyName) {
    Datas.push_back(std::make_unique<TSheetData>(phyName));
    return Datas.back().get();
}

QString TInSheetCtrl::SheetIDList() const {
    QStringList ids;
    for (const auto& s : Sheets)
        ids << QString::number(s->InSheetID);
    return ids.join(u',');
}

int TInSheetCtrl::LoadSheets() {
    // In mode 1 the sheets of business 0 are read, in the other modes those of the case's owner
    // business.
    const int biz = Mode == 1 ? 0 : RecItem.OwnerBizID;
    const TRecordSet rs = Main_.Query(Sql::Sheets::SheetsOfBusiness(), {biz});
    // Example: Rights 6 (binary 110) gives (6 >> 1) & 1 = 1, so filling in is allowed; Rights 5
    // (binary 101) gives 0.
    const bool mayFill = ((RecItem.Rights >> 1) & 1) == 1;  // bit 2 allows filling in
    for (int r = 0; r < rs.RowCount(); ++r) {
        TInSheet* s = AddSheet(rs.Value(r, "InSheetName").toString());
        s->InSheetID = rs.Value(r, "InSheetID").toInt();
        s->InSheetTypeID = rs.Value(r, "InSheetTypeID").toInt();
        const bool viewOnly = rs.Value(r, "InSecurityID").toInt() == 1;
        // In mode 2 only the sheet's own security makes it read-only; otherwise lacking the right
        // to fill in does so too, e.g. Rights 5 makes every sheet read-only.
        s->ReadOnly = Mode == 2 ? viewOnly : (!mayFill || viewOnly);
        s->IsSysSheet = rs.Value(r, "IsSysSheet").toInt() == 1;
        s->MutexID = rs.Value(r, "MutexID").toInt();
        // Unlike SheetIDList this string has a leading comma: sheets 3 and 7 give ",3,7".
        SheetIDs += u',' + QString::number(s->InSheetID);
    }
    return SheetCount();
}

void TInSheetCtrl::LoadDesigns() {
    // The sheet numbers come from the configuration and are whole numbers.
    const TRecordSet rs = Main_.Query(Sql::Sheets::DesignsOfSheets(SheetIDList()));
    // A negative index means the design rows have no NewSaveFlag column.
    const int flagColumn = rs.FieldIndex(QStringLiteral("NewSaveFlag"));
    int row = 0;
    for (const auto& s : Sheets) {
        for (int r = 0; r < rs.RowCount(); ++r) {
            if (rs.Value(r, "InSheetID").toInt() == s->InSheetID) {
                row = r;
                break;
            }
        }
        // With no design rows at all, every sheet keeps its null colours, empty content and false
        // NewSaveFlag.
        if (rs.RowCount() == 0)
            continue;
        // A sheet without a design row takes the row met before it, as the query cursor did.
        const auto color = [&](const char* c) { return rs.Value(row, QString::fromLatin1(c)); };
        s->FormColor = color("FormColor");
        s->FieldBackColor = color("FieldBackColor");
        s->FieldForeColor = color("FieldForeColor");
        s->Content = rs.Value(row, "Content").toByteArray();
        // Without the column the flag is false; the script is read only for sheets with the flag
        // set.
        s->NewSaveFlag = flagColumn >= 0 && rs.Value(row, flagColumn).toInt() != 0;
        if (s->NewSaveFlag)
            s->Script = rs.Value(row, "Script").toByteArray();
    }
}

int TInSheetCtrl::LoadData() {
    const QString ids = SheetIDList();
    // No tables configured: Load reports kLoadNoTable.
    const TRecordSet rs = Main_.Query(Sql::Sheets::TablesOfSheets(ids));
    if (rs.RowCount() == 0)
        return 0;
    const QHash<QString, QString> sorts = SortOrdersOfSheets(Main_, ids);
    int read = 0;
    for (int r = 0; r < rs.RowCount(); ++r) {
        const QString phy = rs.Value(r, "InSheetPhyName").toString();
        // A table named by several rows is read once, for the first sheet that names it.
        if (phy.isEmpty() || IndexOfData(phy) >= 0)
            continue;
        auto data = std::make_unique<TSheetData>(phy);
        data->Owner = rs.Value(r, "InSheetOwner").toString();
        // A ReadFlag of 0 marks the table read-only; such tables get no listener, so their changes
        // reach no sheet.
        data->ReadOnly = rs.Value(r, "ReadFlag").toInt() == 0;
        data->InSheetID = rs.Value(r, "InSheetID").toInt();
        try {
            data->Read(*Rec_, RecItem.RecID);
        } catch (const EDatabaseError&) {
            // A skipped table is neither kept nor counted, so a file with none of the tables
            // returns 0.
            continue;  // a table missing from the report file is left out
        }
        if (!data->ReadOnly) {
            const int s = IndexOfSheetID(data->InSheetID);
            // The listener is the sheet with the table's sheet number, or null when no loaded
            // sheet has it.
            data->Listener = s >= 0 ? Sheets[s].get() : nullptr;
        }
        // Sort orders are keyed by upper-case name; a multi-record table without one is sorted by
        // detail number ascending.
        const auto sort = sorts.constFind(phy.toUpper());
        if (sort != sorts.constEnd())
            data->SetSort(*sort);
        else if (data->IsMultiRecord())
            data->SetSort(kDetailNum + QStringLiteral(" ASC"));
        // Multi-record tables start on their last row.
        if (data->IsMultiRecord() && !data->DataSet.IsEmpty())
            data->DataSet.Last();
        Datas.push_back(std::move(data));
        ++read;
    }
    // Detail tables follow their multi-record masters.
    const TRecordSet links = Main_.Query(Sql::Sheets::DetailLinksOfSheets(ids));
    for (int r = 0; r < links.RowCount(); ++r) {
        const int detail = IndexOfDataUpper(links.Value(r, "PhySheetName").toString());
        QString masterName = links.Value(r, "SeniorPhySheetName").toString();
        if (masterName.isEmpty())
            masterName = links.Value(r, "MainPhySheetName").toString();
        const int master = IndexOfDataUpper(masterName);
        // A link is dropped when either table was not read, when it links a table to itself, or
        // when the master holds a single record.
        if (detail < 0 || master < 0 || detail == master || !Datas[master]->IsMultiRecord())
            continue;
        Datas[detail]->SeniorData = Datas[master].get();
        // The check keeps a link listed twice from adding the detail twice.
        if (!Datas[master]->DetailDatas.contains(Datas[detail].get()))
            Datas[master]->DetailDatas.append(Datas[detail].get());
    }
    // Details show the rows of their master's current record.
    for (const auto& d : Datas)
        d->FilterDetails();
    // HasData comes from the main table's emptiness after the details are filtered.
    for (const auto& s : Sheets)
        if (TSheetData* m = s->MainData())
            s->NoteHasData(!m->IsEmpty);
    return read;
}

// Each failure stops later steps; on a missing main data the groups are still read but the
// save-all command is not bound.
int TInSheetCtrl::Load() {
    if (LoadSheets() == 0)
        return kLoadNoSheet;
    LoadDesigns();
    if (LoadData() == 0)
        return kLoadNoTable;
    for (const auto& s : Sheets) {
        if (!s->MainData()) {
            LoadGroups();
            return kLoadNoMainData;
        }
    }
    LoadGroups();
    BindSaveAllCommand();
    return kLoadOk;
}

void TInSheetCtrl::SetCurrentSheet(int index) {
    // The sheet shown already stays as it is: showing it again writes nothing.
    if (index == CurrentSheet)
        return;
    // An index out of range only deactivates the current sheet, e.g. -1 leaves none shown.
    if (CurrentSheet >= 0 && CurrentSheet < SheetCount())
        Sheets[CurrentSheet]->SetActive(false);
    CurrentSheet = index;
    if (index >= 0 && index < SheetCount())
        Sheets[index]->SetActive(true);
}

void TInSheetCtrl::BindSaveAllCommand() {
    // The command checks all sheets before saving and starts enabled only when some sheet is
    // modified.
    SetCommand(
        kCmdSaveAll, true, [this] { SaveAll(true); }, ModifiedCount > 0);
}

void TInSheetCtrl::SetModifiedCount(int n) {
    // Clamped so that an unmodified report at count 0 keeps it at 0, not -1.
    ModifiedCount = std::max(0, n);
    EnableCommand(kCmdSaveAll, ModifiedCount > 0);
}

void TInSheetCtrl::SelectPhrase(TCustomField& field) {
    if (OnSelectPhrase)
        OnSelectPhrase(&field);
}

void TInSheetCtrl::SheetModifiedChanged(TCustomSheet&, bool modified) {
    // One is added for each sheet turning modified and one taken away for each turning back.
    SetModifiedCount(ModifiedCount + (modified ? 1 : -1));
}

QString TInSheetCtrl::WorkingFolder() const {
    // Made on first use; when it cannot be made, an empty path is returned and the next call tries
    // again.
    if (!Working_) {
        // Each window has its own: the names of two report files' cases may be the same.
        Working_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/filora-sheet-files-XXXXXX"));
        if (!Working_->isValid()) {
            Working_.reset();
            return QString();
        }
    }
    return Working_->path();
}

TSheetData* TInSheetCtrl::DataAt(int index) const {
    return index >= 0 && index < DataCount() ? Datas[index].get() : nullptr;
}

TCustomField* TInSheetCtrl::FieldOfSheet(int sheetID, int fieldID) const {
    const int s = IndexOfSheetID(sheetID);
    return s < 0 ? nullptr : Sheets[s]->FieldByID(fieldID);
}

TCustomField* TInSheetCtrl::FieldElsewhere(int fieldID, const TFieldOwner* except) const {
    for (const auto& sheet : Sheets) {
        // The cast matters: the sheet's TFieldOwner part may sit at another address than the
        // TInSheet, so comparing it with except compares the same object.
        if (static_cast<const TFieldOwner*>(sheet.get()) == except)
            continue;
        if (TCustomField* f = sheet->FieldByID(fieldID))
            return f;
    }
    return nullptr;
}

TField* TInSheetCtrl::ColumnOfField(int fieldID) const {
    // Fields of any sheet come first, searched in sheet order.
    if (const TCustomField* f = FieldElsewhere(fieldID, nullptr))
        return f->OwnColumn();
    // A sheet not shown has no fields yet; its table has the column all the same.
    const TRecordSet rows = Main_.Query(Sql::Sheets::FieldColumn(), {fieldID});
    // Null when the field belongs to no sheet of this controller or its table was not read or is
    // not open.
    if (rows.RowCount() == 0 ||
        IndexOfSheetID(rows.Value(0, QStringLiteral("InSheetID")).toInt()) < 0)
        return nullptr;
    const int data = IndexOfDataUpper(rows.Value(0, QStringLiteral("InSheetPhyName")).toString());
    if (data < 0 || !Datas[data]->DataSet.Active())
        return nullptr;
    return Datas[data]->DataSet.FindField(rows.Value(0, QStringLiteral("InFieldName")).toString());
}

TInSheet* TInSheetCtrl::SheetOfData(const TSheetData* data) const {
    for (const auto& sheet : Sheets)
        if (data && data->Listener == sheet.get())
            return sheet.get();
    return nullptr;
}

// The field a target names, looked for in the current sheet first.
TCustomField* TInSheetCtrl::TargetField(const TFieldTarget& t) const {
    // When two sheets share a number the current one wins; otherwise the result is the first with
    // that number.
    TInSheet* sheet = nullptr;
    if (CurrentSheet >= 0 && CurrentSheet < SheetCount() &&
        Sheets[CurrentSheet]->InSheetID == t.SheetID)
        sheet = Sheets[CurrentSheet].get();
    else if (const int i = IndexOfSheetID(t.SheetID); i >= 0)
        sheet = Sheets[i].get();
    return sheet ? sheet->FieldByID(t.FieldID) : nullptr;
}

void TInSheetCtrl::UpdateFields(bool currentOnly, const QString& targets) {
    for (const TFieldTarget& t : ParseTargets(targets)) {
        TCustomField* f = TargetField(t);
        if (!f)
            continue;
        // Only the current record is calculated when asked for, or when the field has no senior
        // field (number below 1).
        const bool current = currentOnly || f->SeniorInFieldID < 1;
        // During a row run, fields of other tables are queued once each; a field asked for
        // current-only and then for all rows stays queued for all rows, since the flags are
        // combined with and.
        if (RowRun_ && f->Data() != RowRun_) {
            const auto it = std::find_if(RunUpdates_.begin(), RunUpdates_.end(),
                                         [f](const auto& u) { return u.first == f; });
            if (it == RunUpdates_.end())
                RunUpdates_.emplace_back(f, current);
            else
                it->second = it->second && current;
            continue;
        }
        f->Calculate(current);
        NoteInputChanged(f);
    }
}

void TInSheetCtrl::BeginRowRun(const TSheetData* rows) {
    // Runs do not nest: a second begin drops what the first had queued.
    RowRun_ = rows;
    RunUpdates_.clear();
}

void TInSheetCtrl::EndRowRun() {
    RowRun_ = nullptr;
    // Computing one may ask for others; they are computed at once now.
    const auto updates = std::exchange(RunUpdates_, {});
    for (const auto& [f, current] : updates) {
        f->Calculate(current);
        NoteInputChanged(f);
    }
}

void TInSheetCtrl::SendFieldMessage(const QString& name, const QString& targets,
                                    const QVariant& value) {
    for (const TFieldTarget& t : ParseTargets(targets)) {
        if (TCustomField* f = TargetField(t)) {
            // Each target that resolves gets the message, then is marked for calculation if its
            // sheet is not shown.
            f->HandleMessage(name, value);
            NoteInputChanged(f);
        }
    }
}

void TInSheetCtrl::NoteInputChanged(TCustomField* field) {
    // A sheet not shown hears no change events: what depends on the new value is calculated
    // when the sheet is shown or written.
    if (TCustomSheet* sheet = SheetOf(*field); sheet && !sheet->Active)
        sheet->CalculationPending = true;
}

namespace {

// A line of a combined warning: enclosed in double quotes when it holds a blank, a control
// character or a double quote.
QString WarningLine(const QString& text) {
    // Example: Age stays as it is; Name is "x" becomes "Name is ""x""" with the inner quotes
    // doubled and the whole enclosed.
    bool quote = false;
    for (const QChar c : text)
        quote = quote || c == u' ' || c == u'"' || c.category() == QChar::Other_Control;
    if (!quote)
        return text;
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

bool TInSheetCtrl::SaveSheets(TCheck check, bool quiet) {
    // TCheck::All checks every sheet, TCheck::Modified only modified ones; a failed check shows
    // all reasons joined by carriage returns and saves nothing.
    if (check != TCheck::None) {
        QStringList texts;
        for (const auto& s : Sheets) {
            if (check == TCheck::Modified && !s->Modified)
                continue;
            const QString t = s->CheckRequired();
            if (!t.isEmpty())
                texts << WarningLine(t);
        }
        if (!texts.isEmpty()) {
            ShowWarning(texts.join(u'\r'));
            return false;
        }
    }
    // The sheets of the case are saved together: one that is refused saves none of them, and
    // every pending row stays for the next try.
    bool ok = true;
    QStringList infos;
    {
        TTransaction tx(RecConn());
        // Every modified sheet is tried even after one refuses, so every reason is gathered for
        // the warning.
        for (const auto& s : Sheets) {
            if (!s->Modified)
                continue;
            // A quiet write uses Apply, which leaves each sheet modified; a full one uses Save.
            const TSaveResult saved = quiet ? s->Apply() : s->Save();
            if (!saved.Text.isEmpty())
                infos << WarningLine(saved.Text);
            ok = ok && saved.Ok();
        }
        if (ok)
            tx.Commit();
        // Held writes reach the file only on a full save that succeeded.
        if (ok && !quiet)
            RecConn().CommitHeld();
    }
    // A note from a sheet that saved also makes the result false, after the commit has run.
    if (!infos.isEmpty()) {
        ShowWarning(infos.join(u'\r'));
        return false;
    }
    return ok;
}

bool TInSheetCtrl::SaveAll(bool check) {
    bool allow = true;
    // The handler may set allow to false and stop the save; the modified count is reset only when
    // the save succeeds.
    if (OnBeforeSaveAll)
        OnBeforeSaveAll(this, allow);
    if (!allow)
        return false;
    const bool ok = SaveSheets(check ? TCheck::All : TCheck::None, false);
    if (ok)
        SetModifiedCount(0);
    return ok;
}

bool TInSheetCtrl::SaveModified() {
    return SaveSheets(TCheck::Modified, false);
}

bool TInSheetCtrl::ApplyAll() {
    return SaveSheets(TCheck::None, true);
}

void TInSheetCtrl::SaveImpDocSheets() {
    // Each sheet holding a field of a document kind is saved whether or not it is modified,
    // outside any transaction of this controller, and each note is shown on its own.
    for (const auto& s : Sheets) {
        const bool holds = std::any_of(s->Fields.begin(), s->Fields.end(), [](const auto& f) {
            return IsImpDocKind(f->InFieldTypeID);
        });
        if (holds) {
            const TSaveResult saved = s->Save();
            if (!saved.Text.isEmpty())
                ShowWarning(saved.Text);
        }
    }
}

void TInSheetCtrl::ReopenAll() {
    for (const auto& d : Datas)
        d->Open();
    LoadGroupRecords();
}

// A table shared by several such fields is opened once for each of them.
void TInSheetCtrl::ReopenImpDocDatas() {
    for (const auto& s : Sheets)
        for (const auto& f : s->Fields)
            if (IsImpDocKind(f->InFieldTypeID) && f->Data())
                f->Data()->Open();
}

void TInSheetCtrl::ReloadData() {
    for (const auto& d : Datas) {
        // Scroll events stay off until the caller turns them on for the shown sheets.
        d->SetScrollEvents(false);
        // The sort is taken before the read and set again after it; a multi-record table without
        // one gets detail number ascending.
        const QString sort = d->SortText;
        try {
            d->Read(*Rec_, RecItem.RecID);
            if (d->IsMultiRecord())
                d->SetSort(sort.isEmpty() ? kDetailNum + QStringLiteral(" ASC") : sort);
        } catch (const EDatabaseError&) {
            // A table missing from this case's file keeps no rows; the sheet shows it empty.
        }
    }
    // Details are filtered only after every table is read, so each master is on its current
    // record.
    for (const auto& d : Datas)
        d->FilterDetails();
}

bool TInSheetCtrl::SetRecord(const TCaseRecord& rec) {
    // With no sheets only the record is switched, and nothing is asked or saved.
    if (Sheets.empty()) {
        RecItem = rec;
        return true;
    }
    // A failed save keeps the case it was for: what was typed there is not dropped.
    if (ModifiedCount > 0) {
        const bool save =
            Prompts().Ask(TPromptKind::Warning, QStringLiteral("是否保存当前案卷数据？"),
                          TPromptButtons::YesNo) == TPromptAnswer::Yes;
        // A refused save returns false before RecItem changes, so the controller stays on the old
        // case.
        if (save && !SaveAll(true))
            return false;
        // Not saved: the file keeps what was saved last.
        if (!save)
            Rec_->RollbackHeld();
    }
    // After a save or a rollback, whatever is still held is committed before the switch.
    Rec_->CommitHeld();
    RecItem = rec;
    // Snapshots keep the previous case's rows for copying, with the column settings of now.
    SnapshotDatas();
    try {
        ReloadData();
        for (const auto& d : Datas) {
            // Disabling nests, so enabling is repeated until the table shows changes again.
            while (d->DataSet.ControlsDisabled())
                d->DataSet.EnableControls();
            d->SetScrollEvents(false);
        }
        for (const auto& s : Sheets) {
            s->RecID = rec.RecID;
            // Only the shown sheet is calculated again now.
            if (s->Active) {
                s->ResetCalculated();
                s->CalculateAll();
            }
            // The flag is set directly, so SheetModifiedChanged is not called; the count is reset
            // just after.
            s->Modified = false;
        }
        SetModifiedCount(0);
        for (const auto& d : Datas) {
            if (d->ReadOnly)
                continue;
            // The snapshot was just taken from these tables, so each column keeps the settings it
            // had before the reload.
            for (const auto& snap : LastCaseDatas()) {
                if (snap->PhyName != d->PhyName)
                    continue;
                for (int i = 0; i < d->DataSet.FieldCount(); ++i) {
                    TField* f = d->DataSet.Field(i);
                    if (TField* o = snap->DataSet.FindField(f->FieldName())) {
                        f->ReadOnly = o->ReadOnly;
                        f->EditMask = o->EditMask;
                        f->OnChange = o->OnChange;
                        f->DisplayFormat = o->DisplayFormat;
                    }
                }
            }
        }
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    }
    // Scroll events are on only for the tables of shown sheets.
    for (const auto& d : Datas)
        if (const TInSheet* sheet = SheetOfData(d.get()))
            d->SetScrollEvents(sheet->Active);
        else
            d->SetScrollEvents(false);
    LoadGroupRecords();
    // True even when an error was shown while reloading: the case has switched.
    return true;
}

void TInSheetCtrl::CopyLastData(int sheetIndex) {
    auto& last = LastCaseDatas();
    // Nothing is copied without a snapshot or tables, or when the snapshot's first table is of the
    // same case as this one.
    if (last.empty() || Datas.empty() || last.front()->RecID == Datas.front()->RecID)
        return;
    for (int si = 0; si < SheetCount(); ++si) {
        // A negative index copies into every sheet.
        if (sheetIndex >= 0 && si != sheetIndex)
            continue;
        TInSheet* sheet = Sheets[si].get();
        // Change hooks are off while copying and are set back to whether the sheet is shown.
        sheet->SetHookOnChange(false);
        QList<QString> neverCopied;
        // Names of fields of the two no-copy kinds are kept upper-case, to match columns without
        // regard to case.
        for (const auto& f : sheet->Fields)
            if (f->InFieldTypeID == kFieldNotCopied1 || f->InFieldTypeID == kFieldNotCopied2)
                neverCopied << f->FieldName.toUpper();
        for (TSheetData* d : sheet->Datas()) {
            if (d->ReadOnly)
                continue;
            TSheetData* snap = nullptr;
            // When several snapshots share the name, the last one is used.
            for (const auto& s : last)
                if (s->PhyName == d->PhyName)
                    snap = s.get();
            if (!snap)
                continue;
            const auto copyRow = [&](int firstColumn) {
                for (int c = firstColumn; c < d->DataSet.FieldCount(); ++c) {
                    TField* f = d->DataSet.Field(c);
                    TField* src = snap->DataSet.FindField(f->FieldName());
                    // Missing, read-only and no-copy columns keep the new case's values.
                    if (!src || f->ReadOnly || neverCopied.contains(f->FieldName().toUpper()))
                        continue;
                    f->SetValue(src->Value());
                }
            };
            // A sheet of a multi-record kind, or a single-record table, has its current row
            // overwritten from column 7 on; otherwise every snapshot row is appended, from column
            // 2 on, but only into an empty table.
            const bool single = IsMultiRecordKind(sheet->InSheetTypeID) || !d->IsMultiRecord();
            try {
                if (single) {
                    if (snap->DataSet.IsEmpty())
                        continue;
                    d->DataSet.Edit();
                    copyRow(7);
                    d->DataSet.Post();
                    sheet->SetModified(true);
                } else if (!snap->DataSet.IsEmpty() && d->DataSet.IsEmpty()) {
                    for (snap->DataSet.First(); !snap->DataSet.Eof(); snap->DataSet.Next()) {
                        d->DataSet.Append();
                        copyRow(2);
                        d->DataSet.Post();
                        // Stops at the last record as well as at the end.
                        if (snap->DataSet.RecNo() == snap->DataSet.RecordCount())
                            break;
                    }
                    sheet->SetModified(true);
                }
            } catch (const EAbort&) {
                // A copy refused by a row's checks leaves that row as the new case had it.
            } catch (const EDatabaseError& e) {
                ShowError(e.Message());
            }
        }
        sheet->SetHookOnChange(sheet->Active);
        // Computed fields are calculated again, for the current record only when they have no
        // senior field.
        for (const auto& f : sheet->Fields)
            if (f->Computed())
                f->Calculate(f->SeniorInFieldID < 1);
        // The main table counts as filled after a copy, even when nothing was copied into it.
        if (TSheetData* main = sheet->MainData())
            main->IsEmpty = false;
    }
}
