/*
 * Moves the INI options between the shared TIniOptions instance and the settings file in the
 * program folder. Read turns a stored "." in ImagePath into the program folder, and Write turns
 * that folder back into ".". The path in memory is thus always a real folder, while the file holds
 * the short form.
 */
#include "shell/ini_options.h"

#include <QDir>

#include "platform/settings/ini_file.h"

namespace {

// The program folder is compared with and without its trailing separator.
bool IsFolder(const QString& path, const QString& appPath) {
    return QDir::cleanPath(path) == QDir::cleanPath(appPath);
}

}  // namespace

// Empty when both parts are empty, the bare name when there is no folder, else the joined path:
// "/opt/app" and "help.jpg" give "/opt/app/help.jpg".
QString TIniOptions::ImageFile() const {
    if (ImagePath.isEmpty() && ImageName.isEmpty())
        return QString();
    if (ImagePath.isEmpty())
        return ImageName;
    return QDir(ImagePath).filePath(ImageName);
}

void TIniOptions::Read(const QString& appPath) {
    const TIniFile ini(QDir(appPath).filePath(QLatin1String(kIniFileName)));
    const TIniOptions defaults;
    // Absent Package keys read as 0 and ImageDisp as 1, matching the struct's defaults.
    AutoOpen = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoOpen"), 0);
    AutoDel = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoDel"), 0);
    AutoName = ini.ReadInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), 0);
    ImagePath =
        ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImagePath"), defaults.ImagePath);
    ImageName =
        ini.ReadString(QStringLiteral("Help"), QStringLiteral("ImageName"), defaults.ImageName);
    ImageDisp = ini.ReadInteger(QStringLiteral("Help"), QStringLiteral("ImageDisp"), 1);
    if (ImagePath == u".")
        ImagePath = appPath;
}

bool TIniOptions::Write(const QString& appPath) const {
    TIniFile ini(QDir(appPath).filePath(QLatin1String(kIniFileName)));
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoOpen"), AutoOpen);
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoDel"), AutoDel);
    ini.WriteInteger(QStringLiteral("Package"), QStringLiteral("AutoName"), AutoName);
    ini.WriteString(QStringLiteral("Help"), QStringLiteral("ImagePath"),
                    IsFolder(ImagePath, appPath) ? QStringLiteral(".") : ImagePath);
    ini.WriteString(QStringLiteral("Help"), QStringLiteral("ImageName"), ImageName);
    ini.WriteInteger(QStringLiteral("Help"), QStringLiteral("ImageDisp"), ImageDisp);
    // The writes above are only collected; nothing reaches the disk until UpdateFile, whose result
    // is returned.
    return ini.UpdateFile();
}

// One instance for the whole run, made on first use; it holds the struct defaults until Read is
// called.
TIniOptions& IniOptions() {
    static TIniOptions options;
    return options;
}
