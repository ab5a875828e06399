#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

#include "platform/formats/convert_error.h"
#include "platform/settings/registry.h"

// Null or empty gives 0; otherwise the value as a whole number (half to even, as OLE
// variants convert); anything else raises EConvertError.
int VarToInt(const QVariant& value);

// The system's temporary folder with a trailing separator.
QString GetTempDir();

bool IsDigits(const QString& text);
QString GetComputerName();
// The first address the computer's own name resolves to; empty when it does not resolve
// or resolves to a loopback address.
QString GetLocalIP();

// A text value of the registry; empty when the key or the value is missing.
QString ReadRegString(TRegRoot root, const QString& keyPath, const QString& valueName);

// Splits a template into literals (kind 1) and names between two delimiters (kind 0).
void SplitTemplate(const QString& text, QChar delimiter, QList<int>& kinds, QStringList& parts);

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText);

// A new GUID as 32 upper-case hexadecimal characters.
QString NewGUIDString();

// Size of a file in bytes; -1 when it cannot be opened.
qint64 GetFileSize(const QString& path);
// MD5 of a file's content as 32 upper-case hexadecimal characters, read in pieces;
// empty when the file cannot be read.
QString FileMD5(const QString& path);

// Saves a JPEG picture as a bitmap of the same name with the extension ".bmp".
bool JpegToBmp(const QString& path);

// Whether a word processor that renders .docx is installed (LibreOffice's soffice), and
// whether WPS Office is.
bool IsWordInstalled();
bool IsWpsInstalled();

// 4 (running) when the service answers, else 0. "Spooler" is the printing system's
// scheduler; a service of another computer, or one this system does not know, gives 0.
int GetServiceState(const QString& machineName, const QString& serviceName);

// Rounds half away from zero to a multiple of 10^exponent (exponent -2: two decimals).
double RoundToDigits(int exponent, double value);

// The absolute area of a closed ring of points (the shoelace formula).
double PolygonArea(const QList<QPointF>& points);
