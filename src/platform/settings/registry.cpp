/*
 * Keeps registry-style keys and values in ini files, one file per root, with each normalized key
 * path as a section. Every call opens the file anew through TIniFile, so nothing is cached between
 * calls, and each write reads the whole file, changes one value and rewrites it with UpdateFile.
 * Whole numbers are stored as text behind a "dword:" prefix and read back as int; anything else is
 * stored and read as text. The typed calls that take a list path join it into one backslash key
 * and convert values to and from text forms (ISO dates, 17-digit doubles, 0 or 1 for booleans)
 * around the plain read and write.
 */
#include "platform/settings/registry.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

#include "platform/settings/ini_file.h"

namespace {

// Turns forward slashes into backslashes and drops leading and trailing separators, so
// "/Software/App/" and "Software\App" name the same section; doubled separators inside the path
// are kept as they are.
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
    // An override directory wins for both roots, and the two roots get different file names there,
    // so they never share a file.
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
    // ValueExists tells a missing value from one stored as an empty text, which ReadString alone
    // would return as the same empty default.
    if (!ini.ValueExists(key, valueName))
        return QVariant();
    const QString raw = ini.ReadString(key, valueName);
    // Only the prefix followed by a number that parses counts as whole: "dword:12" gives int 12,
    // while "dword:x" falls through and comes back as the text "dword:x".
    if (raw.startsWith(kDwordPrefix)) {
        bool ok = false;
        const qlonglong n = raw.mid(kDwordPrefix.size()).toLongLong(&ok);
        // The number parses as 64 bits and is then cast to int.
        if (ok)
            return QVariant(static_cast<int>(n));
    }
    return QVariant(raw);
}

QString ReadRegString(TRegRoot root, const QString& keyPath, const QString& valueName) {
    const QVariant v = ReadRegValue(root, keyPath, valueName);
    // A whole number comes back as its decimal text: a stored "dword:5" gives "5".
    return v.isValid() ? v.toString() : QString();
}

bool WriteRegValue(TRegRoot root, const QString& keyPath, const QString& valueName,
                   const QVariant& value) {
    const QString file = RegistryFileName(root);
    // Creates the file's folder first, so the first write on a fresh system has somewhere to put
    // the file.
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    // Int, UInt, Bool and LongLong go out as "dword:<n>", true as "dword:1"; every other type,
    // double included, is written through toString.
    const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt ||
                       value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::LongLong;
    ini.WriteString(NormalizedKey(keyPath), valueName,
                    whole ? kDwordPrefix + QString::number(value.toLongLong()) : value.toString());
    return ini.UpdateFile();
}

bool RegKeyExists(TRegRoot root, const QString& keyPath) {
    const TIniFile ini(RegistryFileName(root));
    // Only a section equal to the key counts here, unlike the list-path form below, which also
    // accepts sections under the key.
    return ini.Sections().contains(NormalizedKey(keyPath), Qt::CaseInsensitive);
}

namespace {

// Normalizes each part and skips parts that end up empty: {"Software/", "", "App"} gives
// "Software\App".
QString JoinedKey(const QStringList& keyPath) {
    QStringList parts;
    for (const QString& p : keyPath) {
        const QString k = NormalizedKey(p);
        if (!k.isEmpty())
            parts << k;
    }
    return parts.join(u'\\');
}

}  // namespace

bool RegKeyExists(TRegRoot root, const QStringList& keyPath) {
    const QString key = JoinedKey(keyPath);
    const TIniFile ini(RegistryFileName(root));
    for (const QString& s : ini.Sections()) {
        // A section equal to the key or lying beneath it: key "A\B" matches "A\B\C" but not
        // "A\BC", because the match needs the separator after the key.
        if (s.compare(key, Qt::CaseInsensitive) == 0 ||
            s.startsWith(key + u'\\', Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ReadRegValue(TRegRoot root, const QStringList& keyPath, const QString& valueName,
                  TRegValueKind kind, QVariant& value) {
    const QString key = JoinedKey(keyPath);
    // Goes through the single-key read, so a dword value arrives as int and anything else as text.
    const QVariant raw = ReadRegValue(root, key, valueName);
    if (!raw.isValid())
        return false;
    switch (kind) {
        case TRegValueKind::Text:
            value = raw.toString();
            break;
        case TRegValueKind::Integer:
            value = raw.toInt();
            break;
        // A dword value is true when nonzero; a text is true only for "true" in any case or
        // exactly "1", so "yes" reads as false.
        case TRegValueKind::Boolean:
            // Older files may hold the words of a text value.
            if (raw.typeId() == QMetaType::QString)
                value = raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        raw.toString() == u"1";
            else
                value = raw.toInt() != 0;
            break;
        // Both kinds parse the text as a double; a text that does not parse gives 0.0 and the call
        // still returns true.
        case TRegValueKind::Float:
        case TRegValueKind::Currency:
            value = raw.toString().toDouble();
            break;
        // A text that is not ISO gives an invalid QDateTime, and the call still returns true: true
        // means the value exists, not that it converted.
        case TRegValueKind::DateTime:
            value = QDateTime::fromString(raw.toString(), Qt::ISODate);
            break;
        case TRegValueKind::Date:
            value = QDate::fromString(raw.toString(), Qt::ISODate);
            break;
        case TRegValueKind::Time:
            value = QTime::fromString(raw.toString(), Qt::ISODate);
            break;
    }
    return true;
}

bool WriteRegValue(TRegRoot root, const QStringList& keyPath, const QString& valueName,
                   TRegValueKind kind, const QVariant& value) {
    const QString key = JoinedKey(keyPath);
    switch (kind) {
        case TRegValueKind::Integer:
            // An int makes the plain write store "dword:<n>".
            return WriteRegValue(root, key, valueName, QVariant(value.toInt()));
        case TRegValueKind::Boolean:
            // Stored as "dword:1" or "dword:0", which the Boolean read turns back through toInt.
            return WriteRegValue(root, key, valueName, QVariant(value.toBool() ? 1 : 0));
        case TRegValueKind::Float:
        case TRegValueKind::Currency:
            // Seventeen significant digits let a double survive the trip through text exactly: 0.1
            // is written "0.10000000000000001".
            return WriteRegValue(root, key, valueName,
                                 QVariant(QString::number(value.toDouble(), 'g', 17)));
        // The ISO texts written by this case and the next two match the ISO parsing of the reads.
        case TRegValueKind::DateTime:
            return WriteRegValue(root, key, valueName,
                                 QVariant(value.toDateTime().toString(Qt::ISODate)));
        case TRegValueKind::Date:
            return WriteRegValue(root, key, valueName,
                                 QVariant(value.toDate().toString(Qt::ISODate)));
        case TRegValueKind::Time:
            return WriteRegValue(root, key, valueName,
                                 QVariant(value.toTime().toString(Qt::ISODate)));
        case TRegValueKind::Text:
            break;
    }
    // Text goes out through toString, so a text "5" is stored as "5", not as a dword.
    return WriteRegValue(root, key, valueName, QVariant(value.toString()));
}
