#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Whether the text is not empty and holds only the digits "0" to "9".
bool IsDigits(const QString& text);

// Splits a template into literals (kind 1) and names between two delimiters (kind 0).
void SplitTemplate(const QString& text, QChar delimiter, QList<int>& kinds, QStringList& parts);

// Replaces every occurrence, left to right and case-sensitive, without scanning the
// inserted text again.
QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText);

// A new GUID as 32 upper-case hexadecimal characters.
QString NewGUIDString();

// Whether a name can stand for a file directly inside a folder: not empty, not "." or "..",
// no separator of either system and no drive.
bool IsPlainFileName(const QString& name);
// A file name as Windows can store it: \ / : * ? " < > | and control characters become "_",
// so that a stored name travels with a package.
QString WindowsSafeFileName(const QString& name);
