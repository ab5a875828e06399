#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "ini_file.h"

namespace {

QString NormalizedKey(const QString& keyPath) {
    QString k = keyPath;
    k.replace(u'/', u'\\');
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k;
}

// Whole numbers are written as "dword:<n>", the way exported registry files write them.
const QLatin1String kDwordPrefix("dword:");

}  // namespace

QString RegistryFileName(TRegRoot root) {
    const QString dir = qEnvironmentVariable("FILORA_REGISTRY_DIR");
    if (!dir.isEmpty())
        return QDir(dir).filePath(root == TRegRoot::CurrentUser ? QStringLiteral("user.ini")
                                                                : QStringLiteral("machine.ini"));
    if (root == TRegRoot::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/filora/registry.ini");
    return QStringLiteral("/etc/filora/registry.ini");
}

QVariant ReadRegValue(TRegRoot root, const QString& keyPath, const QString& valueName) {
    const TIniFile ini(RegistryFileName(root));
    const QString key = NormalizedKey(keyPath);
    if (!ini.ValueExists(key, valueName))
        return QVariant();
    const QString raw = ini.ReadString(key, valueName);
    if (raw.startsWith(kDwordPrefix)) {
        bool ok = false;
        const qlonglong n = raw.mid(kDwordPrefix.size()).toLongLong(&ok);
        if (ok)
            return QVariant(static_cast<int>(n));
    }
    return QVariant(raw);
}

bool WriteRegValue(TRegRoot root, const QString& keyPath, const QString& valueName,
                   const QVariant& value) {
    const QString file = RegistryFileName(root);
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt ||
                       value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::LongLong;
    ini.WriteString(NormalizedKey(keyPath), valueName,
                    whole ? kDwordPrefix + QString::number(value.toLongLong()) : value.toString());
    return ini.UpdateFile();
}

bool RegKeyExists(TRegRoot root, const QString& keyPath) {
    const TIniFile ini(RegistryFileName(root));
    return ini.Sections().contains(NormalizedKey(keyPath), Qt::CaseInsensitive);
}
