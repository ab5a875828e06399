#include "data/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString TrashInfoFile(const QString& pathInTrash) {
    const QFileInfo fi(pathInTrash);
    return fi.dir().absoluteFilePath(QStringLiteral("../info/") + fi.fileName() +
                                     QStringLiteral(".trashinfo"));
}

}  // namespace

bool MoveToTrash(const QString& path, QString* pathInTrash) {
    // When the trash folder of the data folder cannot be made, Qt 6.4 moves the file into
    // "files" below the working folder and reports success: the trash is made here first, so
    // that Qt either finds it or has one on the path's own device.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QString trash = data + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) ||
        !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    QString moved;
    if (!QFile::moveToTrash(path, &moved))
        return false;
    if (QDir::isRelativePath(moved)) {
        RestoreFromTrash(moved, path);
        return false;
    }
    if (pathInTrash)
        *pathInTrash = moved;
    return true;
}

bool RestoreFromTrash(const QString& pathInTrash, const QString& path) {
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return false;
    if (!QDir().rename(pathInTrash, path))
        return false;
    QFile::remove(TrashInfoFile(pathInTrash));
    return true;
}
