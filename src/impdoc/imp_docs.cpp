/*
 * Keeps a case's documents and their page files in memory, records edits to them and saves them to
 * the report database so that an interrupted save can be finished or undone. Pages are edited as
 * working copies in a work folder. Save copies or moves them into the attachment folder under work
 * names and writes a note of the file moves. It writes the rows in a durable transaction and
 * applies the note only on commit, taking the copies back on rollback. A note left by a crash is
 * settled by Prepare, Recover, Save or FinishInterruptedImpDocSave, which ask the database whether
 * the rows were committed. The file also syncs document fields into the sheets, deletes the
 * documents of group records and checks the attachment folder against the rows.
 */
#include "impdoc/imp_docs.h"

#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

#include "data/queries.h"
#include "platform/archive/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/system/files.h"
#include "platform/ui/prompts.h"

namespace {

Q_LOGGING_CATEGORY(lcDocuments, "filora.documents")

const QString kClosedText = QStringLiteral("报件文件已经关闭，要件不能再读取或保存。");

// A NULL column gives the fallback, while a stored 0 stays 0.
int IntOr(const QVariant& v, int fallback) {
    return v.isNull() ? fallback : v.toInt();
}

QVariant NullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// CaseOnly also takes a GUID made only of spaces. For Document, Load itself compares the number.
bool InScope(const TImpDocScope& scope, const QString& guid) {
    switch (scope.Kind) {
        case TImpDocScope::TKind::All:
            return true;
        case TImpDocScope::TKind::CaseOnly:
            return guid.trimmed().isEmpty();
        case TImpDocScope::TKind::Record:
            return guid == scope.RecordGUID;
        case TImpDocScope::TKind::Document:
            return true;  // chosen by number
    }
    return true;
}

// Replaces a file by another in one step, as the file system renames.
bool ReplaceFile(const QString& from, const QString& to) {
    // Uses the C rename with the names in the local 8-bit encoding; true on a return of 0. A
    // rename does not cross file systems, which is why CopyPagesToStore falls back to copying.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// One line of the note of a pending save.
struct TNoteLine {
    bool Put = false;
    QString WorkName;   // put: the copy's name in the attachment folder
    QString FinalName;  // the page file's name
    int RecID = 0, Num = 0, Page = 0, ContentID = 0;
};

// A note line is seven tab-separated fields. Lines of another length or kind, and lines whose
// names fail IsPlainFileName, are dropped. A note that cannot be opened gives an empty list, which
// RecoverSave then treats as uncommitted and removes.
QList<TNoteLine> ReadNote(const QString& path) {
    QList<TNoteLine> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList p = QString::fromUtf8(raw).split(u'\t');
        if (p.size() != 7 || (p[0] != u"put" && p[0] != u"del"))
            continue;
        // The field order is kind, work name, final name, RecID, Num, Page, ContentID; text that
        // is not a number reads as 0.
        TNoteLine l{p[0] == u"put", p[1],         p[2],        p[3].toInt(),
                    p[4].toInt(),   p[5].toInt(), p[6].toInt()};
        if ((l.Put && !IsPlainFileName(l.WorkName)) || !IsPlainFileName(l.FinalName))
            continue;
        lines.append(l);
    }
    return lines;
}

bool WriteNote(const QString& path, const QList<TNoteLine>& lines) {
    // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the whole
    // note or none.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const TNoteLine& l : lines) {
        const QString line = QStringList{l.Put ? QStringLiteral("put") : QStringLiteral("del"),
                                         l.WorkName,
                                         l.FinalName,
                                         QString::number(l.RecID),
                                         QString::number(l.Num),
                                         QString::number(l.Page),
                                         QString::number(l.ContentID)}
                                 .join(u'\t');
        // Each line ends in a newline, so the last piece that ReadNote splits off is empty and
        // fails its field-count check.
        f.write(line.toUtf8() + '\n');
    }
    return f.commit();
}

int Count(TDatabase& db, const QString& sql, const QVariantList& params) {
    const TRecordSet rs = db.Query(sql, params);
    // Reads the first column of the first row, or 0 when the query gives no row.
    return rs.RowCount() ? rs.Value(0, 0).toInt() : 0;
}

// Finishes the moves of a note: what the file says was committed goes in place, the rest is
// thrown away.
void ApplyNote(const QString& folder, const QList<TNoteLine>& lines, bool committed) {
    // Deletions run first, and only when committed. Puts then move each work file over its final
    // name when committed; a work file already gone (moved by an earlier apply) is skipped.
    // Uncommitted puts are deleted, and uncommitted deletions leave the files in place.
    for (const TNoteLine& l : lines) {
        if (!l.Put && committed)
            QFile::remove(folder + u'/' + l.FinalName);
    }
    for (const TNoteLine& l : lines) {
        if (!l.Put)
            continue;
        const QString work = folder + u'/' + l.WorkName;
        if (committed && QFileInfo::exists(work))
            ReplaceFile(work, folder + u'/' + l.FinalName);
        else
            QFile::remove(work);
    }
}

// A page row deleted, and the stored file that goes with it: empty when another row still
// names its content, the page is kept by a file server, or its location names no plain file.
struct TGonePage {
    QString File;
    int ContentID = 0;
};
// The row is read before it is deleted so that its content id, location (column 1) and save type
// (column 2) are still known. Uses are counted after the delete, so the row itself no longer
// counts. Example: if two rows share content 7 and one is deleted, one use remains and the file is
// kept.
TGonePage DeletePageRow(TDatabase& rec, int recID, int num, int page) {
    const TRecordSet row = rec.Query(Sql::Documents::Page(), {recID, num, page});
    if (row.RowCount() == 0)
        return {};
    TGonePage gone{FileNameOfLocation(row.Value(0, 1).toString()), row.Value(0, 0).toInt()};
    rec.Execute(Sql::Documents::DeletePage(), {recID, num, page});
    if (row.Value(0, 2).toInt() != 0 ||
        (gone.ContentID != 0 && Count(rec, Sql::Documents::ContentUses(), {gone.ContentID}) > 0))
        gone.File.clear();
    return gone;
}

// Only the first line is judged. The first put decides by whether its page row now names its new
// content. With no put, the first deletion decides by whether its row is gone. An empty note
// counts as not committed.
bool NoteCommitted(TDatabase& rec, const QList<TNoteLine>& lines) {
    for (const TNoteLine& l : lines) {
        if (l.Put)
            return Count(rec, Sql::Documents::PageHasContent(),
                         {l.RecID, l.Num, l.Page, l.ContentID}) > 0;
    }
    for (const TNoteLine& l : lines)
        return Count(rec, Sql::Documents::PageHasContent(),
                     {l.RecID, l.Num, l.Page, l.ContentID}) == 0;
    return false;
}

}  // namespace

// 0 for a document without pages, so AddPage's default then picks page 1.
int TImpDoc::MaxPage() const {
    int max = 0;
    for (const auto& p : Pages)
        max = std::max(max, p->ImpDocPage);
    return max;
}

int TImpDoc::IndexOf(const TImpDocPage* page) const {
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i].get() == page)
            return static_cast<int>(i);
    return -1;
}

// The case's alias selects a document group. A failed alias query leaves the alias empty, and no
// group row or a NULL group means every type of the business is listed. A database error returns
// the types read before it; a DefaultCount of 0 becomes 1.
QList<TImpDocType> GetBizImpDocTypes(TDatabase& mainConn, TDatabase& recConn, int bizID,
                                     int recID) {
    QList<TImpDocType> types;
    try {
        QString alias;
        try {
            const TRecordSet a = recConn.Query(Sql::Documents::AliasOfCase(), {recID});
            if (a.RowCount())
                alias = a.Value(0, 0).toString();
        } catch (const EDatabaseError&) {
        }
        int group = -1;
        const TRecordSet g =
            mainConn.Query(Sql::Businesses::DocumentGroupOfAlias(), {bizID, alias});
        if (g.RowCount())
            group = IntOr(g.Value(0, 0), -1);
        const TRecordSet rs =
            group == -1 ? mainConn.Query(Sql::Businesses::DocumentTypes(), {bizID})
                        : mainConn.Query(Sql::Businesses::DocumentTypesOfGroup(), {bizID, group});
        for (int r = 0; r < rs.RowCount(); ++r) {
            TImpDocType t;
            t.ImpDocID = rs.Value(r, QStringLiteral("ImpDocID")).toInt();
            t.ImpDocName = rs.Value(r, QStringLiteral("ImpDocName")).toString();
            t.ImpDocDescription = rs.Value(r, QStringLiteral("ImpDocDescription")).toString();
            const int count = rs.Value(r, QStringLiteral("DefaultCount")).toInt();
            t.DefaultCount = count == 0 ? 1 : count;
            t.AppendDes = rs.Value(r, QStringLiteral("AppendDes")).toString();
            types.append(t);
        }
    } catch (const EDatabaseError&) {
    }
    return types;
}

// ---------------------------------------------------------------------------------------

TImpDocCase::TImpDocCase(TDatabase& recConn, TDatabase& mainConn, TCase c)
    : Rec_(&recConn), Main_(mainConn), Case_(std::move(c)) {}

// OwnWorkFolder_ is set only from PrepareWorkFolder, so a folder this case did not prepare is
// never removed here.
TImpDocCase::~TImpDocCase() {
    // The working folder was this case's alone: nothing another window shows is in it.
    if (OwnWorkFolder_)
        QDir(Paths_.Work).removeRecursively();
}

// Returns 0 when ready, 1 when no valid storage path exists and 2 when the attachment folder
// cannot be made. Work is kept across the path lookup, and the folder is prepared only once.
// Recover runs last because it needs the paths. The size limit is in decimal megabytes: 5 gives
// 5,000,000 bytes.
int TImpDocCase::Prepare() {
    const QString work = Paths_.Work;
    Paths_ = GetImpDocStoragePath(Case_.ReportFile);
    Paths_.Work = work;
    if (!Paths_.Valid())
        return 1;
    if (!QFileInfo(Paths_.AttachmentFolder()).isDir() && !QDir().mkdir(Paths_.AttachmentFolder()))
        return 2;
    if (!OwnWorkFolder_)
        OwnWorkFolder_ = PrepareWorkFolder(Paths_);
    MaxFileSizeMB_ = MaxImpDocFileSizeMegabytes(Main_);
    MaxFileSize_ = qint64(MaxFileSizeMB_) * 1000000;
    Recover();
    return 0;
}

namespace {

// Finishes or undoes the moves of an interrupted save, by what the report file holds.
void RecoverSave(TDatabase& rec, const QString& folder) {
    // The note is removed only after it has been applied. A database error keeps both the note and
    // the files for the next attempt.
    const QString note = folder + u'/' + kSaveNoteName;
    if (!QFileInfo::exists(note))
        return;
    const QList<TNoteLine> lines = ReadNote(note);
    try {
        ApplyNote(folder, lines, NoteCommitted(rec, lines));
        QFile::remove(note);
    } catch (const EDatabaseError&) {
        // The file cannot be read now; the next load decides.
    }
}

}  // namespace

void TImpDocCase::Recover() {
    if (!Rec_)
        return;
    // Inside a transaction begun for a save this connection sees its own uncommitted rows: a
    // note is then a save still waiting for that transaction, which puts its files in place
    // itself. The writes the input window holds touch no page.
    if (Rec_->TransactionDepth() <= (Rec_->Holding() ? 1 : 0))
        RecoverSave(*Rec_, Paths_.AttachmentFolder());
}

// Work stays as it is; only Root and Base follow the moved file. With an invalid new path, only
// the connection and the report file name change.
void TImpDocCase::Reconnect(TDatabase& recConn, const QString& reportFile) {
    Rec_ = &recConn;
    Case_.ReportFile = reportFile;
    const TImpDocPaths moved = GetImpDocStoragePath(reportFile);
    if (!moved.Valid())
        return;
    Paths_.Root = moved.Root;
    Paths_.Base = moved.Base;
    // The rows were given the new folder's name as the file moved; the pages held here follow.
    for (const auto& d : Docs_)
        for (const auto& p : d->Pages)
            p->ImpDocStorageLoc = StorageLocation(Paths_.Base, p->FileName);
    for (TContent& c : Contents_)
        c.StorageLoc = StorageLocation(Paths_.Base, c.FileName);
}

// Needs no open case: it returns at once when there is no note, and otherwise opens its own
// connection to settle it.
void FinishInterruptedImpDocSave(const QString& reportFile) {
    const TImpDocPaths paths = GetImpDocStoragePath(reportFile);
    if (!paths.Valid() || !QFileInfo::exists(paths.AttachmentFolder() + u'/' + kSaveNoteName))
        return;
    try {
        auto rec = TDatabase::Open(reportFile);
        RecoverSave(*rec, paths.AttachmentFolder());
    } catch (const EDatabaseError&) {
    }
}

// The working files of unsaved pages are removed while PagesToStore_ still lists them. After that,
// every pending list is emptied. Whether the PartID columns exist is remembered for the SQL text
// of WriteRows. LastImpDocNum_ comes from the stored maximum, so new numbers rise above documents
// outside the scope too.
void TImpDocCase::Load(const TImpDocScope& scope) {
    if (!Rec_)
        throw EDatabaseError(kClosedText);
    Scope_ = scope;
    // Copies changed and not saved must not be shown as the stored pages.
    for (TImpDocPage* p : PagesToStore_)
        QFile::remove(WorkingFile(*p));
    Docs_.clear();
    Contents_.clear();
    PagesToStore_.clear();
    DeletedPages_.clear();
    DeletedDocs_.clear();
    Modified_ = false;

    const TRecordSet docs = Rec_->Query(Sql::Documents::OfCase(), {Case_.RecID});
    const TRecordSet pages = Rec_->Query(Sql::Documents::PagesOfCase(), {Case_.RecID});
    const int docPart = docs.FieldIndex(QStringLiteral("PartID"));
    const int pagePart = pages.FieldIndex(QStringLiteral("PartID"));
    HasDocPartID_ = docPart >= 0;
    HasPagePartID_ = pagePart >= 0;
    const TRecordSet max = Rec_->Query(Sql::Documents::MaxNum(), {Case_.RecID});
    LastImpDocNum_ = max.RowCount() ? IntOr(max.Value(0, 0), 0) : 0;

    for (int r = 0; r < docs.RowCount(); ++r) {
        const QString guid = docs.Value(r, QStringLiteral("RecordGUID")).toString();
        const int num = docs.Value(r, QStringLiteral("ImpDocNum")).toInt();
        if (!InScope(scope, guid) ||
            (scope.Kind == TImpDocScope::TKind::Document && num != scope.ImpDocNum))
            continue;
        auto d = std::make_unique<TImpDoc>();
        d->ImpDocNum = num;
        d->ImpDocID = docs.Value(r, QStringLiteral("ImpDocID")).toInt();
        d->ImpDocName = docs.Value(r, QStringLiteral("ImpDocName")).toString();
        d->ImpDocDescription = docs.Value(r, QStringLiteral("ImpDocDescription")).toString();
        // A document that a sheet's check box put on the list has no count: one copy, as the
        // window shows it.
        const int count = docs.Value(r, QStringLiteral("ImpDocCount")).toInt();
        // A count outside 1 to 100, including 0 from NULL, is shown as 1.
        d->ImpDocCount = count >= 1 && count <= 100 ? count : 1;
        d->AppendDes = docs.Value(r, QStringLiteral("AppendDes")).toString();
        // A missing column or a NULL PartID gives the case's user.
        d->PartID = docPart >= 0 ? IntOr(docs.Value(r, docPart), Case_.UserID) : Case_.UserID;
        d->RecordGUID = guid;
        d->DisplayOrder = static_cast<int>(Docs_.size());
        Docs_.push_back(std::move(d));
    }

    // Each stored content counts the page rows that name it.
    const int cidCol = pages.FieldIndex(QStringLiteral("ImpDocContentID"));
    const int typeCol = pages.FieldIndex(QStringLiteral("ImpDocSaveType"));
    // The uses are counted over every page row of the case, including the pages of documents
    // outside the scope. Only save type 0 counts.
    for (int r = 0; r < pages.RowCount(); ++r) {
        const int cid = pages.Value(r, cidCol).toInt();
        if (cid != 0 && pages.Value(r, typeCol).toInt() == 0)
            ++Contents_[cid].RefCount;
    }
    for (int r = 0; r < pages.RowCount(); ++r) {
        // Pages whose document was filtered out by the scope are skipped.
        TImpDoc* d = Doc(pages.Value(r, QStringLiteral("ImpDocNum")).toInt());
        if (!d)
            continue;
        auto p = std::make_unique<TImpDocPage>();
        p->ImpDocNum = d->ImpDocNum;
        p->ImpDocPage = pages.Value(r, QStringLiteral("ImpDocPage")).toInt();
        p->ImpDocContentID = pages.Value(r, cidCol).toInt();
        p->ImpDocSaveType = pages.Value(r, typeCol).toInt();
        p->PartID = pagePart >= 0 ? IntOr(pages.Value(r, pagePart), Case_.UserID) : Case_.UserID;
        p->ImpDocStorageLoc = pages.Value(r, QStringLiteral("ImpDocStorageLoc")).toString();
        p->FileName = FileNameOfLocation(p->ImpDocStorageLoc);
        p->ImpDocPrefix = PrefixOfFileName(p->FileName);
        p->Loaded = true;
        if (p->ImpDocContentID != 0 && p->ImpDocSaveType == 0) {
            TContent& c = Contents_[p->ImpDocContentID];
            c.StorageLoc = p->ImpDocStorageLoc;
            c.FileName = p->FileName;
            c.Prefix = p->ImpDocPrefix;
            // Pages with content 0 or another save type keep the page's default RefCount.
            p->RefCount = c.RefCount;
        }
        d->Pages.push_back(std::move(p));
    }
}

// All documents are loaded to search, then the case is reloaded with only the one found. With no
// number given, a name match of the same type (any type when impDocID ≤ 0) comes first, then a
// name match alone; !found keeps the first hit. When nothing is found, a new document is made
// under the Document scope, so it gets no RecordGUID.
int TImpDocCase::LoadRelated(int impDocNum, int impDocID, const QString& name) {
    Load(TImpDocScope::All());
    int found = 0;
    const auto find = [&](auto match) {
        for (const auto& d : Docs_)
            if (!found && match(*d))
                found = d->ImpDocNum;
    };
    if (impDocNum > 0) {
        find([&](const TImpDoc& d) { return d.ImpDocNum == impDocNum; });
    } else {
        find([&](const TImpDoc& d) {
            return (impDocID <= 0 || d.ImpDocID == impDocID) && d.ImpDocName == name;
        });
        // A document of that name under another type is still the one meant: a second one
        // would give the case two documents of one name.
        find([&](const TImpDoc& d) { return d.ImpDocName == name; });
    }
    Load(TImpDocScope::Document(found));
    if (found == 0) {
        found = NewDocument(name, std::max(0, impDocID), 1)->ImpDocNum;
        // Made so that pages can be added at once; until they are, there is nothing to save.
        Modified_ = false;
    }
    return found;
}

TImpDoc* TImpDocCase::Doc(int impDocNum) const {
    for (const auto& d : Docs_)
        if (d->ImpDocNum == impDocNum)
            return d.get();
    return nullptr;
}

int TImpDocCase::PageCount() const {
    int n = 0;
    for (const auto& d : Docs_)
        n += static_cast<int>(d->Pages.size());
    return n;
}

TImpDoc* TImpDocCase::NewDocument(const QString& name, int impDocID, int count,
                                  const QString& appendDes) {
    auto d = std::make_unique<TImpDoc>();
    // The number is provisional: NumberNewDocuments may change it at save time if the database
    // moved on.
    d->ImpDocNum = ++LastImpDocNum_;
    d->ImpDocID = impDocID;
    d->ImpDocName = name.left(255);
    d->ImpDocCount = count >= 1 && count <= 100 ? count : 1;
    d->AppendDes = appendDes.left(20);
    d->PartID = Case_.UserID;
    d->DisplayOrder = static_cast<int>(Docs_.size());
    if (Scope_.Kind == TImpDocScope::TKind::Record)
        d->RecordGUID = Scope_.RecordGUID;
    d->New = true;
    Docs_.push_back(std::move(d));
    Modified_ = true;
    return Docs_.back().get();
}

// The pages go from the back, so the index of each page stays valid. doc must be in Docs_, because
// the iterator from find_if is erased unchecked. A new document leaves no row to delete.
void TImpDocCase::DeleteDocument(TImpDoc* doc) {
    while (!doc->Pages.empty())
        DeletePage(doc, doc->Pages.back().get());
    if (!doc->New)
        DeletedDocs_.append(doc->ImpDocNum);
    Docs_.erase(
        std::find_if(Docs_.begin(), Docs_.end(), [doc](const auto& d) { return d.get() == doc; }));
    RenumberDisplayOrder();
    Modified_ = true;
}

// Example: after index 1 of three is removed, the former index 2 gets order 1 and is marked
// Changed, so its row is updated.
void TImpDocCase::RenumberDisplayOrder() {
    for (size_t i = 0; i < Docs_.size(); ++i) {
        if (Docs_[i]->DisplayOrder != static_cast<int>(i)) {
            Docs_[i]->DisplayOrder = static_cast<int>(i);
            Docs_[i]->Changed = true;
        }
    }
}

// Pointers not in Docs_ are ignored. Documents missing from order keep their relative order after
// the listed ones.
void TImpDocCase::Reorder(const QList<TImpDoc*>& order) {
    std::vector<std::unique_ptr<TImpDoc>> sorted;
    for (TImpDoc* d : order) {
        auto it = std::find_if(Docs_.begin(), Docs_.end(),
                               [d](const auto& own) { return own.get() == d; });
        if (it != Docs_.end()) {
            sorted.push_back(std::move(*it));
            Docs_.erase(it);
        }
    }
    for (auto& rest : Docs_)
        sorted.push_back(std::move(rest));
    Docs_ = std::move(sorted);
    RenumberDisplayOrder();
    Modified_ = true;
}

void TImpDocCase::SetName(TImpDoc* doc, const QString& name) {
    // The truncated text is compared, so setting a name already stored cut to 255 characters marks
    // nothing as changed.
    if (doc->ImpDocName == name.left(255))
        return;
    doc->ImpDocName = name.left(255);
    doc->Changed = Modified_ = true;
}

void TImpDocCase::SetDescription(TImpDoc* doc, const QString& text) {
    if (doc->ImpDocDescription == text.left(240))
        return;
    doc->ImpDocDescription = text.left(240);
    doc->Changed = Modified_ = true;
}

void TImpDocCase::SetAppendDes(TImpDoc* doc, const QString& text) {
    if (doc->AppendDes == text.left(20))
        return;
    doc->AppendDes = text.left(20);
    doc->Changed = Modified_ = true;
}

// An out-of-range count still stores 1 and returns false. Example: 0 sets the count to 1 and gives
// false.
bool TImpDocCase::SetCount(TImpDoc* doc, int count) {
    const bool good = count >= 1 && count <= 100;
    const int value = good ? count : 1;
    if (doc->ImpDocCount != value) {
        doc->ImpDocCount = value;
        doc->Changed = Modified_ = true;
    }
    return good;
}

// A limit of 0 or less turns the check off. A missing file has size 0 and passes.
bool TImpDocCase::TooLarge(const QString& path) const {
    return MaxFileSize_ > 0 && QFileInfo(path).size() > MaxFileSize_;
}

TImpDocPage* TImpDocCase::NewPage(TImpDoc* doc, int page, const QString& fileName) {
    auto p = std::make_unique<TImpDocPage>();
    p->ImpDocNum = doc->ImpDocNum;
    p->ImpDocPage = page;
    p->PartID = Case_.UserID;
    p->FileName = fileName;
    p->ImpDocPrefix = PagePrefix(Case_.RecID, doc->ImpDocNum, page);
    p->ImpDocStorageLoc = StorageLocation(Paths_.Base, fileName);
    doc->Pages.push_back(std::move(p));
    TImpDocPage* added = doc->Pages.back().get();
    PagesToStore_.append(added);
    Modified_ = true;
    return added;
}

// page ≤ 0 means the next page after the highest. An empty working path, or a source that is not a
// file, gives nullptr. Copying is skipped when the source is the working file itself.
// WorkingCopies_ lets RemoveWorkingCopies clear the copy later.
TImpDocPage* TImpDocCase::AddPage(TImpDoc* doc, const QString& sourcePath, int page) {
    if (page <= 0)
        page = doc->MaxPage() + 1;
    const QString name =
        PageFileName(Case_.RecID, doc->ImpDocNum, page, QFileInfo(sourcePath).fileName());
    const QString working = Paths_.WorkingFile(name);
    if (working.isEmpty() || !QFileInfo(sourcePath).isFile())
        return nullptr;
    QDir().mkpath(Paths_.Work);
    if (QFileInfo(sourcePath).absoluteFilePath() != QFileInfo(working).absoluteFilePath() &&
        !CopyFileContents(sourcePath, working))
        return nullptr;
    WorkingCopies_.append(working);
    return NewPage(doc, page, name);
}

// A page not in doc is ignored. The page is taken out of PagesToStore_ before erase destroys it.
// Example: the current page is 3 of 3 and one page is deleted, so it becomes 2; deleting every
// page gives 1.
void TImpDocCase::DeletePage(TImpDoc* doc, TImpDocPage* page) {
    const int at = doc->IndexOf(page);
    if (at < 0)
        return;
    if (page->Loaded)
        DeletedPages_.append({page->ImpDocNum, page->ImpDocPage});
    PagesToStore_.removeAll(page);
    QFile::remove(WorkingFile(*page));
    doc->Pages.erase(doc->Pages.begin() + at);
    if (doc->CurrentPage > static_cast<int>(doc->Pages.size()))
        doc->CurrentPage = std::max(1, static_cast<int>(doc->Pages.size()));
    Modified_ = true;
}

void TImpDocCase::PageEdited(TImpDocPage* page) {
    if (!PagesToStore_.contains(page))
        PagesToStore_.append(page);
    Modified_ = true;
}

QString TImpDocCase::WorkingFile(const TImpDocPage& page) const {
    return Paths_.WorkingFile(page.FileName);
}

// The working copy comes first, since it may hold unsaved edits. A page of another save type has
// no stored file here. A stored file is copied to the work folder only when it is first asked for.
QString TImpDocCase::FetchPageFile(const TImpDocPage& page) {
    const QString working = WorkingFile(page);
    if (working.isEmpty())
        return QString();
    if (QFileInfo::exists(working))
        return working;
    if (page.ImpDocSaveType != 0)
        return QString();
    const QString stored = Paths_.StoredFile(page.FileName);
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        return QString();
    QDir().mkpath(Paths_.Work);
    if (!CopyFileContents(stored, working))
        return QString();
    WorkingCopies_.append(working);
    return working;
}

void TImpDocCase::RemoveWorkingCopies() {
    for (const QString& f : WorkingCopies_)
        QFile::remove(f);
    WorkingCopies_.clear();
}

// Names are compared exactly, without trimming, after sorting, so a duplicate ends up next to its
// twin. Example: "A", "B", "A" sorts to "A", "A", "B" and reports "A".
QString TImpDocCase::NameProblem() const {
    QStringList names;
    for (const auto& d : Docs_) {
        // A sheet's button may name its document with an empty name; only the documents
        // window, where names are typed, requires one.
        if (d->ImpDocName.trimmed().isEmpty() && Scope_.Kind != TImpDocScope::TKind::Document)
            return QStringLiteral("要件名称不能为空！");
        names.append(d->ImpDocName);
    }
    names.sort();
    for (int i = 1; i < names.size(); ++i) {
        if (names[i] == names[i - 1])
            return QStringLiteral("要件名称\"") + names[i] + QStringLiteral("\"有重复，请修正！");
    }
    return QString();
}

bool TImpDocCase::Fail(const QString& text) {
    LastError_ = text;
    return false;
}

// The loop goes on after a failure so that every failed page is named. Each store keeps its
// working path so that TakeBack can return a moved copy.
bool TImpDocCase::CopyPagesToStore(QList<TStore>& stores, QStringList& failed, bool move) {
    for (TImpDocPage* p : PagesToStore_) {
        const QString working = WorkingFile(*p);
        const QString stored = Paths_.StoredFile(p->FileName);
        if (working.isEmpty() || stored.isEmpty()) {
            failed.append(p->FileName);
            continue;
        }
        const QString work = WorkFileName(stored);
        // On one file system the working copy itself goes into the folder, so that a page's
        // bytes are written once; the window fetches it again when it shows it.
        if (move && ReplaceFile(working, work)) {
            stores.append({p, work, working, true});
            continue;
        }
        // A partly written work file is removed, so none is left behind.
        if (!CopyFileContents(working, work)) {
            QFile::remove(work);
            failed.append(p->FileName);
            continue;
        }
        stores.append({p, work, working, false});
    }
    return failed.isEmpty();
}

// Only names change: the old prefix is stripped and rebuilt with the new number, while files on
// disk keep their old names.
void TImpDocCase::SetNumber(TImpDoc* doc, int impDocNum) {
    doc->ImpDocNum = impDocNum;
    for (const auto& p : doc->Pages) {
        const QString name = NameWithoutPrefix(p->FileName, p->ImpDocPrefix);
        p->ImpDocNum = impDocNum;
        p->ImpDocPrefix = PagePrefix(Case_.RecID, impDocNum, p->ImpDocPage);
        p->FileName = p->ImpDocPrefix + name;
        p->ImpDocStorageLoc = StorageLocation(Paths_.Base, p->FileName);
    }
}

// taken is the highest of the stored maximum and the numbers of loaded stored documents. New
// documents are taken in their provisional order. Example: stored maximum 5 and new documents 4
// and 7: 4 becomes 6, and 7 stays because it is above 6. The pair (document, 4) is returned.
QList<std::pair<TImpDoc*, int>> TImpDocCase::NumberNewDocuments() {
    const TRecordSet max = Rec_->Query(Sql::Documents::MaxNum(), {Case_.RecID});
    int taken = max.RowCount() ? IntOr(max.Value(0, 0), 0) : 0;
    for (const auto& d : Docs_)
        if (!d->New)
            taken = std::max(taken, d->ImpDocNum);
    std::vector<TImpDoc*> fresh;
    for (const auto& d : Docs_)
        if (d->New)
            fresh.push_back(d.get());
    std::sort(fresh.begin(), fresh.end(),
              [](const TImpDoc* a, const TImpDoc* b) { return a->ImpDocNum < b->ImpDocNum; });
    QList<std::pair<TImpDoc*, int>> renumbered;
    for (TImpDoc* d : fresh) {
        if (d->ImpDocNum > taken) {
            taken = d->ImpDocNum;
            continue;
        }
        renumbered.append({d, d->ImpDocNum});
        SetNumber(d, ++taken);
    }
    return renumbered;
}

// Deletions run before inserts, so a number or page freed in this save can be written again. The
// content ids rise by one per store, in the order of stores; Save builds its note with the same
// sequence, so the two must stay in step. Each deleted file goes out as file, num, page and
// content id, joined by tabs.
void TImpDocCase::WriteRows(const QList<TStore>& stores, int firstContentID,
                            QStringList& filesToDelete) {
    const int rec = Case_.RecID;
    for (const auto& [num, page] : DeletedPages_) {
        const TGonePage gone = DeletePageRow(*Rec_, rec, num, page);
        if (!gone.File.isEmpty())
            filesToDelete.append(QStringList{gone.File, QString::number(num), QString::number(page),
                                             QString::number(gone.ContentID)}
                                     .join(u'\t'));
    }
    for (int num : DeletedDocs_) {
        Rec_->Execute(Sql::GroupRecords::DeleteDocumentPages(), {rec, num});
        Rec_->Execute(Sql::Documents::Delete(), {rec, num});
    }
    const QString docPart = HasDocPartID_ ? QStringLiteral(", PartID") : QString();
    const QString docMark = HasDocPartID_ ? QStringLiteral(", ?") : QString();
    for (const auto& d : Docs_) {
        if (d->New) {
            // The order of the parameters follows Sql::Documents::Insert. PartID comes last, and
            // only when the column exists.
            QVariantList params{rec,
                                d->ImpDocNum,
                                d->ImpDocID,
                                d->ImpDocName,
                                NullIfEmpty(d->ImpDocDescription),
                                d->ImpDocCount,
                                NullIfEmpty(d->AppendDes),
                                0,
                                d->DisplayOrder,
                                NullIfEmpty(d->RecordGUID)};
            if (HasDocPartID_)
                params.append(d->PartID);
            Rec_->Execute(Sql::Documents::Insert(docPart, docMark), params);
        } else if (d->Changed) {
            Rec_->Execute(Sql::Documents::Update(),
                          {d->ImpDocName, NullIfEmpty(d->ImpDocDescription), d->ImpDocCount,
                           NullIfEmpty(d->AppendDes), d->DisplayOrder, rec, d->ImpDocNum});
        }
    }
    const QString pagePart = HasPagePartID_ ? QStringLiteral(", PartID") : QString();
    const QString pageMark = HasPagePartID_ ? QStringLiteral(", ?") : QString();
    int cid = firstContentID;
    for (const TStore& s : stores) {
        TImpDocPage* p = s.Page;
        // A page that was already stored keeps its row and gets the new content and location.
        if (p->Loaded) {
            Rec_->Execute(Sql::Documents::SetPageContent(),
                          {cid, p->ImpDocStorageLoc, rec, p->ImpDocNum, p->ImpDocPage});
        } else {
            QVariantList params{rec, p->ImpDocNum, p->ImpDocPage, 0, p->ImpDocStorageLoc, cid};
            if (HasPagePartID_)
                params.append(p->PartID);
            Rec_->Execute(Sql::Documents::InsertPage(pagePart, pageMark), params);
        }
        ++cid;
    }
    // Runs for every loaded document, not only changed ones.
    for (const auto& d : Docs_)
        Rec_->Execute(Sql::Documents::CountPages(), {rec, d->ImpDocNum});
}

namespace {

// The copies of a save that did not come about: a moved working copy goes back to the window,
// a copy is removed.
struct TPut {
    QString WorkFile;
    QString Working;
    bool Moved;
};
const QString kNoteFailedText = QStringLiteral("无法在附件文件夹中记录保存过程。");

// A moved copy is renamed back to the window's working path. If that fails, or the page was
// copied, the work file is removed.
void TakeBack(const QList<TPut>& puts) {
    for (const TPut& p : puts) {
        if (p.Moved && ReplaceFile(p.WorkFile, p.Working))
            continue;
        QFile::remove(p.WorkFile);
    }
}

}  // namespace

// The full detail goes to the log. The cause is picked from the first matching lowercase phrase of
// the driver's message; for example, "database is locked" gives the file-in-use text, and anything
// unmatched gives the generic cannot-write text.
QString DocumentsDatabaseText(const QString& action, const QString& detail) {
    qCWarning(lcDocuments).noquote() << action << "失败：" << detail;
    const QString d = detail.toLower();
    QString cause;
    if (d.contains(QLatin1String("locked")) || d.contains(QLatin1String("busy")))
        cause = QStringLiteral("报件文件正被其他程序使用，请稍后再试");
    else if (d.contains(QLatin1String("readonly")) || d.contains(QLatin1String("read-only")))
        cause = QStringLiteral("报件文件是只读的，不能写入");
    else if (d.contains(QLatin1String("full")))
        cause = QStringLiteral("磁盘空间不足");
    else if (d.contains(QLatin1String("malformed")) || d.contains(QLatin1String("not a database")))
        cause = QStringLiteral("报件文件已损坏");
    else if (d.contains(QLatin1String("unique constraint")))
        cause = QStringLiteral("报件文件中已有相同编号的要件或要件页");
    else if (d.contains(QLatin1String("no such")))
        cause = QStringLiteral("报件文件缺少要件的表或字段");
    else
        cause = QStringLiteral("报件文件不能写入");
    return action + QStringLiteral("失败：") + cause + QStringLiteral("。详细原因已记入日志。");
}

bool TImpDocCase::Save() {
    LastError_.clear();
    Renumbered_.clear();
    if (!Rec_) {
        ShowWarning(kClosedText);
        return Fail(kClosedText);
    }
    if (!Paths_.Valid()) {
        ShowError(QStringLiteral("系统未定义保存要件路径，无法保存！"));
        return Fail(QStringLiteral("系统未定义保存要件路径，无法保存！"));
    }
    // A name problem is shown as information and nothing is written.
    if (const QString problem = NameProblem(); !problem.isEmpty()) {
        ShowInfo(problem);
        return Fail(problem);
    }
    const QString folder = Paths_.AttachmentFolder();
    QDir().mkdir(folder);
    // A note from an earlier save is settled first, because this save writes its own note to the
    // same path.
    Recover();
    RemoveStaleWorkFiles(folder);
    // Within another transaction (beyond the writes the input window holds, which the save
    // commits first) the files wait for its commit, and the window goes on showing its working
    // copies meanwhile: they are copied, not moved.
    const bool nested = Rec_->TransactionDepth() > (Rec_->Holding() ? 1 : 0);
    // The names are taken before copying, so a refusal lists every page of the save, not just the
    // failed ones.
    QStringList unstored;
    for (TImpDocPage* p : PagesToStore_)
        unstored.append(p->FileName);

    // Every page goes into the attachment folder under a work name before any row changes.
    QList<TStore> stores;
    QStringList failed;
    const bool copied = CopyPagesToStore(stores, failed, !nested);
    QList<TPut> puts;
    for (const TStore& st : stores)
        puts.append({st.WorkFile, st.Working, st.Moved});
    if (!copied) {
        TakeBack(puts);
        // Nothing of a refused save is stored: every page of it is named.
        ShowWarning(StoreFailedText(unstored));
        return Fail(StoreFailedText(unstored));
    }

    const QString notePath = folder + u'/' + kSaveNoteName;
    QList<TNoteLine> note;
    QList<std::pair<TImpDoc*, int>> renumbered;
    try {
        // Page files are moved into place once the rows are committed: the rows must be in
        // the file for good then, not held back with what the input window wrote.
        TTransaction tx(*Rec_, TTransaction::TDurable{});
        // Numbers are assigned inside the transaction, so the stored maximum it reads cannot
        // change before the rows are written.
        renumbered = NumberNewDocuments();
        const TRecordSet max = Rec_->Query(Sql::Documents::MaxContentID());
        // Example: a stored maximum of 12 gives the stores content ids 13, 14 and so on.
        const int firstContentID = (max.RowCount() ? max.Value(0, 0).toInt() : 0) + 1;
        QStringList deletes;
        WriteRows(stores, firstContentID, deletes);
        SyncImpDocFieldsToSheets(Main_, *Rec_, Case_.BizID, Case_.RecID);
        QSet<QString> putNames;
        int cid = firstContentID;
        for (const TStore& st : stores) {
            note.append({true, QFileInfo(st.WorkFile).fileName(), st.Page->FileName, Case_.RecID,
                         st.Page->ImpDocNum, st.Page->ImpDocPage, cid++});
            putNames.insert(st.Page->FileName);
        }
        // A deletion is noted only when no put reuses its name, since the put's rename replaces
        // that file anyway.
        for (const QString& d : deletes) {
            const QStringList p = d.split(u'\t');
            // A page put under the same name replaces the file anyway.
            if (!putNames.contains(p[0]))
                note.append({false, QString(), p[0], Case_.RecID, p[1].toInt(), p[2].toInt(),
                             p[3].toInt()});
        }
        // The note must exist before the commit. After a crash between commit and move,
        // NoteCommitted sees the rows and finishes the moves; a crash before the commit leaves no
        // rows, and the work files are removed.
        if (!note.isEmpty() && !WriteNote(notePath, note))
            throw EDatabaseError(kNoteFailedText);
        // The files follow the rows when they are committed for good, which inside another
        // transaction is when that one commits; its rollback takes them back.
        Rec_->OnCommit([folder, notePath, note] {
            ApplyNote(folder, note, true);
            QFile::remove(notePath);
        });
        Rec_->OnRollback([notePath, puts] {
            TakeBack(puts);
            QFile::remove(notePath);
        });
        tx.Commit();
    } catch (const EDatabaseError& e) {
        TakeBack(puts);
        QFile::remove(notePath);
        // Failed documents go back to their provisional numbers, so a retry numbers them again.
        for (auto it = renumbered.rbegin(); it != renumbered.rend(); ++it)
            SetNumber(it->first, it->second);
        // A note that could not be written is reported as a storage failure. Other errors get the
        // database explanation.
        const QString text = e.Message() == kNoteFailedText
                                 ? StoreFailedText(unstored) + e.Message()
                                 : DocumentsDatabaseText(QStringLiteral("要件保存"), e.Message());
        ShowWarning(text);
        return Fail(text);
    }
    // Maps each number the window showed to the number stored.
    for (const auto& [doc, shown] : renumbered)
        Renumbered_.insert(shown, doc->ImpDocNum);
    // A working copy left under a document's former number would pass for another page.
    for (const TStore& st : stores)
        if (!st.Moved && st.Working != WorkingFile(*st.Page))
            QFile::remove(st.Working);
    PagesToStore_.clear();
    // Reloading clears PagesToStore_ (also done just above), the deletion lists and Modified_, and
    // rereads the page files' locations.
    Load(Scope_);
    return true;
}

// ---------------------------------------------------------------------------------------

void SyncImpDocFieldsToSheets(TDatabase& mainConn, TDatabase& recConn, int bizID, int recID) {
    // run swallows the error of one statement, so one bad sheet field does not stop the others.
    const auto run = [&recConn](const QString& sql, const QVariantList& params) {
        try {
            recConn.Execute(sql, params);
        } catch (const EDatabaseError&) {
            // One statement that fails leaves the others to run.
        }
    };
    try {
        const TRecordSet checks =
            mainConn.Query(Sql::Documents::CheckFieldsOfBusiness(), {bizID, bizID});
        // For each check field of the business, the field is set when the case has a document of
        // its type, and the type's properties are copied in. Otherwise the field is cleared.
        for (int r = 0; r < checks.RowCount(); ++r) {
            try {
                const QString field = CheckIdentifier(checks.Value(r, 0).toString());
                const QString table = CheckIdentifier(checks.Value(r, 1).toString());
                const int type = checks.Value(r, 2).toInt();
                if (Count(recConn, Sql::Documents::CountOfType(), {type}) > 0) {
                    run(Sql::Documents::SetCheck(table, field), {recID});
                    const TRecordSet props =
                        mainConn.Query(Sql::Documents::PropertyFieldsOfType(), {type, bizID});
                    for (int p = 0; p < props.RowCount(); ++p) {
                        try {
                            run(Sql::Documents::CopyProperty(
                                    CheckIdentifier(props.Value(p, 1).toString()),
                                    CheckIdentifier(props.Value(p, 0).toString()),
                                    CheckIdentifier(props.Value(p, 2).toString())),
                                {type, recID});
                        } catch (const EDatabaseError&) {
                        }
                    }
                } else {
                    run(Sql::Documents::ClearCheck(table, field), {recID});
                }
            } catch (const EDatabaseError&) {
            }
        }
    } catch (const EDatabaseError&) {
    }
    try {
        const TRecordSet lists = mainConn.Query(Sql::Documents::NameListFields(), {bizID});
        const TRecordSet names = recConn.Query(Sql::Documents::NamesOfCase(), {recID});
        // For each name-list field, names of the case's documents not yet listed are added, the
        // list properties are copied, and UnlistGone then drops entries whose document is gone.
        for (int r = 0; r < lists.RowCount(); ++r) {
            try {
                const QString nameField = CheckIdentifier(lists.Value(r, 0).toString());
                const QString table = CheckIdentifier(lists.Value(r, 1).toString());
                for (int n = 0; n < names.RowCount(); ++n) {
                    const QString name = names.Value(n, 0).toString();
                    if (Count(recConn, Sql::Documents::NameListed(table, nameField),
                              {recID, name}) == 0)
                        run(Sql::Documents::ListName(table, nameField), {recID, name, recID});
                }
                const TRecordSet props =
                    mainConn.Query(Sql::Documents::ListPropertyFields(), {table});
                for (int p = 0; p < props.RowCount(); ++p) {
                    try {
                        run(Sql::Documents::CopyListProperty(
                                table, CheckIdentifier(props.Value(p, 0).toString()),
                                CheckIdentifier(props.Value(p, 1).toString()), nameField),
                            {recID});
                    } catch (const EDatabaseError&) {
                    }
                }
                run(Sql::Documents::UnlistGone(table, nameField), {recID, recID});
            } catch (const EDatabaseError&) {
            }
        }
    } catch (const EDatabaseError&) {
    }
}

// The pages are deleted row by row through DeletePageRow, so a file whose content another row
// still uses survives. The files are removed only when the deletion is committed. Paths that give
// no stored file are skipped.
void DeleteGroupRecordImpDocs(TDatabase& mainConn, TDatabase& recConn, const QString& reportFile,
                              int bizID, int recID, const QList<int>& impDocNums) {
    if (impDocNums.isEmpty())
        return;
    const TImpDocPaths paths = GetImpDocStoragePath(reportFile);
    QStringList files;
    const TRecordSet pages = recConn.Query(Sql::Documents::PagesOfCase(), {recID});
    for (int r = 0; r < pages.RowCount(); ++r) {
        const int num = pages.Value(r, QStringLiteral("ImpDocNum")).toInt();
        if (!impDocNums.contains(num))
            continue;
        const TGonePage gone = DeletePageRow(recConn, recID, num,
                                             pages.Value(r, QStringLiteral("ImpDocPage")).toInt());
        if (!gone.File.isEmpty())
            files.append(paths.StoredFile(gone.File));
    }
    for (int num : impDocNums)
        recConn.Execute(Sql::Documents::Delete(), {recID, num});
    SyncImpDocFieldsToSheets(mainConn, recConn, bizID, recID);
    // The files go once the rows are gone for good.
    recConn.OnCommit([files] {
        for (const QString& f : files)
            if (!f.isEmpty())
                QFile::remove(f);
    });
}

// Every page row's file name counts as named, whatever its save type, so such files are not
// reported as stray. Only rows of save type 0 are checked for a missing file. Work files and the
// save note in the folder are never reported.
TStorageProblems CheckAttachmentFolder(TDatabase& recConn, const QString& reportFile) {
    TStorageProblems problems;
    const TImpDocPaths paths = GetImpDocStoragePath(reportFile);
    QSet<QString> named;
    const TRecordSet pages = recConn.Query(Sql::Documents::AllPages());
    for (int r = 0; r < pages.RowCount(); ++r) {
        const QString loc = pages.Value(r, 4).toString();
        const QString file = FileNameOfLocation(loc);
        if (!file.isEmpty())
            named.insert(file);
        if (pages.Value(r, 3).toInt() != 0)
            continue;
        const QString stored = paths.StoredFile(file);
        if (stored.isEmpty() || !QFileInfo(stored).isFile())
            problems.MissingFiles.append(QStringList{pages.Value(r, 0).toString(),
                                                     pages.Value(r, 1).toString(),
                                                     pages.Value(r, 2).toString(), loc}
                                             .join(u'\t'));
    }
    const TRecordSet orphans = recConn.Query(Sql::Documents::OrphanPages());
    for (int r = 0; r < orphans.RowCount(); ++r)
        problems.OrphanPages.append(
            QStringList{orphans.Value(r, 0).toString(), orphans.Value(r, 1).toString(),
                        orphans.Value(r, 2).toString(), orphans.Value(r, 3).toString()}
                .join(u'\t'));
    const QFileInfoList files =
        QDir(paths.AttachmentFolder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files) {
        if (IsWorkFile(f.fileName()) || f.fileName() == kSaveNoteName)
            continue;
        if (!named.contains(f.fileName()))
            problems.StrayFiles.append(f.fileName());
    }
    return problems;
}
