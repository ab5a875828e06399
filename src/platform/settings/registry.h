#pragma once

#include <QString>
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
