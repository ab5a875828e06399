/*
 * Implements sheets: creating fields from configuration rows, calculating them in dependency
 * order, reacting to what their tables report, checking required inputs, and writing their rows to
 * the report file. The host owns the tables; a sheet's tables are those whose Listener is the
 * sheet. SetActive builds controls and fields on first show, calculates, binds the save command
 * and may write pending input through Apply. Save and Apply both go through WriteRows in one
 * transaction. Save also brings the required documents in line, and AfterWrite, called through the
 * database's OnWritten callback, opens the tables again and clears Modified after a full save.
 */
#include "sheets/sheet.h"
#include "sheets/kinds.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"
#include "sheets/impdoc_fields.h"

TCustomSheet::~TCustomSheet() = default;

// ---- fields
// ----------------------------------------------------------------------------------------

TCustomField* TCustomSheet::AddField(const QString& className, const QString& fieldName) {
    // An unknown class name falls back to a plain TCustomField, so every configuration row still
    // gives a field.
    std::unique_ptr<TCustomField> f = CreateFieldByClassName(className);
    if (!f)
        f = std::make_unique<TCustomField>();
    f->Sheet = this;
    f->FieldName = fieldName;
    Fields.push_back(std::move(f));
    return Fields.back().get();
}

void TInSheet::CreateFields() {
    if (!Host)
        return;
    const TRecordSet rows =
        Host->ConfigConnection().Query(Sql::Sheets::FieldsOfSheet(), {InSheetID});
    const auto text = [&](int r, const char* c) {
        return rows.Value(r, QString::fromLatin1(c)).toString();
    };
    const auto num = [&](int r, const char* c) {
        return rows.Value(r, QString::fromLatin1(c)).toInt();
    };
    for (int r = 0; r < rows.RowCount(); ++r) {
        const QString cls =
            FieldClassNameOfKind(num(r, "InFieldTypeID"), num(r, "DataTypeID"), Host->FieldMode());
        TCustomField* f = AddField(cls, text(r, "InFieldName"));
        f->InSheetPhyName = text(r, "InSheetPhyName");
        f->SourcePhyName = text(r, "SourcePhyName");
        f->SourceSheetID = num(r, "SourceSheetID");
        f->SourceFieldName = text(r, "SourceFieldName");
        f->SourceFieldTypeID = num(r, "SourceFieldTypeID");
        f->SetDataIndex(Host->IndexOfTable(f->InSheetPhyName));
        f->InFieldID = num(r, "InFieldID");
        f->InFieldTypeID = num(r, "InFieldTypeID");
        f->DataTypeID = num(r, "DataTypeID");
        f->SetCaption(text(r, "InFieldDescription"));
        f->InFieldProperty = num(r, "InFieldProperty");
        const int security = num(r, "InSecurityID");
        // Security 0 hides the field and only 2 makes it editable; on a read-only sheet every
        // field is read-only. With security 1, for example, the field is visible but read-only.
        f->Visible = security != 0;
        f->SetReadOnly(ReadOnly ? true : security != 2);
        f->SetIntInfo(num(r, "InFieldTypeIntInfo"));
        f->SetCharInfo(text(r, "InFieldTypeCharInfo"));
        f->UpdateField = text(r, "UpdateField");
        f->SetDefault(rows.Value(r, QStringLiteral("InFieldDefault")));
        f->ListTypeContent = text(r, "ListTypeContent");
        f->IfNull = num(r, "IfNULL") == 1;
        f->CoreUnique = num(r, "CoreUnique") == 1;
        f->CheckField = num(r, "CheckField") == 1;
        f->RelUpdateField = num(r, "RelUpdateField") == 1;
        f->FieldWrite = num(r, "FieldWrite") == 1;
        f->FieldReWrite = num(r, "FieldReWrite") == 1;
        f->SeniorInFieldID = num(r, "SeniorInFieldID");
        f->AppendOperationInfo = text(r, "AppendOperationInfo");
        // Plain fields start as calculated; computed fields wait for the first CalculateAll.
        f->CalcDone = !f->Computed();
    }
    // A default written into an empty table made its first record: post it.
    for (TSheetData* d : Datas()) {
        if (d->DataSet.State() != TDataSetState::Browse) {
            try {
                d->DataSet.Post();
            } catch (...) {
                // The default row stays in insert state and is posted, with its checks, by the
                // first save.
            }
        }
    }
}

int TCustomSheet::IndexOfFieldID(int id) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields[i]->InFieldID == id)
            return i;
    return -1;
}

// The name is matched without regard to case; the first match wins.
int TCustomSheet::IndexOfFieldName(const QString& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields[i]->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TCustomField* TCustomSheet::FieldByID(int id) const {
    const int i = IndexOfFieldID(id);
    return i < 0 ? nullptr : Fields[i].get();
}

// seniorID 0 matches a field under any senior; the first field in creation order wins.
TCustomField* TCustomSheet::FindFieldByCharInfo(const QString& text, int seniorID) const {
    for (const auto& f : Fields)
        if (f->CharInfo == text && (seniorID == 0 || f->SeniorInFieldID == seniorID))
            return f.get();
    return nullptr;
}

TCustomField* TCustomSheet::FieldOfColumn(const TSheetData* data, const QString& column) const {
    for (const auto& f : Fields)
        if (f->Data() == data && f->FieldName.compare(column, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// DependsOn lists field IDs separated by ';', with empty entries skipped. With "12;15", fields 12
// and 15 are calculated first if they are not done yet. A field with no senior calculates only the
// current record.
void TCustomSheet::CalculateField(TCustomField* field) {
    // A field already being calculated further up is a cycle of DependsOn: it is not entered
    // again, so the chain ends with the values at hand.
    if (Calculating_.contains(field))
        return;
    Calculating_.append(field);
    for (const QString& id : field->DependsOn.split(u';', Qt::SkipEmptyParts)) {
        TCustomField* dep = FieldByID(id.trimmed().toInt());
        if (dep && !dep->CalcDone)
            CalculateField(dep);
    }
    field->Calculate(field->SeniorInFieldID == 0);
    Calculating_.removeOne(field);
}

// Sets computed fields back to not done and plain fields to done, ready for CalculateAll.
void TCustomSheet::ResetCalculated() {
    for (const auto& f : Fields)
        f->CalcDone = !f->Computed();
}

// Creates the fields only once, however often the sheet is shown.
void TCustomSheet::EnsureFields() {
    if (FieldsCreated_)
        return;
    FieldsCreated_ = true;
    CreateFields();
}

// The flag is cleared before calculating, and nothing runs until the sheet is built.
void TCustomSheet::CalculateIfPending() {
    if (!CalculationPending || !Built)
        return;
    CalculationPending = false;
    ResetCalculated();
    CalculateAll();
}

void TCustomSheet::SetHookOnChange(bool flag) {
    for (const auto& f : Fields)
        f->SetHookOnChange(flag);
}

// Runs three passes: pending fields in dependency order, then the append operations of every
// field, then the fields of other sheets named in UpdateField. Targets in this sheet are skipped
// because the first pass covered them.
void TCustomSheet::CalculateAll() {
    for (const auto& f : Fields)
        if (!f->CalcDone)
            CalculateField(f.get());
    for (const auto& f : Fields)
        f->RunAppendOperations();
    if (!Host)
        return;
    for (const auto& f : Fields) {
        for (const TFieldTarget& t : ParseTargets(f->UpdateField)) {
            if (t.SheetID == InSheetID)
                continue;
            if (TCustomField* target = Host->FieldOfSheet(t.SheetID, t.FieldID))
                target->Calculate(target->SeniorInFieldID == 0);
        }
    }
}

void TCustomSheet::UpdateFields(bool currentOnly, const QString& targets) {
    if (Host)
        Host->UpdateFields(currentOnly, targets);
}

void TCustomSheet::SendFieldMessage(const QString& name, const QString& targets,
                                    const QVariant& value) {
    if (Host)
        Host->SendFieldMessage(name, targets, value);
}

// A negative groupSeniorID leaves the appended record in insert state. Any other value is stamped
// into the record and posted.
void TCustomSheet::AppendRecord(int groupSeniorID) {
    TSheetData* main = MainData();
    if (!main)
        return;
    main->DataSet.Append();
    if (groupSeniorID >= 0) {
        main->SetColumn(kGroupSeniorID, groupSeniorID);
        main->DataSet.Post();
    }
}

// ---- state
// -------------------------------------------------------------------------------------------

QList<TSheetData*> TCustomSheet::Datas() const {
    // Walks the host's tables until DataAt returns null and keeps those whose listener is this
    // sheet, in the host's order.
    QList<TSheetData*> out;
    if (!Host)
        return out;
    for (int i = 0; TSheetData* d = Host->DataAt(i); ++i)
        if (d->Listener == this)
            out << d;
    return out;
}

int TCustomSheet::DataCount() const {
    return static_cast<int>(Datas().size());
}

// For the versions and records kinds, the main table is the first repeated-record table with no
// master; for other kinds, it is the first single-record table. Null if none fits.
TSheetData* TCustomSheet::MainData() const {
    for (TSheetData* d : Datas()) {
        if (IsMultiRecordKind(InSheetTypeID)) {
            if (d->IsMultiRecord() && !d->SeniorData)
                return d;
        } else if (!d->IsMultiRecord()) {
            return d;
        }
    }
    return nullptr;
}

void TCustomSheet::SetActive(bool flag) {
    Active = flag;
    // On first show: controls are built, fields created, controls bound, and everything calculated
    // once.
    if (flag && !Built) {
        TSheetView* view = Host ? Host->View() : nullptr;
        if (view)
            view->BuildControls(static_cast<TInSheet&>(*this));
        Built = true;
        Content.clear();
        Script.clear();
        EnsureFields();
        if (view)
            view->BindControls(static_cast<TInSheet&>(*this));
        // Showing a sheet is not typing into it: the defaults and values the first calculation
        // writes are saved with the sheet, but do not make the clerk answer "是否保存" for it.
        const bool typed = Modified;
        CalculateAll();
        CalculationPending = false;
        SetModified(typed);
    } else if (flag) {
        CalculateIfPending();
    }
    // Change hooks and scroll events follow the flag, so a hidden sheet does not react to its
    // tables.
    SetHookOnChange(flag);
    for (TSheetData* d : Datas())
        d->SetScrollEvents(flag);
    // Shown, its browse fields show the source record of the record it stands on, however
    // that record became current: the window locates it before the sheet is current.
    if (TSheetData* main = flag ? MainData() : nullptr;
        main && main->IsMultiRecord() && !main->DataSet.IsEmpty() &&
        main->DataSet.State() == TDataSetState::Browse)
        for (const auto& field : Fields)
            field->FollowMasterRecord(main->CurDetailNum);
    // The save command calls CheckAndSave only while the sheet is shown, and is enabled only when
    // it is modified.
    if (TSheetView* view = Host ? Host->View() : nullptr)
        view->SetCommand(
            kCmdSave, true,
            flag ? std::function<void()>([this] { CheckAndSave(); }) : std::function<void()>(),
            flag && Modified);
    // Hosts that do not write on switching skip the quiet write below.
    if (Host && !Host->WritesOnSwitch())
        return;
    // What was typed is written when the sheet is left or shown; the sheet stays as modified
    // as it was, whatever the re-read touched.
    const bool was = Modified;
    const TSaveResult written = Apply();
    SetModified(was);
    if (!written.Ok() && !written.Text.isEmpty())
        ShowError(QStringLiteral("表单[%1]的数据未能写入报件文件：").arg(InSheetName) +
                  written.Text);
}

// The host hears only real changes; the view's save command is updated each time while the sheet
// is active.
void TCustomSheet::SetModified(bool flag) {
    const bool changed = flag != Modified;
    Modified = flag;
    if (changed && Host)
        Host->SheetModifiedChanged(*this, flag);
    if (TSheetView* view = Host && Active ? Host->View() : nullptr)
        view->EnableCommand(kCmdSave, Modified);
}

// Browse and browse-detail controls keep their own editing state; read-only fields never become
// editable.
void TCustomSheet::SetEditable(bool flag) {
    Editable = flag;
    for (const auto& f : Fields) {
        if (!f->Control || f->InFieldTypeID == kFieldBrowse ||
            f->InFieldTypeID == kFieldBrowseDetail)
            continue;
        f->Control->SetEditable(flag && !f->ReadOnly);
    }
}

// Turning the sheet's flag off does not clear a field's flag: the field keeps flag or its own
// ReadOnly.
void TCustomSheet::SetReadOnly(bool flag) {
    ReadOnly = flag;
    for (const auto& f : Fields)
        f->SetReadOnly(flag || f->ReadOnly);
}

// OnBeforeSave can veto the save by setting allow to false.
bool TCustomSheet::CheckAndSave() {
    bool allow = true;
    if (OnBeforeSave)
        OnBeforeSave(this, allow);
    if (!allow)
        return false;
    return CheckRequiredAndSave();
}

// Missing inputs stop the save with a warning. The save's text is shown even when it succeeds, and
// only the Saved kind returns true.
bool TCustomSheet::CheckRequiredAndSave() {
    const QString text = CheckRequired();
    if (!text.isEmpty()) {
        ShowWarning(text);
        return false;
    }
    const TSaveResult saved = Save();
    if (!saved.Text.isEmpty())
        ShowWarning(saved.Text);
    return saved.Kind == TSaveResult::TKind::Saved;
}

// Unsaved changes must be saved first; if that fails, the sheet stays on its version. A versions
// sheet is editable only on its newest version.
void TCustomSheet::GotoVersion(int n) {
    TSheetData* main = MainData();
    if (!main)
        return;
    if (Modified && !CheckRequiredAndSave())
        return;
    if (main->DataSet.Locate(kDetailNum, n))
        main->CurDetailNum = n;
    else
        Prompts().Message(TPromptKind::Plain, QStringLiteral("该版本已被删除！"));
    if (InSheetTypeID == kSheetVersions)
        SetEditable(n == main->MaxDetailNum);
}

// False when no main table, no such record, or an abort on delete; other exceptions pass to the
// caller.
bool TCustomSheet::DeleteDetail(int n) {
    TSheetData* main = MainData();
    if (!main || !main->DataSet.Locate(kDetailNum, n))
        return false;
    try {
        main->DataSet.Delete();
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

// ---- what the tables tell ---------------------------------------------------------------------

void TCustomSheet::DataRead(TSheetData& data) {
    for (const auto& field : Fields) {
        if (field->Data() == &data)
            field->RunAppendOperations();
    }
}

void TCustomSheet::MasterRecordNeeded(TSheetData&) {
    AppendRecord(0);
}

// Browse fields follow the main table only. File fields reload when an existing record is entered.
// On a versions sheet, a detail table is editable when its master number is the master's newest:
// with MaxDetailNum 3, entering 2 makes it read-only.
void TCustomSheet::RecordEntered(TSheetData& data, bool isNew) {
    // Browse fields show the source record of the same number.
    // (The cheap tests first: every scroll of every table of the sheet comes here.)
    if (data.IsMultiRecord() && !data.DataSet.IsEmpty() &&
        data.DataSet.State() == TDataSetState::Browse && &data == MainData())
        for (const auto& field : Fields)
            field->FollowMasterRecord(data.CurDetailNum);
    if (!isNew) {
        for (const auto& field : Fields) {
            if (field->InFieldTypeID == kFieldFile && field->Data() == &data)
                field->Calculate(true);
        }
    }
    if (InSheetTypeID == kSheetVersions) {
        if (data.SeniorData) {
            TField* s = data.DataSet.FindField(kSeniorDetailNum);
            if (s && !s->IsNull())
                SetEditable(s->AsInteger() == data.SeniorData->MaxDetailNum);
        } else if (data.IsMultiRecord()) {
            SetEditable(data.CurDetailNum == data.MaxDetailNum);
        }
    }
}

// Defaults go in column order; blank defaults are skipped. Computed fields of the table are
// calculated for the new record right after their column.
void TCustomSheet::NewRecordDefaults(TSheetData& data) {
    // Columns in table order.
    for (int i = 0; i < data.DataSet.FieldCount(); ++i) {
        TCustomField* field = FieldOfColumn(&data, data.DataSet.Field(i)->FieldName());
        if (!field)
            continue;
        if (field->DefaultValue.isValid() && !field->DefaultValue.toString().trimmed().isEmpty()) {
            try {
                data.DataSet.Field(i)->SetValue(field->DefaultValue);
            } catch (...) {
                // Defaults that do not fit the column are left out, as for any default.
            }
        }
        if (field->Computed())
            field->Calculate(true);
    }
}

// Marks the sheet modified and lets the dependants of that table's fields update.
void TCustomSheet::RecordDeleted(TSheetData& data) {
    SetModified(true);
    for (const auto& field : Fields) {
        if (field->Data() == &data)
            field->UpdateDependents(true);
    }
}

// ---- checking and saving
// -------------------------------------------------------------------------

QString TInSheet::CheckRequired() {
    // Collects the captions of editable required fields that are null or blank, each once.
    // Duplicate document names are reported separately.
    QStringList captions;
    bool duplicates = false;
    for (TSheetData* d : Datas()) {
        TClientDataSet& ds = d->DataSet;
        // The text still in a control counts as typed; a new record nothing was typed into is
        // dropped, as it would be when saving, and lacks nothing.
        ds.UpdateRecord();
        if (ds.State() == TDataSetState::Insert && !ds.Modified())
            ds.Cancel();
        // Scroll events are off while rows are walked and go back to their earlier state
        // afterwards.
        const bool scrolled = d->DataSet.AfterScroll != nullptr;
        d->SetScrollEvents(false);
        const auto collect = [&]() {
            for (const auto& f : Fields) {
                if (f->Data() != d || f->IfNull || f->ReadOnly)
                    continue;
                TField* col = f->OwnColumn();
                if (col && (col->IsNull() || col->AsString().trimmed().isEmpty()) &&
                    !captions.contains(f->Caption))
                    captions << f->Caption;
            }
        };
        // Repeated-record sheet kinds and single-record tables check the current record only.
        // Repeated-record tables of other sheets are walked row by row.
        const bool perRecord = IsMultiRecordKind(InSheetTypeID) || !d->IsMultiRecord();
        if (perRecord) {
            // A table without a row lacks every required input as much as an empty row does.
            collect();
        } else {
            QStringList names;
            // The table's "ImpDocName" property field supplies each row's document name.
            TCustomField* docName = nullptr;
            for (const auto& f : Fields)
                if (f->Data() == d && f->InFieldTypeID == kFieldImpDocProperty &&
                    f->CharInfo == u"ImpDocName")
                    docName = f.get();
            ds.CheckBrowseMode();
            for (ds.First(); !ds.Eof(); ds.Next()) {
                collect();
                if (docName)
                    names << docName->GetText();
                // Stops after the last record.
                if (ds.RecNo() == ds.RecordCount())
                    break;
            }
            // Sorting puts equal names next to each other: ["A","B","A"] becomes ["A","A","B"] and
            // is flagged. Two blank names count as duplicates too.
            names.sort();
            for (int i = 1; i < names.size(); ++i)
                if (names[i] == names[i - 1])
                    duplicates = true;
        }
        d->SetScrollEvents(scrolled);
    }
    // A sheet of a group record (a parcel) says which record lacks the inputs.
    QString sheet = QStringLiteral("表单[") + InSheetName + u']';
    if (const QString record = Host ? Host->GroupRecordOf(*this) : QString(); !record.isEmpty())
        sheet += QStringLiteral("（") + record + QStringLiteral("）");
    QString text;
    // Both messages can appear, the duplicate one after the missing-input one.
    if (!captions.isEmpty())
        text = sheet + QStringLiteral("的字段：“") + captions.join(QStringLiteral("，")) +
               QStringLiteral("”不能为空");
    if (duplicates)
        text += sheet + QStringLiteral("填写的要件名称有重复！");
    return text;
}

// quiet is true for Apply and false for Save; only Save brings the required documents in line and
// counts as a full save.
TSaveResult TInSheet::WriteRows(bool quiet) {
    if (!Host)
        return {};
    const TBusy busy;
    const QList<TSheetData*> datas = Datas();
    try {
        // Pending calculations run first so computed values are written; open edits are posted
        // before ApplyUpdates.
        CalculateIfPending();
        for (TSheetData* d : datas)
            d->DataSet.CheckBrowseMode();
        // Every table of the sheet is written in one transaction; inside a save of the whole
        // case it is part of that one.
        TDatabase& db = Host->ReportConnection();
        TTransaction tx(db);
        // Files first: one that cannot be stored refuses the save before a row is written.
        for (const auto& f : Fields) {
            QString error;
            if (!f->StoreBesideColumn(error))
                return TSaveResult::Failure(error);
        }
        for (TSheetData* d : datas)
            d->ApplyUpdates();
        // Runs inside the same transaction as the rows it reads from.
        if (!quiet)
            SyncSheetFieldsToImpDocs(RecID, InSheetID);
        // Stored files replaced go only when the rows naming the new ones are in the file.
        db.OnCommit([this] {
            for (const auto& f : Fields)
                f->StoredBesideColumn();
        });
        // Once any write in the transaction was a full save, it stays full until AfterWrite or a
        // rollback clears it.
        FullSavePending_ = FullSavePending_ || !quiet;
        // The callbacks are registered once per pending write; a rollback clears both flags so the
        // next write registers them again.
        if (!AfterWritePending_) {
            AfterWritePending_ = true;
            db.OnRollback([this] { AfterWritePending_ = FullSavePending_ = false; });
            db.OnWritten([this] { AfterWrite(); });
        }
        tx.Commit();
        // A save keeps for good whatever was written before it and held back.
        if (!quiet && db.Holding() && db.TransactionDepth() == 1)
            db.CommitHeld();
    } catch (const EAbort&) {
        // The check that stopped the post has shown its message.
        return TSaveResult::Failure(QString());
    } catch (const EDatabaseError& e) {
        return TSaveResult::Failure(e.Message());
    }
    return {};
}

// Only a full save clears Modified. The sheet's tables are opened again, and so are other sheets'
// document lists that its check fields read.
void TInSheet::AfterWrite() {
    const bool full = FullSavePending_;
    AfterWritePending_ = FullSavePending_ = false;
    if (full)
        SetModified(false);
    for (TSheetData* d : Datas())
        d->Open();
    // The case's list of documents, which the check boxes read, changed with the save.
    for (const auto& f : Fields) {
        if (f->InFieldTypeID != kFieldImpDocCheck || !Host)
            continue;
        TSheetData* list = Host->DataAt(Host->IndexOfTable(f->SourcePhyName));
        if (list && list->Listener != this)
            list->Open();
    }
    // Marking the main table not empty stops CopyRows from copying into it again.
    if (TSheetData* main = MainData())
        main->IsEmpty = false;
    if (OnSaved)
        OnSaved(this);
}

TSaveResult TInSheet::Save() {
    return WriteRows(false);
}

TSaveResult TInSheet::Apply() {
    return WriteRows(true);
}

void TInSheet::SetReportFile(const QString& reportFile) {
    // Files are stored under the shared temporary path from the registry when it is set, otherwise
    // beside the report file. The subfolder is "/" plus the report's complete base name:
    // "case.v2.rpt" gives "/case.v2".
    const QFileInfo report(reportFile);
    const QString shared =
        ReadRegString(TRegRoot::LocalMachine, QStringLiteral("\\SOFTWARE\\Solvane\\QX500\\Client"),
                      QStringLiteral("TempSysPath"));
    StorageFolder = !shared.trimmed().isEmpty() ? QDir::cleanPath(shared) : report.absolutePath();
    StorageSubFolder = u'/' + report.completeBaseName();
}

// Passes the host's configuration and report connections; without a host, nothing happens.
void TInSheet::SyncSheetFieldsToImpDocs(int recID, int inSheetID) {
    if (Host)
        ::SyncSheetFieldsToImpDocs(Host->ConfigConnection(), Host->ReportConnection(), recID,
                                   inSheetID);
}
