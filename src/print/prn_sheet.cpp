/*
 * Builds a print sheet from its design and the case's data. Activate reads the design row, then
 * LoadPrnData and LoadRecordNames load each source table into a TInData and label its records, and
 * the default records are chosen before the template is loaded and shown. Choosing versions runs
 * through VersionEntries, then the dialog (run by a replaceable runner), then ApplyVersions, which
 * ends with VersionsChanged. The context supplies both databases and the message and auto-print
 * flags. Missing databases throw, and Activate turns any thrown error into ErrorText.
 */
#include "print/prn_sheet.h"

#include <QHash>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <algorithm>

#include "data/data_main.h"
#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "print/prn_sel_ver_form.h"

namespace {

TVersionDialogRunner& VersionRunner() {
    // A function-local static holds the default runner, which shows the form modally and counts
    // only acceptance as success.
    static TVersionDialogRunner runner = [](TPrnSelVerForm& form) {
        return form.exec() == QDialog::Accepted;
    };
    return runner;
}

// "1011;1012" → "1011,1012"; a link that names anything but sheet numbers is refused, since
// it is put into a statement.
QString SheetIdList(const QString& link) {
    QStringList ids;
    for (const QString& part :
         link.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        // Each part is checked by toInt and then written back from the number, so " 1011" becomes
        // "1011". A link of only separators throws the second error.
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("输出表单的数据表单“%1”不是表单编号。").arg(part));
        ids << QString::number(id);
    }
    if (ids.isEmpty())
        throw EDatabaseError(QStringLiteral("输出表单没有指定数据表单。"));
    return ids.join(u',');
}

}  // namespace

TVersionDialogRunner SetVersionDialogRunner(TVersionDialogRunner runner) {
    // Returns the runner it replaces, so a caller can put the old one back.
    TVersionDialogRunner old = VersionRunner();
    VersionRunner() = std::move(runner);
    return old;
}

QString ChoosePrinter(const QString& sheetPrinter) {
    // The sheet's own printer wins only if it is installed. Otherwise the system default is used,
    // then the first installed printer, and an empty name when there is none.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!sheetPrinter.isEmpty() && installed.contains(sheetPrinter))
        return sheetPrinter;
    const QString current = QPrinterInfo::defaultPrinterName();
    if (!current.isEmpty())
        return current;
    return installed.isEmpty() ? QString() : installed.first();
}

QString SheetProblemText(const QString& sheetName, const QString& problem) {
    return QStringLiteral("表格\"") + sheetName + QStringLiteral("\"") + problem;
}

TCustomPrnSheet::TCustomPrnSheet(const TPrnSheetContext* mode, int recId, int prnSheetId,
                                 QString name, int typeId)
    : Context_(mode),
      RecID_(recId),
      PrnSheetID_(prnSheetId),
      Name_(std::move(name)),
      TypeID_(typeId) {}

TCustomPrnSheet::~TCustomPrnSheet() = default;

bool TCustomPrnSheet::ShowMessages() const {
    // Without a context no messages are shown.
    return Context_ ? Context_->ShowMessages : false;
}

TDatabase& TCustomPrnSheet::MainDb() const {
    if (!Context_ || !Context_->Main)
        throw EDatabaseError(QStringLiteral("没有打开的配置库。"));
    return *Context_->Main;
}

TDatabase& TCustomPrnSheet::RecDb() const {
    if (!Context_ || !Context_->Rec)
        throw EDatabaseError(QStringLiteral("没有打开的报件文件。"));
    return *Context_->Rec;
}

bool TCustomPrnSheet::AutoPrintMode() const {
    return Context_ && Context_->AutoPrint;
}

void TCustomPrnSheet::Fail(const QString& text) {
    // The text is always kept in ErrorText, even when no warning is shown.
    ErrorText = text;
    if (ShowMessages())
        ShowWarning(text);
}

TInData* TCustomPrnSheet::DataNamed(const QString& table) const {
    for (const auto& d : Data_) {
        // Table names are compared without case, and the first match wins.
        if (d->TableName().compare(table, Qt::CaseInsensitive) == 0)
            return d.get();
    }
    return nullptr;
}

bool TCustomPrnSheet::HasVersionedData() const {
    for (const auto& d : Data_) {
        // Uses the same test as VersionEntries, so this is true exactly when the version dialog
        // would have at least one table.
        if (d->IsMaster() || (d->IsMultiRow() && !d->Master))
            return true;
    }
    return false;
}

void TCustomPrnSheet::SetActive(bool active) {
    if (!active) {
        ShowView(false);
        Active_ = false;
        return;
    }
    ShowView(!AutoPrintMode());
    // Data is loaded once, and later activations only show the view and set the flag.
    if (Loaded_) {
        Active_ = true;
        return;
    }
    Activate();
}

void TCustomPrnSheet::Activate() {
    TBusy busy;
    try {
        Design_ = OpenSQL(Sql::Print::Design(), &MainDb(), {PrnSheetID_});
        const int content = Design_.FieldIndex(QStringLiteral("Content"));
        // A missing design row, or a missing or null Content, leaves the sheet inactive and hidden
        // without setting ErrorText.
        if (Design_.RowCount() == 0 || content < 0 || Design_.Value(0, content).isNull()) {
            Active_ = false;
            ShowView(false);
            return;
        }
        const int property = Design_.FieldIndex(QStringLiteral("Property"));
        // Bit 2 of Property (value 4) sets AllRows_. A Property of 6 sets it, and 3 does not.
        AllRows_ = property >= 0 && (Design_.Value(0, property).toLongLong() >> 2 & 1) != 0;
        // ReadDesignLinks, LoadPrnData, LoadTemplate and ShowSheet run in this order. Loaded_ is
        // set only once all four succeed.
        Data_.clear();
        ReadDesignLinks();
        LoadPrnData();
        LoadTemplate();
        ShowSheet();
        Loaded_ = true;
        Active_ = true;
    } catch (const std::exception& e) {
        Active_ = false;
        ShowView(false);
        // Loaded_ stays false, so the next SetActive(true) tries again. The text reads like
        // "RecID=12 PrnSheetID=3 Name:message".
        ErrorText = QStringLiteral("RecID=%1 PrnSheetID=%2 %3:%4")
                        .arg(RecID_)
                        .arg(PrnSheetID_)
                        .arg(Name_, QString::fromUtf8(e.what()));
    }
}

void TCustomPrnSheet::LoadPrnData() {
    const QString ids = SheetIdList(DesignLink_);
    const TRecordSet tables = OpenSQL(Sql::Print::SourceTables(ids), &MainDb());
    // Rows print in the order their sheets show them.
    QStringList ownSheets;
    for (int r = 0; r < tables.RowCount(); ++r)
        ownSheets << QString::number(tables.Value(r, QStringLiteral("InSheetID")).toInt());
    ownSheets.removeDuplicates();
    // The sort orders are fetched only when there are sheets, and they are looked up by upper-case
    // table name.
    const QHash<QString, QString> sorts = ownSheets.isEmpty()
                                              ? QHash<QString, QString>()
                                              : SortOrdersOfSheets(MainDb(), ownSheets.join(u','));
    TDatabase& rec = RecDb();
    for (int r = 0; r < tables.RowCount(); ++r) {
        const QString table = tables.Value(r, QStringLiteral("InSheetPhyName")).toString();
        // Tables with an empty name, or already loaded through another row of the result, are
        // skipped.
        if (table.isEmpty() || DataNamed(table))
            continue;
        auto data = std::make_unique<TInData>(
            table, tables.Value(r, QStringLiteral("InSheetName")).toString(),
            tables.Value(r, QStringLiteral("InSheetID")).toInt());
        data->Load(rec, RecID_, sorts.value(table.toUpper()));
        Data_.push_back(std::move(data));
    }
    LoadRecordNames();
    // With AllRows_ nothing is filtered, and each master just moves to its first row.
    if (AllRows_) {
        for (const auto& d : Data_) {
            if (d->IsMaster())
                d->Rows().First();
        }
        return;
    }
    // Each master prints its last record, and its detail tables the rows of that record.
    QHash<QString, int> masters;
    for (const auto& d : Data_) {
        // Masters with no rows keep SelectedRow 0 and stay unfiltered.
        if (!d->IsMaster() || d->Rows().IsEmpty())
            continue;
        // The newest record: the highest number, in whatever order the rows show.
        d->SelectedRow = *std::max_element(d->AllKeys().cbegin(), d->AllKeys().cend());
        d->FilterTo(QLatin1String(TInData::kKeyField), d->SelectedRow);
        masters.insert(d->TableName(), d->SelectedRow);
    }
    for (const auto& d : Data_) {
        if (!d->IsDetail())
            continue;
        QString best;
        for (auto it = masters.cbegin(); it != masters.cend(); ++it) {
            // The detail follows the master with the longest name that, with "D" added, appears in
            // its name. For masters "X" and "XDY", detail "XDYD2" contains both "XD" and "XDYD",
            // so "XDY" is chosen.
            if (d->TableName().contains(it.key() + u'D', Qt::CaseInsensitive) &&
                it.key().size() > best.size())
                best = it.key();
        }
        if (!best.isEmpty())
            d->FilterTo(QLatin1String(TInData::kSeniorField), masters.value(best));
    }
}

void TCustomPrnSheet::LoadRecordNames() {
    QStringList sheets;
    for (const auto& d : Data_)
        if (d->IsMultiRow() && d->InSheetID() > 0)
            sheets << QString::number(d->InSheetID());
    sheets.removeDuplicates();
    if (sheets.isEmpty())
        return;
    // Columns are used by position: 0 is the sheet, 1 the field, 2 the group and 3 the hint text.
    const TRecordSet members = OpenSQL(Sql::Print::RelationGroups(sheets.join(u',')), &MainDb());
    // The names of each group's records, read once per group: the first of its name fields
    // that holds a text, as the tree of the input window shows them.
    QHash<int, QHash<int, QString>> namesOfGroup;
    for (int m = 0; m < members.RowCount(); ++m) {
        const int group = members.Value(m, 2).toInt();
        // Groups listed under several members are read only once.
        if (namesOfGroup.contains(group))
            continue;
        QHash<int, QString>& names = namesOfGroup[group];
        const TRecordSet fields = OpenSQL(Sql::Print::GroupNameFields(), &MainDb(), {group});
        for (int f = 0; f < fields.RowCount(); ++f) {
            const QString column = fields.Value(f, 0).toString();
            TStatement st = RecDb().Prepare(
                Sql::Print::RowsOfCase(CheckIdentifier(fields.Value(f, 1).toString())));
            st.BindAll({RecID_});
            const TRecordSet rows = st.Fetch();
            const int key = rows.FieldIndex(QLatin1String(TInData::kKeyField));
            const int name = rows.FieldIndex(column);
            for (int r = 0; key >= 0 && name >= 0 && r < rows.RowCount(); ++r) {
                const int k = rows.Value(r, key).toInt();
                const QString text = rows.Value(r, name).toString().trimmed();
                // For each key, the first non-empty name in field order is kept, so later name
                // fields only fill gaps.
                if (!names.contains(k) && !text.isEmpty())
                    names.insert(k, text);
            }
        }
    }
    for (int m = 0; m < members.RowCount(); ++m) {
        const int sheet = members.Value(m, 0).toInt();
        const int field = members.Value(m, 1).toInt();
        QString hint = members.Value(m, 3).toString().trimmed();
        // An empty hint becomes the fallback label for records without a name.
        if (hint.isEmpty())
            hint = QStringLiteral("记录");
        const QHash<int, QString>& names = namesOfGroup[members.Value(m, 2).toInt()];
        for (const auto& d : Data_) {
            // The member's records are those of the sheet's main table, or of the detail
            // table of its field.
            const bool member =
                field > 0
                    ? d->TableName().endsWith(QStringLiteral("D%1").arg(field), Qt::CaseInsensitive)
                    : !d->IsDetail();
            if (d->InSheetID() != sheet || !d->IsMultiRow() || !member)
                continue;
            for (int key : d->AllKeys())
                d->Labels.insert(key, names.value(key, hint));
        }
    }
}

void TCustomPrnSheet::LinkMasterDetail() {
    const TRecordSet links =
        OpenSQL(Sql::Print::MasterDetailLinks(SheetIdList(DesignLink_)), &MainDb());
    for (int r = 0; r < links.RowCount(); ++r) {
        TInData* detail = DataNamed(links.Value(r, QStringLiteral("PhySheetName")).toString());
        QString masterName = links.Value(r, QStringLiteral("SeniorPhySheetName")).toString();
        if (masterName.isEmpty())
            masterName = links.Value(r, QStringLiteral("MainPhySheetName")).toString();
        TInData* master = DataNamed(masterName);
        // Links to a missing table, to itself, or to a master with a single record are ignored.
        if (!detail || !master || detail == master || !master->IsMultiRow())
            continue;
        // Drops the filter LoadPrnData set, since the detail's rows now follow the master's
        // current record.
        detail->ClearFilter();
        detail->SetMasterLink(master);
    }
}

QList<TPrnVerInfo> TCustomPrnSheet::VersionEntries() const {
    QList<TPrnVerInfo> entries;
    for (const auto& d : Data_) {
        if (!(d->IsMaster() || (d->IsMultiRow() && !d->Master)))
            continue;
        TPrnVerInfo info;
        info.SheetName = d->SheetName();
        info.TableName = d->TableName();
        info.CurrentRow = d->SelectedRow;
        info.Data = d.get();
        // What prints now is ticked: the dialog only looks until the clerk chooses.
        QStringList chosen;
        for (int key : d->KeysPrinted())
            chosen << QString::number(key);
        info.SelectedKeys = chosen.join(u';');
        for (int key : d->AllKeys())
            info.Items += QString::number(key) + u'=' + d->Label(key) + u';';
        entries << info;
    }
    return entries;
}

void TCustomPrnSheet::ApplyVersions(const QList<TPrnVerInfo>& entries, bool blank) {
    for (const TPrnVerInfo& entry : entries) {
        QList<int> keys;
        for (const QString& k : entry.SelectedKeys.split(u';', Qt::SkipEmptyParts))
            keys << k.toInt();
        // Undoes earlier blanking first, so a new choice starts from the values as read.
        if (entry.Data->Blanked)
            entry.Data->Restore();
        if (blank) {
            // With blank output, every row stays and the unchosen ones print empty, so the key
            // filter is cleared.
            entry.Data->BlankRowsExcept(QSet<int>(keys.cbegin(), keys.cend()));
            entry.Data->ClearFilter();
        } else if (!entry.Data->Master) {
            entry.Data->FilterToKeys(keys);
        }
    }
    // Called once, after every entry has been applied.
    VersionsChanged();
}

bool TCustomPrnSheet::SelectVersions() {
    QList<TPrnVerInfo> entries = VersionEntries();
    TPrnSelVerForm form;
    form.SetEntries(entries, true);
    // Cancelling returns false and leaves the data as it was.
    if (!VersionRunner()(form))
        return false;
    form.WriteSelection(entries);
    ApplyVersions(entries, form.BlankOutput());
    return true;
}

void TCustomPrnSheet::SelectAllVersions() {
    QList<TPrnVerInfo> entries = VersionEntries();
    for (TPrnVerInfo& entry : entries) {
        QStringList all;
        for (int key : entry.Data->AllKeys())
            all << QString::number(key);
        entry.SelectedKeys = all.join(u';');
    }
    // Selects every record of every table without showing the dialog, and never blanks.
    ApplyVersions(entries, false);
}
