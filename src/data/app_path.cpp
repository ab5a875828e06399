/*
 * Finds the program folder and derives from it where settings and work files go. AppPath stays
 * empty until SetAppPath stores a folder, made absolute and ending in "/". ResolveAppPath only
 * returns a candidate and stores nothing. A writable program folder keeps settings and work files;
 * otherwise the getters create and return a folder of the user's own.
 */
#include "data/app_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString gAppPath;
}

QString AppPath() {
    return gAppPath;
}

void SetAppPath(const QString& folder) {
    QString p = QDir(folder).absolutePath();
    if (!p.endsWith(u'/'))
        p += u'/';
    gAppPath = p;
}

QString ResolveAppPath(QStringList& arguments, const QString& executableDir) {
    for (int i = 0; i < arguments.size(); ++i) {
        // The first --home wins. A --home that is the last argument has no value, so it stays in
        // the list and is ignored.
        if (arguments[i] == u"--home" && i + 1 < arguments.size()) {
            const QString dir = arguments[i + 1];
            arguments.remove(i, 2);
            return dir;
        }
        if (arguments[i].startsWith(QLatin1String("--home="))) {
            // 7 is the length of "--home=", so --home=/opt/x gives /opt/x.
            const QString dir = arguments[i].mid(7);
            arguments.removeAt(i);
            return dir;
        }
    }
    const QString env = qEnvironmentVariable("FILORA_HOME");
    if (!env.isEmpty())
        return env;
    // Installed: the program in <prefix>/bin, its folder in <prefix>/share/filora.
    const QString installed = QDir(executableDir).filePath(QStringLiteral("../share/filora"));
    // The share folder is chosen only when the executable's own folder lacks the database and the
    // share folder has it.
    if (!QFileInfo::exists(QDir(executableDir).filePath(QLatin1String(kConfigDatabaseName))) &&
        QFileInfo::exists(QDir(installed).filePath(QLatin1String(kConfigDatabaseName))))
        return QDir::cleanPath(installed);
    return executableDir;
}

bool AppPathWritable() {
    const QFileInfo dir(AppPath());
    return dir.isDir() && dir.isWritable();
}

namespace {

QString Folder(QString path) {
    QDir().mkpath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

}  // namespace

QString SettingsPath() {
    if (AppPathWritable())
        return AppPath();
    return Folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/filora"));
}

QString SettingsFile(const QString& name) {
    // The copy happens only when the folder is read-only and the user has no file yet, so a user's
    // edited file is never replaced.
    const QString file = SettingsPath() + name;
    // The first time, the user's file starts from the one the installation ships.
    if (!AppPathWritable() && !QFileInfo::exists(file) && QFileInfo::exists(AppPath() + name))
        QFile::copy(AppPath() + name, file);
    return file;
}

QString WorkPath() {
    if (AppPathWritable())
        return AppPath();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return Folder(documents + QStringLiteral("/电子报件"));
}
