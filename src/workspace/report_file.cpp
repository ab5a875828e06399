/*
 * Creates, names and deletes report files, each an .mdb database with an attachment folder named
 * like the file without ".mdb", and keeps the recent-file list in the registry. CreateReportFile
 * builds a temporary file in the work folder from the template tables and the case rows, and
 * leaves the record connection open on it. SaveReportFileAs later moves the file and its folder to
 * the name the user picks through TReplacingMove, so a failed step is rolled back and whatever was
 * replaced comes back from the trash. DeleteTempReportFile removes a file that was never saved,
 * and GetReportBizID and ReportRecID read whichever file is connected.
 */
#include "workspace/report_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/queries.h"
#include "data/table_copy.h"
#include "data/trash.h"
#include "platform/db/catalog.h"
#include "platform/db/db_error.h"
#include "platform/settings/registry.h"
#include "platform/text/convert.h"
#include "platform/text/strings.h"
#include "platform/ui/prompts.h"

namespace {

constexpr int kRecentCount = 9;

TDataMain& Data() {
    TDataMain* d = TDataMain::Instance();
    // Every caller that needs the data module throws rather than running without it.
    if (!d)
        throw EDatabaseError(QStringLiteral("数据模块没有建立。"));
    return *d;
}

QString MruName(int n) {
    // Value names MRU1 to MRU9 under RecentFileRegKey.
    return QStringLiteral("MRU%1").arg(n);
}

QString ReadMru(int n) {
    QVariant v;
    // An absent or unreadable value reads as an empty string.
    return ReadRegValue(TRegRoot::CurrentUser, RecentFileRegKey(), MruName(n), TRegValueKind::Text,
                        v)
               ? v.toString()
               : QString();
}

void WriteMru(int n, const QString& path) {
    WriteRegValue(TRegRoot::CurrentUser, RecentFileRegKey(), MruName(n), TRegValueKind::Text, path);
}

bool CopyFolder(const QString& from, const QString& to) {
    // Copies recursively, hidden and system entries included. The first failure stops the copy and
    // returns false, leaving a partial copy for the caller to remove.
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        const QString target = QDir(to).filePath(fi.fileName());
        // Real directories are entered; files and symbolic links are copied with QFile::copy,
        // which also fails when the target exists.
        if (fi.isDir() && !fi.isSymLink() ? !CopyFolder(fi.filePath(), target)
                                          : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// Moves a file or folder; across file systems by copying and then removing the source.
bool MovePath(const QString& from, const QString& to) {
    const QFileInfo fi(from);
    if (fi.isDir() && !fi.isSymLink()) {
        // A plain rename is tried first; only when it fails is the folder copied and then the
        // source removed.
        if (QDir().rename(from, to))
            return true;
        if (!CopyFolder(from, to)) {
            // A partial copy is removed, so the failed move leaves no half-filled folder at the
            // target.
            QDir(to).removeRecursively();
            return false;
        }
        QDir(from).removeRecursively();
        return true;
    }
    return QFile::rename(from, to);
}

// Moves a file or folder over whatever is at the target. What was there goes to the trash,
// where the user can still find it, and comes back when the naming as a whole fails.
class TReplacingMove {
  public:
    TReplacingMove(QString from, QString to) : From_(std::move(from)), To_(std::move(to)) {}
    TReplacingMove(const TReplacingMove&) = delete;
    TReplacingMove& operator=(const TReplacingMove&) = delete;
    // Undoes unless committed, so an early return or an exception puts everything back.
    ~TReplacingMove() {
        if (!Committed_)
            Undo();
    }

    // Without a source only the target is cleared. False when the target could not go to
    // the trash (TrashFailed) or the move failed; nothing has changed then.
    bool Run() {
        // isSymLink also catches a link whose target is missing, which exists() reports as absent.
        if (QFileInfo::exists(To_) || QFileInfo(To_).isSymLink()) {
            if (!MoveToTrash(To_, &InTrash_)) {
                TrashFailed_ = true;
                return false;
            }
        }
        // Without a source, clearing the target is the whole job and counts as success.
        if (!QFileInfo::exists(From_))
            return true;
        Moved_ = MovePath(From_, To_);
        // A failed move brings the trashed target back at once, so Run changes nothing when it
        // returns false.
        if (!Moved_)
            RestoreTarget();
        return Moved_;
    }
    bool TrashFailed() const { return TrashFailed_; }
    void Commit() { Committed_ = true; }

    // Puts the source back and what was at the target; running it twice changes nothing.
    void Undo() {
        // Moved_ and InTrash_ are cleared as they are undone, so a second call finds nothing left
        // to do.
        if (Moved_)
            MovePath(To_, From_);
        Moved_ = false;
        RestoreTarget();
    }

  private:
    void RestoreTarget() {
        if (!InTrash_.isEmpty())
            RestoreFromTrash(InTrash_, To_);
        InTrash_.clear();
    }

    QString From_, To_, InTrash_;
    bool Moved_ = false;
    bool TrashFailed_ = false;
    bool Committed_ = false;
};

QString SamePath(const QString& path) {
    // Absolute and cleaned, with '/' separators, so two spellings of one place compare equal as
    // strings and startsWith(base + '/') tests whether one path lies inside another.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString TrashFailedText(const QString& path) {
    return QStringLiteral(
               "回收站不可用，原有的“%1”不能移入回收站，因此没有被覆盖。报件仍保存在原处，"
               "请重新选择文件名！")
        .arg(QDir::toNativeSeparators(path));
}

// The page locations name the attachment folder: "<base>\<file>".
void RewriteStorageLocations(const QString& newBaseName) {
    TRecordSet pages;
    try {
        pages = OpenRecSQL(Sql::ReportFile::PageLocations());
    } catch (const EDatabaseError&) {
        // Without the page table there is nothing to rewrite.
        return;
    }
    for (int r = 0; r < pages.RowCount(); ++r) {
        QString old = pages.Value(r, 1).toString();
        old.replace(u'/', u'\\');
        // Column 1 holds the location and column 0 is passed back to address the row. Only the
        // part after the last backslash is kept: with the new base "New", "Old/p1.jpg" becomes
        // "New\p1.jpg".
        const QString file = old.mid(old.lastIndexOf(u'\\') + 1);
        ExecRecSQL(Sql::ReportFile::SetPageLocation(),
                   {newBaseName + u'\\' + file, pages.Value(r, 0)});
    }
}

}  // namespace

QStringList ProgramRegKey() {
    // The registry path as segments; RecentFileRegKey and TaskPaneRegKey each add one sub key.
    return {QStringLiteral("Software"), QStringLiteral("Solvane"), QStringLiteral("QX500"),
            QStringLiteral("Filora")};
}

QStringList RecentFileRegKey() {
    return ProgramRegKey() << QStringLiteral("RecentFile");
}

QStringList TaskPaneRegKey() {
    return ProgramRegKey() << QStringLiteral("TaskPane");
}

QString TempReportFileName(const QString& bizName, const QDateTime& at) {
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = WorkPath() + bizName + u'[' + stamp + QStringLiteral("].mdb");
    // The name is the business name plus a bracketed stamp. While the file or its attachment
    // folder already exists the stamp gets "-2", "-3" and so on, e.g. "Biz[<stamp>].mdb", then
    // "Biz[<stamp>-2].mdb".
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(AttachmentFolderOf(path)); ++n)
        path = WorkPath() + bizName + u'[' + stamp + u'-' + QString::number(n) +
               QStringLiteral("].mdb");
    return path;
}

QString AttachmentFolderOf(const QString& reportFile) {
    // Drops the last four characters, the ".mdb": "a.mdb" gives "a", and a name shorter than four
    // characters gives an empty string.
    return reportFile.chopped(qMin<qsizetype>(4, reportFile.size()));
}

void CopyTemplateTables(int bizId) {
    TDataMain& data = Data();
    TDatabase& main = *data.MainConn();
    TDatabase& rec = *data.RecConn();
    // The fixed tables first, then the sheet tables of the business, then the group-info table of
    // every business that exists in the main database.
    QStringList tables = {QStringLiteral("toRec"),
                          QStringLiteral("toRecAct"),
                          QStringLiteral("toRecImpDoc"),
                          QStringLiteral("toRecImpDocPage"),
                          QStringLiteral("toRecPub"),
                          QStringLiteral("tcBiz"),
                          QStringLiteral("toBiz%1GroupInfo").arg(bizId)};
    const TRecordSet sheets = main.Query(Sql::Sheets::TablesOfBusiness(), {bizId});
    for (int r = 0; r < sheets.RowCount(); ++r) {
        const QString name = sheets.Value(r, 0).toString();
        if (!name.isEmpty())
            tables << name;
    }
    const QStringList existing = TCatalog(main).Tables();
    const TRecordSet bizs = main.Query(Sql::Businesses::Ids());
    for (int r = 0; r < bizs.RowCount(); ++r) {
        const QString name = QStringLiteral("tcBiz%1GroupInfo").arg(bizs.Value(r, 0).toInt());
        // Matched without regard to case.
        if (existing.contains(name, Qt::CaseInsensitive))
            tables << name;
    }

    // One transaction for the whole copy: a new file is written once rather than per table.
    TTransaction transaction(rec);
    for (const QString& table : tables) {
        // tcBiz gets only the row of this business; every other table gets its template rows.
        if (table == u"tcBiz") {
            CopyTable(main, rec, table, true, {Sql::ReportFile::BusinessRow(), {bizId}});
            continue;
        }
        try {
            CopyTable(main, rec, table, true, Sql::ReportFile::TemplateRows());
        } catch (const EDatabaseError&) {
            // A table the template lacks is no reason to stop: the case works without it.
        }
    }
    transaction.Commit();
}

QString CreateReportFile(int bizId, const QString& bizName) {
    TDataMain& data = Data();
    const QString path = TempReportFileName(bizName, GetNow());
    // Set before the file exists, and cleared again on any failure below.
    SetCurReportFile(path);
    data.DisconnectRec();
    bool created = false;
    // The new file is whole or gone: the template tables and the case rows are written in one
    // transaction, and any failure removes the file.
    try {
        // The handle Create returns is released at once; the file is then opened through
        // ConnectRec.
        TDatabase::Create(path).reset();
        // Set only once the file exists, so the cleanup deletes only a file this call made.
        created = true;
        data.ConnectRec(path);
        TDatabase& rec = *data.RecConn();
        TTransaction transaction(rec);
        CopyTemplateTables(bizId);
        const QString guid = NewGUIDString();
        try {
            // A failing probe leads to AddCaseGuid being run on the report file.
            OpenMainSQL(Sql::ReportFile::ProbeCaseGuid());
        } catch (const EDatabaseError&) {
            rec.Execute(Sql::ReportFile::AddCaseGuid());
        }
        const TRecordSet proc = OpenMainSQL(Sql::Businesses::ProcessDefinition(), {bizId});
        // A business without a process definition gets 0.
        const int procDefId = proc.RowCount() > 0 ? VarToInt(proc.Value(0, 0)) : 0;
        // The case is numbered 1, the same number ReportRecID falls back to.
        rec.Execute(Sql::ReportFile::InsertCase(), {1, bizId, procDefId, guid});
        rec.Execute(Sql::ReportFile::InsertCasePublic(), {1, bizName});
        transaction.Commit();
        // Made after the commit; if the folder cannot be made, the exception removes the file like
        // any other failure.
        if (!QDir().mkpath(AttachmentFolderOf(path)))
            throw EDatabaseError(
                QStringLiteral("无法建立要件文件夹“%1”。").arg(AttachmentFolderOf(path)));
    } catch (...) {
        // The connection is closed before the file is removed.
        data.DisconnectRec();
        if (created)
            QFile::remove(path);
        SetCurReportFile(QString());
        throw;
    }
    return path;
}

int GetReportBizID() {
    try {
        const TRecordSet rec = OpenRecSQL(Sql::ReportFile::BusinessOfCase());
        // 0 when the file has no case or no business id, when the business is unknown, and on any
        // error.
        if (rec.RowCount() == 0 || rec.Value(0, 0).isNull())
            return 0;
        const int bizId = VarToInt(rec.Value(0, 0));
        const TRecordSet biz = OpenMainSQL(Sql::Businesses::NameOf(), {bizId});
        if (biz.RowCount() == 0 || biz.Value(0, 0).isNull())
            return 0;
        // A successful lookup also sets the current business name.
        SetCurBizName(biz.Value(0, 0).toString());
        return bizId;
    } catch (const std::exception&) {
        return 0;
    }
}

int ReportRecID() {
    try {
        const TRecordSet rs = OpenRecSQL(Sql::ReportFile::CaseId());
        if (rs.RowCount() > 0 && !rs.Value(0, 0).isNull())
            return VarToInt(rs.Value(0, 0));
    } catch (const std::exception&) {
        // Every report file holds case 1; a file without toRec was refused when it was opened.
    }
    return 1;
}

QString SaveReportFileAs(QString& dispName, bool& isNew) {
    // An already-saved file gets an empty string and nothing is asked.
    if (!isNew)
        return QString();
    TDataMain& data = Data();
    for (;;) {
        QString chosen =
            Prompts().SaveFile(QStringLiteral("请输入报件文件名称"), WorkPath() + dispName,
                               QStringLiteral("Access文件 (*.mdb *.MDB)"));
        // Cancelling returns kSaveCancelledMarker; every other rejected choice loops back to the
        // file dialog.
        if (chosen.isEmpty())
            return kSaveCancelledMarker;
        // The attachment folder is the file's name without its extension, so a report file
        // always carries ".mdb".
        if (QFileInfo(chosen).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) != 0)
            chosen += QStringLiteral(".mdb");
        chosen = SamePath(chosen);
        // Compared upper-cased, so the reserved name is refused in any case.
        if (QFileInfo(chosen).fileName().toUpper() == u"FILORA.MDB") {
            ShowInfo(
                QStringLiteral("Filora.mdb为系统保留文件名，不能用于电子报件文件，请重新选择"
                               "文件名！"));
            continue;
        }
        const QString tempBase = SamePath(WorkPath() + AttachmentFolderOf(dispName));
        const QString newBase = AttachmentFolderOf(chosen);
        // Same base: the file already lies there and nothing is moved; it is only marked as saved.
        if (tempBase != newBase) {
            if (QFileInfo::exists(newBase) || QFileInfo::exists(chosen)) {
                if (Prompts().Ask(TPromptKind::Confirmation,
                                  QStringLiteral("文件已经存在，覆盖原有文件请选择［是］，重新输入"
                                                 "文件名请选择［否］？"),
                                  TPromptButtons::YesNo) != TPromptAnswer::Yes)
                    continue;
            }
            // E.g. tempBase "/w/A" and newBase "/w/A/B" would move the folder into itself.
            if (newBase.startsWith(tempBase + u'/')) {
                ShowWarning(
                    QStringLiteral("报件文件不能保存在它自己的附件文件夹中，请重新选择文件名！"));
                continue;
            }
            const QString oldFile = tempBase + QStringLiteral(".mdb");
            // Naming is part of a save: what the window wrote goes along with the file.
            if (TDatabase* rec = data.RecConn())
                rec->CommitHeld();
            data.DisconnectRec();
            // A folder of the new base name that is not this report's attachment folder is
            // replaced too: it would otherwise pass for the attachments of the report.
            TReplacingMove folderMove(tempBase, newBase);
            // Run in order, folder first, so a failing folder move never runs the file move.
            TReplacingMove fileMove(oldFile, chosen);
            QString failure;
            if (!folderMove.Run())
                failure = folderMove.TrashFailed()
                              ? TrashFailedText(newBase)
                              : QStringLiteral("附件文件夹“%1”不能移到“%2”").arg(tempBase, newBase);
            else if (!fileMove.Run())
                failure = fileMove.TrashFailed()
                              ? TrashFailedText(chosen)
                              : QStringLiteral("报件文件“%1”不能移到“%2”").arg(oldFile, chosen);
            if (!failure.isEmpty()) {
                // Read before Undo, which leaves the TrashFailed flags as they are.
                const bool trashFailed = folderMove.TrashFailed() || fileMove.TrashFailed();
                // Undone in reverse order, file first, then folder, and the old file is connected
                // again before the user picks another name.
                fileMove.Undo();
                folderMove.Undo();
                data.ConnectRec(oldFile);
                if (trashFailed)
                    ShowError(failure);
                else
                    ShowWarning(failure +
                                QStringLiteral("（目标位置不可写或已被占用）。报件仍保存在原处，"
                                               "请重新选择文件名！"));
                continue;
            }
            // The commits drop the destructors' undo, so anything replaced stays in the trash.
            data.ConnectRec(chosen);
            fileMove.Commit();
            folderMove.Commit();
            dispName = QFileInfo(chosen).fileName();
            // Page locations start with the attachment folder's own name, so they are rewritten to
            // the new base's name.
            RewriteStorageLocations(QFileInfo(newBase).fileName());
        }
        isNew = false;
        SetCurReportFile(chosen);
        return chosen;
    }
}

void DeleteTempReportFile(const QString& dispName, bool isNew) {
    if (!isNew)
        return;
    // The display name of a temporary file is a plain name in the program folder; anything
    // else is not ours to delete.
    if (dispName.isEmpty() || QFileInfo(dispName).fileName() != dispName || dispName == u"." ||
        dispName == u".." || !dispName.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
        dispName.compare(QLatin1String(kConfigDatabaseName), Qt::CaseInsensitive) == 0)
        return;
    const QString folder = WorkPath() + AttachmentFolderOf(dispName);
    // The folder goes first, then the connection is closed and the file removed; failures are
    // ignored.
    if (QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
    if (TDataMain* d = TDataMain::Instance())
        d->DisconnectRec();
    QFile::remove(WorkPath() + dispName);
}

void AddRecentFile(const QString& path) {
    // Already first: nothing changes.
    if (ReadMru(1) == path)
        return;
    // k is how many slots move down by one. For a path not in the list k is 8, so MRU1..MRU8 move
    // to MRU2..MRU9 and the old MRU9 is dropped. For a path in MRU4 k is 3, so MRU1..MRU3 move
    // down and MRU4 is overwritten.
    int k = kRecentCount - 1;
    for (int n = 1; n <= kRecentCount; ++n) {
        // When the path is in more than one slot, the last slot found decides k.
        if (ReadMru(n) == path)
            k = n - 1;
    }
    for (int n = k; n >= 1; --n) {
        const QString value = ReadMru(n);
        // Empty slots are not copied down.
        if (!value.isEmpty())
            WriteMru(n + 1, value);
    }
    WriteMru(1, path);
}

QStringList LoadRecentFiles() {
    QStringList files;
    // On first use nine empty values are written so the key exists, and the list comes back empty.
    if (!RegKeyExists(TRegRoot::CurrentUser, RecentFileRegKey())) {
        for (int n = 1; n <= kRecentCount; ++n)
            WriteMru(n, QString());
        return files;
    }
    for (int n = 1; n <= kRecentCount; ++n) {
        const QString path = ReadMru(n);
        // Entries whose file no longer exists are left out here but stay in the registry.
        if (!path.isEmpty() && QFileInfo::exists(path))
            files << path;
    }
    return files;
}
