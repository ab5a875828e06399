#pragma once

#include <QByteArray>
#include <QString>

// Why an entry of an archive may not be unpacked: each of these would write outside the
// folder the archive is unpacked into, or cannot be named at all.
enum class TZipNameProblem {
    None,
    AbsolutePath,  // "/etc/passwd", "\\server\share\x"
    DriveLetter,   // "C:\Windows\x", "c:x"
    ParentFolder,  // a ".." segment anywhere
    Link,          // a symbolic link (or another special file) stored in the archive
    LinkOnDisk,    // the place to write passes through a link already in the target folder
    BadName,       // the name cannot be decoded or is empty
};

// Decodes the stored bytes of an entry name. Names flagged as UTF-8 are UTF-8; names written
// on a Unix host that are valid UTF-8 are taken as UTF-8 too (Info-ZIP on Linux stores them
// so without the flag); every other name is GBK, the code page of Chinese Windows. `ok` is
// false when the bytes are not valid in the encoding chosen.
QString DecodeZipName(const QByteArray& raw, bool utf8Flag, bool unixHost, bool* ok = nullptr);

// How an entry name is stored: its bytes and whether they carry the UTF-8 flag.
struct TZipStoredName {
    QByteArray Raw;
    bool Utf8 = false;
};

// The stored form of an entry name. The software that receives packages runs on Chinese
// Windows and reads names in GBK, so a name GBK can hold is stored in GBK without the flag;
// any other name (an emoji, a character outside GBK) is stored in UTF-8 with the flag.
TZipStoredName EncodeZipName(const QString& name);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(const QByteArray& bytes);

// The entry name as a path relative to the target folder: a backslash counts as a folder
// separator, empty and "." segments are dropped, folders are joined with '/'. Empty, with
// the problem set, when the entry may not be unpacked.
QString ZipEntryRelativePath(const QString& name, TZipNameProblem* problem);

// What the user is told about an entry that is refused.
QString ZipNameProblemText(TZipNameProblem problem, const QString& name);
