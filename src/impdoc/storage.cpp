/*
 * Builds the paths and file names under which the pages of a case's required documents are stored
 * beside the report file and copied into a private working folder, and reads back the names and
 * locations that page rows store. GetImpDocStoragePath fills Root and Base, which
 * PrepareWorkFolder then uses to name the working folder; StoredFile and WorkingFile join a
 * checked file name to those paths. The size limit is read from the database, and the text
 * functions build the warnings for refused, unfetched or unstored pages.
 */
#include "impdoc/storage.h"

#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

namespace {

// The working folders of one process: "<pid>-<hash of the report file>".
QString WorkFolderName(const QString& reportFile) {
    // The first 12 hex digits of the SHA-1 of the absolute report path, so a relative and an
    // absolute path to one report file give the same name; the pid in front lets later runs tell
    // whose folder it is.
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(reportFile).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return QString::number(QCoreApplication::applicationPid()) + u'-' + QString::fromLatin1(hash);
}

bool ProcessEnded(qint64 pid) {
    // Signal 0 only probes the process: ESRCH means none exists, while another failure such as
    // EPERM means it still runs and its folder is kept. A pid of 0 or below counts as ended.
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

}  // namespace

QString TImpDocPaths::StoredFile(const QString& fileName) const {
    // Empty when Root or Base is missing or the name fails IsPlainFileName.
    if (!Valid() || !IsPlainFileName(fileName))
        return QString();
    return AttachmentFolder() + u'/' + fileName;
}

QString TImpDocPaths::WorkingFile(const QString& fileName) const {
    // Work already ends in "/", so the name is appended directly.
    if (Work.isEmpty() || !IsPlainFileName(fileName))
        return QString();
    return Work + fileName;
}

TImpDocPaths GetImpDocStoragePath(const QString& reportFile) {
    TImpDocPaths paths;
    if (reportFile.isEmpty())
        return paths;
    const QFileInfo info(reportFile);
    paths.Root = info.absolutePath() + u'/';
    const QString name = info.fileName();
    // "/data/case.mdb" gives Root "/data/" and Base "case"; a name of four characters or fewer
    // leaves Base empty and the paths invalid.
    paths.Base = name.size() > 4 ? name.left(name.size() - 4) : QString();
    return paths;
}

bool PrepareWorkFolder(TImpDocPaths& paths) {
    const QString parent = QDir::tempPath() + QStringLiteral("/ImpDoc");
    // Before a folder is made, leftovers are swept: a folder whose name starts with the pid of a
    // process that has ended is removed, while names without a numeric pid, symlinks and this
    // process's own folders stay.
    const QFileInfoList folders = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : folders) {
        bool ok = false;
        const qint64 pid = f.fileName().section(u'-', 0, 0).toLongLong(&ok);
        if (ok && !f.isSymLink() && pid != QCoreApplication::applicationPid() && ProcessEnded(pid))
            QDir(f.absoluteFilePath()).removeRecursively();
    }
    // The counter lasts for the whole process, so each call tries numbers not tried before: the
    // first folder ends in "-1", the next in "-2".
    static int made = 0;
    if (QDir().mkpath(parent)) {
        const QString stem = parent + u'/' + WorkFolderName(paths.Root + paths.Base) + u'-';
        // A folder made now is this window's alone; one that is there already is another's.
        for (int tries = 0; tries < 1000; ++tries) {
            const QString folder = stem + QString::number(++made);
            // mkdir fails with EEXIST when the name is taken, which tells a folder made now from
            // one already there; mode 0700 keeps it to this user. Any other error ends the tries.
            if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) {
                paths.Work = folder + u'/';
                return true;
            }
            if (errno != EEXIST)
                break;
        }
    }
    // The fallback still ends in "/", so WorkingFile goes on working, but the folder is shared.
    paths.Work = QDir::tempPath() + u'/';
    return false;
}

QString PagePrefix(int recID, int impDocNum, int page) {
    return QStringLiteral("R%1_%2_%3_").arg(recID).arg(impDocNum).arg(page);
}

QString PageFileName(int recID, int impDocNum, int page, const QString& sourceName) {
    const QString prefix = PagePrefix(recID, impDocNum, page);
    const QString name = WindowsSafeFileName(sourceName);
    // Measured in UTF-8 bytes, in which one Chinese character takes three.
    if ((prefix + name).toUtf8().size() <= kMaxPageFileNameBytes)
        return prefix + name;
    // The name is cut before its extension (a short one), a character at a time, so that no
    // character is split.
    const qsizetype dot = name.lastIndexOf(u'.');
    // An extension is kept only when its dot is not the first character and it is at most 16
    // characters, dot included.
    const QString ext = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - ext.size());
    // With prefix "R12_3_4_" (8 bytes) and ".pdf", the room is 200 - 13 = 187 bytes for the stem.
    const qsizetype room = kMaxPageFileNameBytes - (prefix + u'~' + ext).toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Removing a low surrogate leaves its high surrogate last; dropping that too keeps the
        // stem valid UTF-16.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // The "~" marks the cut; a stem cut to nothing still gives "<prefix>~<ext>".
    return prefix + stem + u'~' + ext;
}

QString PrefixOfFileName(const QString& fileName) {
    int end = 0;
    // Stops after three underscores: "a_b.jpg" gives "a_", and "R1_2_3_4_x" gives "R1_2_3_".
    for (int segment = 0; segment < 3; ++segment) {
        const int at = fileName.indexOf(u'_', end);
        if (at < 0)
            break;
        end = at + 1;
    }
    return fileName.left(end);
}

QString NameWithoutPrefix(const QString& fileName, const QString& prefix) {
    // An empty prefix, or a name that does not start with it, returns the name unchanged.
    if (!prefix.isEmpty() && fileName.startsWith(prefix))
        return fileName.mid(prefix.size());
    return fileName;
}

QString StorageLocation(const QString& base, const QString& fileName) {
    // The backslash is written as report files from Windows store it, whatever the platform.
    return base + u'\\' + fileName;
}

QString FileNameOfLocation(const QString& location) {
    QString loc = location;
    loc.replace(u'/', u'\\');
    // Forward slashes are read as backslashes first: "case/R1_2_3_x.jpg" gives "R1_2_3_x.jpg",
    // while "a\b\c" or a bare name gives empty.
    const QStringList parts = loc.split(u'\\');
    if (parts.size() != 2 || !IsPlainFileName(parts[0]) || !IsPlainFileName(parts[1]))
        return QString();
    return parts[1];
}

TPageKind PageKindOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    static const QStringList images = {
        QStringLiteral("ICO"),  QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIF"),
        QStringLiteral("TIFF"), QStringLiteral("PCX"), QStringLiteral("TGA")};
    // A name without a dot is Other; extensions compare upper-cased, so "a.jpg" is an image, while
    // ".jpeg" and ".png" are not listed and give Other.
    if (fileName.contains(u'.') && images.contains(suffix))
        return TPageKind::Image;
    if (fileName.contains(u'.') && suffix == u"PDF")
        return TPageKind::Pdf;
    return TPageKind::Other;
}

int MaxImpDocFileSizeMegabytes(TDatabase& mainConn) {
    try {
        const TRecordSet rs = mainConn.Query(Sql::Documents::MaxFileSize());
        // No row, a null value or a database error (below) all mean no limit; a negative value is
        // clamped to 0.
        if (rs.RowCount() == 0 || rs.Value(0, 0).isNull())
            return 0;
        return qMax(0, rs.Value(0, 0).toInt());
    } catch (const EDatabaseError&) {
        return 0;
    }
}

qint64 GetMaxImpDocFileSize(TDatabase& mainConn) {
    // The value is widened to 64 bits before multiplying; megabytes here are decimal, so 5 gives
    // 5,000,000 bytes.
    return qint64(MaxImpDocFileSizeMegabytes(mainConn)) * 1000000;
}

QString TooLargeText(const QStringList& paths, int megabytes) {
    return QStringLiteral("文件：") + paths.join(u',') + u'\r' +
           QStringLiteral("文件大小超出系统规定的最大值:") + QString::number(megabytes) +
           QStringLiteral("M, 不能添加到系统中。");
}

QString FetchFailedText(const QStringList& fileNames) {
    // Names are joined by "," and a "\n\r" line break.
    return QStringLiteral("获取以下文件失败：\n\r") + fileNames.join(QStringLiteral(",\n\r"));
}

QString StoreFailedText(const QStringList& fileNames) {
    QString text = QStringLiteral("以下文件保存失败:\n\r");
    for (const QString& name : fileNames)
        text += name + QStringLiteral("\n\r");
    return text;
}
