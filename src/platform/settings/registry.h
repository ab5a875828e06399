#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The registry keys of the program, kept in settings files: the current user's keys in
// a file of the user's configuration folder, the machine's keys in a file of the system
// configuration folder. FILORA_REGISTRY_DIR, when set, holds both files (user.ini and
// machine.ini) instead. A key path is a section; values are texts or whole numbers.
enum class TRegRoot { CurrentUser, LocalMachine };

QString RegistryFileName(TRegRoot root);

// The value, or an invalid QVariant when the key or the value is missing.
QVariant ReadRegValue(TRegRoot root, const QString& keyPath, const QString& valueName);
bool WriteRegValue(TRegRoot root, const QString& keyPath, const QString& valueName,
                   const QVariant& value);
bool RegKeyExists(TRegRoot root, const QString& keyPath);
// A text value; empty when the key or the value is missing.
QString ReadRegString(TRegRoot root, const QString& keyPath, const QString& valueName);

// Value kinds of the typed calls below.
enum class TRegValueKind {
    Text = 0,
    Integer = 1,
    Boolean = 2,
    Float = 3,
    Currency = 4,
    DateTime = 5,
    Date = 6,
    Time = 7
};

// Opens each key of the path in turn, starting under the root; false, with nothing read,
// when a key or the value is missing. The value comes back converted to its kind.
bool ReadRegValue(TRegRoot root, const QStringList& keyPath, const QString& valueName,
                  TRegValueKind kind, QVariant& value);
// Creates the keys of the path that are missing and writes the value as its kind.
bool WriteRegValue(TRegRoot root, const QStringList& keyPath, const QString& valueName,
                   TRegValueKind kind, const QVariant& value);
// Whether the key exists: it has values of its own or holds a key that has.
bool RegKeyExists(TRegRoot root, const QStringList& keyPath);
