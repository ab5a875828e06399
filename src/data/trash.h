#pragma once

#include <QString>

// The desktop's trash (the freedesktop.org trash of the user's data folder, or of the path's
// own device). Files and folders that the program replaces or removes for the user go there,
// so that the user can still get them back.

// Moves a file or folder into the trash; `pathInTrash` gets where it went. False, with
// nothing moved, when the trash is not available.
bool MoveToTrash(const QString& path, QString* pathInTrash = nullptr);

// Puts what MoveToTrash moved back to `path` and drops its trash record. False when that is
// not possible, for instance when something stands at `path` again.
bool RestoreFromTrash(const QString& pathInTrash, const QString& path);
