#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "platform/archive/zip_names.h"

// Files of unfinished work: a package or an unpacked file is written under such a name beside
// its target and renamed when complete. The name holds the writing process, so a file left by
// one that was killed is known and removed by the next writer in that folder; none of them is
// ever packed.
QString WorkFileName(const QString& target);
bool IsWorkFile(const QString& fileName);
// A work file whose process has ended.
bool IsStaleWorkFile(const QString& fileName);
// Removes the stale work files in the folder (not below it); returns how many.
int RemoveStaleWorkFiles(const QString& folder);

// Reports long archive work: bytes done of the bytes to do. It runs on the thread that does
// the work; returning false cancels the work.
using TZipProgress = std::function<bool(qint64 done, qint64 total)>;

// How a file is stored. Auto deflates a file unless a sample of it shows that it does not
// compress (JPEG scans, most PDF pages, other archives): those are stored as they are, which
// costs nothing and makes the package no larger.
enum class TZipMethod { Auto, Deflate, Store };

// Writes a new ZIP archive: entry names in GBK with an Info-ZIP Unicode path field that holds
// them in UTF-8 (names GBK cannot hold in UTF-8 with the language-encoding flag, see
// EncodeZipName), folders separated by '/', deflate at Info-ZIP's default level, an archive
// comment. The archive is made under a temporary name in the target folder and renamed at the
// end, so a failed or cancelled write leaves the previous file (if any) and no partial one.
class TZipWriter {
  public:
    struct TItem {
        QString Source;  // empty for a folder entry
        QString Name;    // entry name; a folder entry ends with '/'
        TZipMethod Method = TZipMethod::Auto;
        qint64 Size = 0;
        QDateTime Modified;
    };

    explicit TZipWriter(QString fileName);

    void AddFile(const QString& sourceFile, const QString& entryName,
                 TZipMethod method = TZipMethod::Auto);
    void AddFolderEntry(const QString& entryName, const QDateTime& modified = QDateTime());
    // Adds the folder's own entry, its files and its subfolders under the prefix ("base/"),
    // files in name order; links are not followed. Paths in `excluded` are left out. False,
    // with ErrorString, when a folder cannot be read.
    bool AddFolder(const QString& folder, const QString& entryPrefix,
                   const QStringList& excluded = QStringList());
    void SetComment(const QByteArray& comment) { Comment_ = comment; }
    // Deflate level 1 to 9; 6 (Info-ZIP's default) unless set.
    void SetLevel(int level) { Level_ = level; }

    const QList<TItem>& Items() const { return Items_; }
    // Bytes of all source files: what the progress counts.
    qint64 TotalBytes() const;

    // Writes the archive. False, with ErrorString, when a source cannot be read, the archive
    // cannot be written or the work was cancelled (Cancelled then).
    bool Write(const TZipProgress& progress = TZipProgress());
    // May be called from any thread while Write runs.
    void Cancel() { CancelRequested_ = true; }
    bool Cancelled() const { return Cancelled_; }
    QString ErrorString() const { return Error_; }

  private:
    QString FileName_;
    QList<TItem> Items_;
    QByteArray Comment_;
    int Level_ = 6;
    std::atomic<bool> CancelRequested_{false};
    bool Cancelled_ = false;
    QString Error_;
};

// One entry of an archive as read.
struct TZipEntry {
    qint64 Index = 0;
    QByteArray RawName;  // the stored bytes
    QString Name;        // decoded (see DecodeZipName), as stored otherwise
    QString Path;        // relative path to unpack to, empty when refused
    TZipNameProblem Problem = TZipNameProblem::None;
    bool Utf8 = false;  // the name was flagged UTF-8 (or carried an Info-ZIP Unicode path)
    bool IsFolder = false;
    bool IsLink = false;  // symbolic link or another special file
    bool Encrypted = false;
    qint64 Size = 0;
    qint64 CompressedSize = 0;
    quint32 Crc = 0;
    int Method = 0;  // 0 stored, 8 deflated, ...
    QDateTime Modified;
};

// Reads a ZIP archive: its comment, its entries with their names decoded and judged, the
// check of every entry's data, and unpacking into a folder that nothing may leave.
class TZipReader {
  public:
    explicit TZipReader(QString fileName);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    // False, with ErrorString, when the file is missing, unreadable or no ZIP archive.
    bool Open();
    const QString& FileName() const { return FileName_; }
    // The archive comment as stored.
    QByteArray Comment() const { return Comment_; }
    const QList<TZipEntry>& Entries() const { return Entries_; }

    // The first entry that may not be unpacked into `folder` (also checking that no folder
    // on the way is a link there; only the names when `folder` is empty), or -1; `text` gets
    // what to tell the user.
    int FirstRefusedEntry(const QString& folder, QString* text = nullptr) const;

    // Reads every entry and checks its data against its CRC. False, with ErrorString, at
    // the first entry that cannot be read.
    bool Verify(const TZipProgress& progress = TZipProgress());

    // Unpacks the entries that `wanted` accepts (all when unset) into `folder`, creating
    // folders as stored. Nothing at all is written when any entry is refused. Each file is
    // written under a temporary name and renamed when complete, which also replaces a link
    // standing at its place instead of writing through it. `written` gets the paths of the
    // files written, in order. False, with ErrorString, on failure or cancellation.
    bool Extract(const QString& folder, const std::function<bool(const TZipEntry&)>& wanted,
                 const TZipProgress& progress = TZipProgress(), QStringList* written = nullptr);

    void Cancel() { CancelRequested_ = true; }
    bool Cancelled() const { return Cancelled_; }
    QString ErrorString() const { return Error_; }

  private:
    bool ReadEntryTo(const TZipEntry& entry, int fd, qint64& done, qint64 total,
                     const TZipProgress& progress);

    QString FileName_;
    struct zip* Zip_ = nullptr;
    QByteArray Comment_;
    QList<TZipEntry> Entries_;
    std::atomic<bool> CancelRequested_{false};
    bool Cancelled_ = false;
    QString Error_;
};
