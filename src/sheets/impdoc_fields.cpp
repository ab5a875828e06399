#include "sheets/impdoc_fields.h"
#include "sheets/kinds.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "sheets/calc_fields.h"
#include "sheets/file_field.h"
#include "sheets/sheet_data.h"

// ---- check field --------------------------------------------------------------------------------

bool TImpDocCheckField::DocumentListed() const {
    TSheetHost* host = Sheet ? Sheet->SheetHost() : nullptr;
    const TSheetData* list = host && !SourcePhyName.isEmpty()
                                 ? host->DataAt(host->IndexOfTable(SourcePhyName))
                                 : nullptr;
    const TField* id =
        list && list->DataSet.Active() ? list->DataSet.FindField("ImpDocID") : nullptr;
    if (!id)
        return false;
    for (const auto& row : list->DataSet.Store().Rows)
        if (row->Status != TUpdateStatus::Deleted && row->Value(id->Index()).toInt() == IntInfo)
            return true;
    return false;
}

void TImpDocCheckField::Calculate(bool currentOnly) {
    CalcDone = true;
    TSheetData* d = Data();
    TField* column = OwnColumn();
    if (ReadOnly || !d || !column)
        return;
    TClientDataSet& ds = d->DataSet;
    // An empty repeated-record table gets no record from a check box.
    if (d->IsMultiRecord() && ds.IsEmpty() && ds.State() == TDataSetState::Browse)
        return;
    const QString value = DocumentListed() ? QStringLiteral("1") : QStringLiteral("0");
    const auto fill = [column, &value] {
        if (!column->IsNull() && !column->AsString().isEmpty())
            return;
        try {
            column->DataSet()->Edit();
            column->SetAsString(value);
        } catch (...) {
            // An empty box stays empty, which reads as not ticked.
        }
    };
    if (currentOnly)
        fill();
    else
        VisitEveryRow(ds, fill);
}

// ---- the list of documents ----------------------------------------------------------------------

namespace {

// A statement of the synchronisation: one that fails is left out, the others still run.
void ExecuteLeavingOut(TDatabase& db, const QString& sql, const QVariantList& params) {
    try {
        TTransaction point(db);
        db.Execute(sql, params);
        point.Commit();
    } catch (const EDatabaseError&) {
        // As the system's statements do: a failed one changes nothing and is passed over.
    }
}

// The first column of the first row as a number; 0 when there is no row.
int FirstNumber(TDatabase& db, const QString& sql, const QVariantList& params) {
    const TRecordSet rows = db.Query(sql, params);
    return rows.RowCount() > 0 ? rows.Value(0, 0).toInt() : 0;
}

// The file of a page: the part of its location after the last separator of either system.
QString PageFileName(const QString& location) {
    const qsizetype cut = std::max(location.lastIndexOf(u'\\'), location.lastIndexOf(u'/'));
    return location.mid(cut + 1);
}

// The attachment folder of a report file: beside it, named after it.
QString AttachmentFolderOfReport(const QString& reportFile) {
    const QFileInfo fi(reportFile);
    return fi.absolutePath() + u'/' + fi.completeBaseName();
}

// Deletes the page rows whose document is gone, and their files once the rows are gone for
// good; a file that a remaining page still names stays.
void DropPagesOfGoneDocuments(TDatabase& report, int recID) {
    QSet<QString> files;
    const TRecordSet pages = report.Query(Sql::ImpDocSync::UnlistedPageLocations(), {recID, recID});
    if (pages.RowCount() == 0)
        return;
    for (int p = 0; p < pages.RowCount(); ++p)
        files << PageFileName(pages.Value(p, 0).toString());
    try {
        TTransaction point(report);
        report.Execute(Sql::ImpDocSync::DeleteUnlistedPages(), {recID, recID});
        point.Commit();
    } catch (const EDatabaseError&) {
        return;  // the rows stay, and so do their files
    }
    const TRecordSet remaining = report.Query(Sql::ReportFile::PageLocations());
    for (int p = 0; p < remaining.RowCount(); ++p)
        files.remove(PageFileName(remaining.Value(p, "ImpDocStorageLoc").toString()));
    if (files.isEmpty())
        return;
    const QString folder = AttachmentFolderOfReport(report.FileName());
    report.OnCommit([folder, files] {
        for (const QString& f : files)
            if (IsPlainFileName(f))
                QFile::remove(folder + u'/' + f);
    });
}

void SyncCheckFields(TDatabase& config, TDatabase& report, int recID, int inSheetID, int bizID) {
    const TRecordSet checks =
        config.Query(Sql::ImpDocSync::CheckFieldsOfSheet(), {kFieldImpDocCheck, inSheetID, bizID});
    for (int r = 0; r < checks.RowCount(); ++r) {
        const QString column = CheckIdentifier(checks.Value(r, "InFieldName").toString());
        const QString table = CheckIdentifier(checks.Value(r, "InSheetPhyName").toString());
        const int docID = checks.Value(r, "InFieldTypeIntInfo").toInt();
        const int ticked =
            FirstNumber(report, Sql::ImpDocSync::TickedCount(column, table), {recID});
        const int present = FirstNumber(report, Sql::ImpDocSync::DocumentCount(), {recID, docID});
        if (ticked > 0 && present == 0)
            ExecuteLeavingOut(report, Sql::ImpDocSync::InsertDocument(),
                              {recID, docID, checks.Value(r, "ImpDocName")});
        else if (ticked == 0 && present > 0) {
            ExecuteLeavingOut(report, Sql::ImpDocSync::DeleteDocumentOfType(), {recID, docID});
            // Pages belong to their document: a box cleared takes them along.
            DropPagesOfGoneDocuments(report, recID);
        }
        if (ticked == 0)
            continue;
        const TRecordSet props = config.Query(Sql::ImpDocSync::PropertyFieldsOfDocument(),
                                              {kFieldImpDocProperty, inSheetID, docID});
        for (int p = 0; p < props.RowCount(); ++p) {
            try {
                ExecuteLeavingOut(
                    report,
                    Sql::ImpDocSync::CopyPropertyOfDocument(
                        CheckIdentifier(props.Value(p, "InSheetPhyName").toString()),
                        CheckIdentifier(props.Value(p, "InFieldTypeCharInfo").toString()),
                        CheckIdentifier(props.Value(p, "InFieldName").toString())),
                    {recID, docID});
            } catch (const EDatabaseError&) {
                // A property whose names cannot stand in a statement is left out, as its
                // statement would be.
            }
        }
    }
}

void SyncDocumentLists(TDatabase& config, TDatabase& report, int recID, int inSheetID, int bizID) {
    const TRecordSet lists =
        config.Query(Sql::ImpDocSync::DocumentNameFields(), {kFieldImpDocProperty, inSheetID});
    for (int r = 0; r < lists.RowCount(); ++r) {
        const QString tableName = lists.Value(r, "InSheetPhyName").toString();
        const QString table = CheckIdentifier(tableName);
        const QString nameColumn = CheckIdentifier(lists.Value(r, "InFieldName").toString());
        const TRecordSet names =
            report.Query(Sql::ImpDocSync::ListedNames(nameColumn, table), {recID});
        for (int n = 0; n < names.RowCount(); ++n) {
            const QString name = names.Value(n, 0).toString();
            // A blank row names no document.
            if (name.trimmed().isEmpty())
                continue;
            const int docID =
                FirstNumber(config, Sql::ImpDocSync::DocumentTypeOfName(), {bizID, name});
            if (FirstNumber(report, Sql::ImpDocSync::DocumentNamedCount(), {recID, name}) == 0)
                ExecuteLeavingOut(report, Sql::ImpDocSync::InsertDocument(), {recID, docID, name});
        }
        const TRecordSet others = config.Query(Sql::ImpDocSync::OtherPropertyFields(),
                                               {kFieldImpDocProperty, inSheetID, tableName});
        for (int p = 0; p < others.RowCount(); ++p) {
            try {
                ExecuteLeavingOut(
                    report,
                    Sql::ImpDocSync::CopyPropertyByName(
                        table, CheckIdentifier(others.Value(p, "InFieldTypeCharInfo").toString()),
                        CheckIdentifier(others.Value(p, "InFieldName").toString()), nameColumn),
                    {recID});
            } catch (const EDatabaseError&) {
                // As in SyncCheckFields: the property is left out.
            }
        }
        ExecuteLeavingOut(report, Sql::ImpDocSync::DeleteUnlistedDocuments(nameColumn, table),
                          {recID, recID});
        DropPagesOfGoneDocuments(report, recID);
    }
}

}  // namespace

void SyncSheetFieldsToImpDocs(TDatabase& config, TDatabase& report, int recID, int inSheetID) {
    const int bizID = FirstNumber(config, Sql::ImpDocSync::BusinessOfSheet(), {inSheetID});
    SyncCheckFields(config, report, recID, inSheetID, bizID);
    SyncDocumentLists(config, report, recID, inSheetID, bizID);
}

void RegisterImpDocFieldKinds() {
    RegisterFieldClass(QStringLiteral("TImpDocCheckField"),
                       [] { return std::make_unique<TImpDocCheckField>(); });
    RegisterFieldClass(QStringLiteral("TImpDocPropertyField"),
                       [] { return std::make_unique<TImpDocPropertyField>(); });
}
