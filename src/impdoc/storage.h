#pragma once

#include <QString>
#include <QStringList>

#include "platform/text/strings.h"

class TDatabase;

// Where the pages of a case's required documents live, and how their files are named.
//
// Every page is one file in the attachment folder beside the report file
// (<folder>/<base>/, base being the report file's name without ".mdb"), named
// "R<RecID>_<ImpDocNum>_<page>_<name>". A page row names its file by the location
// "<base>\<file name>", relative to the report file's folder, as report files from Windows
// write it. While a window shows a page it works on a copy in the working folder.

struct TImpDocPaths {
    QString Root;  // the report file's folder, with a trailing "/"
    QString Base;  // the report file's name without its last four characters
    QString Work;  // the working folder, with a trailing "/"

    bool Valid() const { return !Root.isEmpty() && !Base.isEmpty(); }
    QString AttachmentFolder() const { return Root + Base; }
    // The stored file of a page file name, or empty when the name could leave the folder.
    QString StoredFile(const QString& fileName) const;
    // The working copy of a page file name, or empty when the name could leave the folder.
    QString WorkingFile(const QString& fileName) const;
};

// The paths of a report file; the working folder is chosen by PrepareWorkFolder.
TImpDocPaths GetImpDocStoragePath(const QString& reportFile);
// Makes a working folder of the caller's own below "ImpDoc" in the temporary folder, named
// after this process and the report file and numbered, so that two windows never share one and
// two report files whose cases share a number never show each other's pages; removes the
// working folders that processes which have ended left behind. False when it falls back to the
// temporary folder itself, which is nobody's own.
bool PrepareWorkFolder(TImpDocPaths& paths);

// "R12_3_4_" for case 12, document 3, page 4.
QString PagePrefix(int recID, int impDocNum, int page);
// The file name of a page: its prefix and the source file's name, in which every character
// that Windows refuses in file names becomes "_". A long name is shortened in its middle so
// that the stored file and its work name fit the file system's limit of a name; the prefix
// keeps it unique and the extension is kept.
QString PageFileName(int recID, int impDocNum, int page, const QString& sourceName);
// The longest page file name, in bytes of its UTF-8 form: a name of 255 bytes less what a
// work name adds around it.
inline constexpr int kMaxPageFileNameBytes = 200;
// The leading part of a stored file name made of up to three segments that each end in "_":
// "R12_3_4_" of "R12_3_4_S4.jpg"; empty when the name has no "_".
QString PrefixOfFileName(const QString& fileName);
// A file name as lists show it: without its prefix.
QString NameWithoutPrefix(const QString& fileName, const QString& prefix);

// The location a page row stores: "<base>\<file name>".
QString StorageLocation(const QString& base, const QString& fileName);
// The file name of a location, read with either separator; empty when the location is not
// "<folder>\<file name>" with plain names (absolute, "..", a drive letter, more levels).
QString FileNameOfLocation(const QString& location);

// How a page is shown.
enum class TPageKind { Image, Pdf, Other };
TPageKind PageKindOf(const QString& fileName);

// The largest file a page may have, in bytes; 0: no limit. Read from the configuration.
qint64 GetMaxImpDocFileSize(TDatabase& mainConn);
// The limit in megabytes as the configuration holds it.
int MaxImpDocFileSizeMegabytes(TDatabase& mainConn);
// The message for files refused as too large.
QString TooLargeText(const QStringList& paths, int megabytes);

// What the program says when a page file cannot be shown.
inline const QString kPageMissingText = QStringLiteral("该要件对应的文件已不存在或不可访问！");
// Pages that could not be fetched, as one warning.
QString FetchFailedText(const QStringList& fileNames);
// Pages that could not be stored, as one warning.
QString StoreFailedText(const QStringList& fileNames);
