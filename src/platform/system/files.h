#pragma once

#include <QString>

// The system's temporary folder with a trailing separator.
QString GetTempDir();

// Size of a file in bytes; -1 when it cannot be opened.
qint64 GetFileSize(const QString& path);
// MD5 of a file's content as 32 upper-case hexadecimal characters, read in pieces;
// empty when the file cannot be read.
QString FileMD5(const QString& path);

// Saves a JPEG picture as a bitmap of the same name with the extension ".bmp".
bool JpegToBmp(const QString& path);

// Copies a file's content to a new file (replacing one of that name) the way the kernel copies
// fastest (copy_file_range, else large reads and writes); the copy can be read and written by
// its owner. False, with no partial copy left, when it fails.
bool CopyFileContents(const QString& from, const QString& to);
