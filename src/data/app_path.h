#pragma once

#include <QString>
#include <QStringList>

// The program folder: the folder that holds Filora.MDB, with a trailing separator.
QString AppPath();
void SetAppPath(const QString& folder);

// The program folder from the command line (--home DIR), else FILORA_HOME, else the
// folder of the executable. Removes --home and its value from the arguments.
QString ResolveAppPath(QStringList& arguments, const QString& executableDir);

inline constexpr const char* kConfigDatabaseName = "Filora.MDB";
