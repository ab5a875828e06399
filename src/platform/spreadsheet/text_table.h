#pragma once

#include <QString>
#include <QStringList>

// Largest text file read for an import.
inline constexpr qint64 kMaxTextTableBytes = 256LL * 1024 * 1024;

// Reads a text file into lines (CR LF, LF or CR ends a line; a last line without an end
// counts). The encoding is decided per file: UTF-8 (with or without its byte-order mark)
// when the whole file is valid UTF-8, else GBK. False with the reason in error when the file
// cannot be read, is too big, or is neither.
bool ReadTextLines(const QString& fileName, QStringList* lines, QString* error,
                   QString* encoding = nullptr);

// Splits a line at every character of separators into trimmed values: "a;b;;d" at ";" gives
// four values, the third empty.
QStringList SplitAtAny(const QString& line, const QString& separators);
