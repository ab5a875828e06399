#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "impdoc/storage.h"

class TDatabase;

// One page of a document: its row in toRecImpDocPage and its file.
struct TImpDocPage {
    int ImpDocNum = 0;
    int ImpDocPage = 0;
    int ImpDocContentID = 0;
    int ImpDocSaveType = 0;
    int PartID = 0;
    QString FileName;  // the page file's name, with its prefix
    QString ImpDocPrefix;
    QString ImpDocStorageLoc;
    int RefCount = 1;
    bool Loaded = false;  // read from the report file, rather than added since the last save

    QString ShownName() const { return NameWithoutPrefix(FileName, ImpDocPrefix); }
};

// One document of the case: its row in toRecImpDoc and its pages in read order.
struct TImpDoc {
    int ImpDocNum = 0;
    int ImpDocID = 0;
    QString ImpDocName;
    QString ImpDocDescription;
    int ImpDocCount = 1;
    QString AppendDes;
    int PartID = 0;
    QString RecordGUID;
    int DisplayOrder = 0;
    int CurrentPage = 1;
    std::vector<std::unique_ptr<TImpDocPage>> Pages;

    bool New = false;      // not yet in the report file
    bool Changed = false;  // its row differs from the report file's

    int MaxPage() const;
    int IndexOf(const TImpDocPage* page) const;
};

// A document type of the business (tcImpDocType).
struct TImpDocType {
    int ImpDocID = 0;
    QString ImpDocName;
    QString ImpDocDescription;
    int DefaultCount = 1;
    QString AppendDes;
};
// The document types offered for a case: those of the document group of the case's business
// alias, or all of the business.
QList<TImpDocType> GetBizImpDocTypes(TDatabase& mainConn, TDatabase& recConn, int bizID, int recID);

// Which documents a window shows: all of the case, those of the case as a whole (no group
// record), or those of one group record.
struct TImpDocScope {
    enum class TKind { All, CaseOnly, Record, Document } Kind = TKind::All;
    QString RecordGUID;
    int ImpDocNum = 0;  // Document: the one document shown (0: none)

    static TImpDocScope All() { return {}; }
    static TImpDocScope CaseOnly() { return {TKind::CaseOnly, QString()}; }
    static TImpDocScope Record(const QString& guid) { return {TKind::Record, guid}; }
    static TImpDocScope Document(int impDocNum) { return {TKind::Document, QString(), impDocNum}; }
};

// The required documents of one case as a window edits them: documents and pages in memory,
// the working copies of the pages, and the save that brings both into the report file and
// the attachment folder.
//
// A save copies the pages first, under work names inside the attachment folder, then
// commits every row change in one transaction, then puts the files in place. A note in the
// attachment folder lists the moves while they are pending, so that the next load finishes
// or undoes a save that was interrupted: the case is found either as it was or as saved.
class TImpDocCase {
  public:
    struct TCase {
        int RecID = 0;
        int BizID = 0;
        int UserID = 0;
        QString ReportFile;
    };
    TImpDocCase(TDatabase& recConn, TDatabase& mainConn, TCase c);
    ~TImpDocCase();
    TImpDocCase(const TImpDocCase&) = delete;
    TImpDocCase& operator=(const TImpDocCase&) = delete;

    // 0: ready; 1: the report file has no path; 2: the attachment folder cannot be made.
    int Prepare();
    const TImpDocPaths& Paths() const { return Paths_; }
    const TCase& Case() const { return Case_; }
    TDatabase& Rec() { return *Rec_; }
    TDatabase& Main() { return Main_; }
    // The report file was named and opened again under its new name: the documents go on
    // with that connection and that attachment folder, keeping what is not saved yet.
    void Reconnect(TDatabase& recConn, const QString& reportFile);
    // The report file was closed (a case never named is thrown away): nothing is read or
    // saved any more.
    void Disconnect() { Rec_ = nullptr; }
    bool Connected() const { return Rec_ != nullptr; }

    // Reads the documents and pages of the scope; what was changed and not saved is dropped.
    void Load(const TImpDocScope& scope);
    // Loads the one document that an input sheet's button names: by number when one is given
    // (> 0), else by type (when > 0) and name. When the case has none, it is made (that type
    // and name, one copy) so that pages can be added at once; it is written by the next save.
    // Returns the document's number.
    int LoadRelated(int impDocNum, int impDocID, const QString& name);
    const TImpDocScope& Scope() const { return Scope_; }
    const std::vector<std::unique_ptr<TImpDoc>>& Docs() const { return Docs_; }
    TImpDoc* Doc(int impDocNum) const;
    int PageCount() const;
    bool Modified() const { return Modified_; }
    void SetModified() { Modified_ = true; }
    int LastImpDocNum() const { return LastImpDocNum_; }

    // A new document at the end of the list, numbered after every document of the case.
    TImpDoc* NewDocument(const QString& name, int impDocID = 0, int count = 1,
                         const QString& appendDes = QString());
    // Removes a document with its pages; the rows and files go at the next save.
    void DeleteDocument(TImpDoc* doc);
    // Edits of a document's row.
    void SetName(TImpDoc* doc, const QString& name);
    void SetDescription(TImpDoc* doc, const QString& text);
    void SetAppendDes(TImpDoc* doc, const QString& text);
    // A count outside 1..100 becomes 1; false then.
    bool SetCount(TImpDoc* doc, int count);
    // Puts the documents in this order (DisplayOrder 0, 1, 2 …); those not named follow.
    void Reorder(const QList<TImpDoc*>& order);

    // The largest file a page may have, in bytes (0: no limit).
    qint64 MaxFileSize() const { return MaxFileSize_; }
    int MaxFileSizeMegabytes() const { return MaxFileSizeMB_; }
    bool TooLarge(const QString& path) const;
    // Adds a file as the next page of a document; null when it cannot be copied into the
    // working folder. Size limits are the caller's.
    TImpDocPage* AddPage(TImpDoc* doc, const QString& sourcePath, int page = 0);
    // Removes a page; its row and file go at the next save.
    void DeletePage(TImpDoc* doc, TImpDocPage* page);
    // A page whose working copy was edited is stored anew at the next save.
    void PageEdited(TImpDocPage* page);

    // The page's working copy, fetched from the attachment folder when missing; empty when it
    // cannot be had.
    QString FetchPageFile(const TImpDocPage& page);
    QString WorkingFile(const TImpDocPage& page) const;
    // Removes the working copies of every page held.
    void RemoveWorkingCopies();

    // "要件名称不能为空！" or the duplicate-name text; empty when the names are good.
    QString NameProblem() const;

    // Saves; false with the message shown when something failed, and nothing of the save is
    // in the file then. The documents are read again after a good save. A new document takes
    // its number from the file as it is saved: the number it had is kept unless something
    // else took it meanwhile (a sheet's check box, say).
    bool Save();
    // What the last failed save said.
    const QString& LastError() const { return LastError_; }
    // The number under which the last save stored a document shown with this number.
    int SavedNumber(int impDocNum) const { return Renumbered_.value(impDocNum, impDocNum); }

  private:
    struct TContent {
        QString StorageLoc;
        QString FileName;
        QString Prefix;
        int RefCount = 0;
    };
    struct TStore {
        TImpDocPage* Page;
        QString WorkFile;  // the copy under its work name in the attachment folder
        QString Working;   // the working copy it came from
        bool Moved;        // the working copy itself was moved there
    };
    bool Fail(const QString& text);
    void Recover();
    bool CopyPagesToStore(QList<TStore>& stores, QStringList& failed, bool move);
    // Gives the new documents numbers that the file does not hold; returns (document, number
    // it had) of those renumbered.
    QList<std::pair<TImpDoc*, int>> NumberNewDocuments();
    void SetNumber(TImpDoc* doc, int impDocNum);
    void WriteRows(const QList<TStore>& stores, int firstContentID, QStringList& filesToDelete);
    TImpDocPage* NewPage(TImpDoc* doc, int page, const QString& fileName);
    void RenumberDisplayOrder();

    TDatabase* Rec_;
    TDatabase& Main_;
    TCase Case_;
    TImpDocPaths Paths_;
    bool OwnWorkFolder_ = false;
    QHash<int, int> Renumbered_;
    TImpDocScope Scope_;
    bool HasDocPartID_ = false;
    bool HasPagePartID_ = false;
    std::vector<std::unique_ptr<TImpDoc>> Docs_;
    QHash<int, TContent> Contents_;
    QList<TImpDocPage*> PagesToStore_;
    // Pages read from the file and deleted since: (ImpDocNum, ImpDocPage).
    QList<std::pair<int, int>> DeletedPages_;
    QList<int> DeletedDocs_;
    // The working copies made, to remove when done.
    QStringList WorkingCopies_;
    bool Modified_ = false;
    int LastImpDocNum_ = 0;
    qint64 MaxFileSize_ = 0;
    int MaxFileSizeMB_ = 0;
    QString LastError_;
};

// What the clerk is told when the report file refused the documents' rows: "<action>失败：", a
// sentence of the cause and where the details are; the database's own words (with the
// statement) go to the log only.
QString DocumentsDatabaseText(const QString& action, const QString& detail);

// Syncs the check and property fields of the business's sheets with the documents of the
// case (after documents were saved). Statements that fail are passed over.
void SyncImpDocFieldsToSheets(TDatabase& mainConn, TDatabase& recConn, int bizID, int recID);

// Deletes the documents of group records with their pages and stored files (the group-record
// deletion of the sheets calls it before it deletes the group rows).
void DeleteGroupRecordImpDocs(TDatabase& mainConn, TDatabase& recConn, const QString& reportFile,
                              int bizID, int recID, const QList<int>& impDocNums);

// The name of the note of a pending save inside the attachment folder.
inline const QString kSaveNoteName = QStringLiteral(".impdoc-save.note");
// Finishes or undoes a documents save of the report file that a kill interrupted, as the next
// load of its documents would (before the case is packed, say).
void FinishInterruptedImpDocSave(const QString& reportFile);

// What the check of an attachment folder finds.
struct TStorageProblems {
    QStringList MissingFiles;  // page rows whose stored file is missing: "RecID\tNum\tPage\tloc"
    QStringList StrayFiles;    // files in the attachment folder that no row names
    QStringList OrphanPages;   // page rows of no document: "RecID\tNum\tPage\tloc"
};
TStorageProblems CheckAttachmentFolder(TDatabase& recConn, const QString& reportFile);
