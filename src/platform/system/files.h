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
