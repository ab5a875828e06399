#pragma once

#include <QString>
#include <QStringList>

// The program folder: the folder that holds Filora.MDB, with a trailing separator.
QString AppPath();
void SetAppPath(const QString& folder);

// The program folder from the command line (--home DIR), else FILORA_HOME, else the
// folder of the executable, or <prefix>/share/filora when the program is installed in
// <prefix>/bin. Removes --home and its value from the arguments.
QString ResolveAppPath(QStringList& arguments, const QString& executableDir);

// Whether the program folder may be written; an installation for all users has it read-only.
bool AppPathWritable();
// Where settings are written and read (with a trailing separator): the program folder, or,
// when that is read-only, the user's own folder (~/.config/filora).
QString SettingsPath();
// A settings file by name in SettingsPath; a user's file starts as a copy of the one the
// installation ships in the program folder.
QString SettingsFile(const QString& name);
// Where new report files and the scan-and-bind folders go: the program folder, or, when that
// is read-only, "电子报件" in the user's documents folder.
QString WorkPath();

inline constexpr const char* kConfigDatabaseName = "Filora.MDB";
