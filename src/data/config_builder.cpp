#include "data/config_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/queries.h"
#include "platform/archive/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/settings/ini_file.h"
#include "platform/text/stored_header.h"

namespace {

QString Located(const QString& file, int line, const QString& message) {
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
}

QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EConfigSourceError(Located(path, 0, QStringLiteral("无法读取文件")));
    // Chopping a trailing \r reads files with either line ending. The empty piece after a final
    // newline is dropped, so "a\nb\n" gives two lines.
    QStringList lines = DecodeTextFile(f.readAll()).split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void RunSchemaFile(TDatabase& db, const QString& path) {
    const QStringList lines = ReadLines(path);
    QString statement;
    int startLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        // Comment lines are skipped even inside a statement, while blank lines inside one are
        // kept. A statement ends at a line whose trimmed text ends with ";". Errors point at its
        // first line, counted from 1.
        if (statement.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        if (t.startsWith(QLatin1String("--")))
            continue;
        if (statement.isEmpty())
            startLine = i + 1;
        statement += lines[i] + u'\n';
        if (t.endsWith(u';')) {
            try {
                db.Execute(statement);
            } catch (const EDatabaseError& e) {
                throw EConfigSourceError(Located(path, startLine, e.Message()));
            }
            statement.clear();
        }
    }
    // Text after the last ";" is an unfinished statement and fails the file.
    if (!statement.trimmed().isEmpty())
        throw EConfigSourceError(Located(path, startLine, QStringLiteral("语句没有以“;”结束")));
}

// The file or folder a reference names beside the sources; one that leaves them is refused.
QString ReferencedPath(const QString& rel, const QString& dataFile, int line) {
    // The source folder is the parent of the data file's folder, so from src/data/tcBiz.tsv the
    // reference "designs/a.bin" gives src/data/../designs/a.bin.
    const QDir root = QFileInfo(dataFile).dir().filePath(QStringLiteral(".."));
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) ||
        rel.split(u'/').contains(QStringLiteral("..")))
        throw EConfigSourceError(Located(
            dataFile, line, QStringLiteral("文件引用“%1”必须是源文件夹内的相对路径").arg(rel)));
    const QString path = root.filePath(rel);
    if (!QFileInfo::exists(path))
        throw EConfigSourceError(
            Located(dataFile, line, QStringLiteral("找不到引用的文件“%1”").arg(rel)));
    return path;
}

QByteArray FileBytes(const QString& path, const QString& dataFile, int line) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EConfigSourceError(
            Located(dataFile, line, QStringLiteral("无法读取引用的文件“%1”").arg(path)));
    return f.readAll();
}

// The files of a folder as one ZIP archive (a word-processor document kept as its parts).
QByteArray ZippedFolder(const QString& folder, const QString& dataFile, int line) {
    // The temporary folder is deleted when the function returns, so the archive's bytes are read
    // back before that.
    QTemporaryDir work;
    const QString zip = work.path() + QStringLiteral("/folder.zip");
    TZipWriter writer(zip);
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();
    // The content types come first, as readers of such documents expect.
    files.removeOne(QStringLiteral("[Content_Types].xml"));
    files.prepend(QStringLiteral("[Content_Types].xml"));
    for (const QString& f : files)
        writer.AddFile(root.filePath(f), f, TZipMethod::Deflate);
    if (!work.isValid() || !writer.Write())
        throw EConfigSourceError(
            Located(dataFile, line,
                    QStringLiteral("无法打包文件夹“%1”：%2").arg(folder, writer.ErrorString())));
    return FileBytes(zip, dataFile, line);
}

// A value "@file:PATH" stands for the content of a file beside the sources (a design);
// "@report:PATH" for a report template as it is stored, behind its header; "@docx:FOLDER"
// for a word-processor document made of the parts in the folder. Other values are texts.
QVariant CellValue(const QString& value, const QString& dataFile, int line) {
    // A null value, from \N, binds as a database null, not as empty text.
    if (value.isNull())
        return QVariant();
    // Each prefix is cut off by its length: 6 for "@file:" and "@docx:", 8 for "@report:".
    if (value.startsWith(QLatin1String("@file:")))
        return QVariant(FileBytes(ReferencedPath(value.mid(6), dataFile, line), dataFile, line));
    if (value.startsWith(QLatin1String("@report:")))
        return QVariant(WithStoredHeader(
            FileBytes(ReferencedPath(value.mid(8), dataFile, line), dataFile, line),
            kReportTemplateSignature));
    if (value.startsWith(QLatin1String("@docx:")))
        return QVariant(ZippedFolder(ReferencedPath(value.mid(6), dataFile, line), dataFile, line));
    return QVariant(value);
}

void LoadDataFile(TDatabase& db, const QString& path) {
    // The table is the file name without its last extension: data/tcBiz.tsv fills tcBiz.
    const QString table = QFileInfo(path).completeBaseName();
    const QStringList lines = ReadLines(path);
    if (lines.isEmpty())
        throw EConfigSourceError(Located(path, 1, QStringLiteral("缺少字段名行")));
    const QStringList columns = SplitTsvLine(lines[0]);
    QStringList quoted, marks;
    // Table and column names pass CheckIdentifier before entering SQL text. Columns are
    // bracket-quoted, each with one ? mark, so a header a<TAB>b gives [a],[b] and ?,?.
    try {
        CheckIdentifier(table);
        for (const QString& c : columns) {
            quoted << u'[' + CheckIdentifier(c) + u']';
            marks << QStringLiteral("?");
        }
    } catch (const EDatabaseError& e) {
        throw EConfigSourceError(Located(path, 1, e.Message()));
    }
    TStatement insert = [&] {
        try {
            return db.Prepare(Sql::Tables::InsertRow(table, quoted.join(u','), marks.join(u',')));
        } catch (const EDatabaseError& e) {
            throw EConfigSourceError(Located(path, 1, e.Message()));
        }
    }();
    for (int i = 1; i < lines.size(); ++i) {
        // Entry i of the list is line i + 1 of the file, the number errors report.
        if (lines[i].isEmpty())
            continue;
        const QStringList values = SplitTsvLine(lines[i]);
        if (values.size() != columns.size())
            throw EConfigSourceError(Located(
                path, i + 1,
                QStringLiteral("有 %1 个值，应为 %2 个").arg(values.size()).arg(columns.size())));
        try {
            for (int c = 0; c < values.size(); ++c)
                insert.Bind(c, CellValue(values[c], path, i + 1));
            insert.Execute();
        } catch (const EDatabaseError& e) {
            throw EConfigSourceError(Located(path, i + 1, e.Message()));
        }
    }
}

// Files are sorted by name, which sets the order of execution. A folder that does not exist gives
// an empty list.
QStringList FilesOf(const QString& dir, const QString& pattern) {
    QStringList files;
    const QDir d(dir);
    for (const QString& name : d.entryList({pattern}, QDir::Files, QDir::Name))
        files << d.filePath(name);
    return files;
}

}  // namespace

QStringList SplitTsvLine(const QString& line) {
    QStringList values;
    // Only a whole piece of \N means null. Inside a longer value, \N decodes to N.
    for (const QString& raw : line.split(u'\t')) {
        if (raw == u"\\N") {
            values << QString();
            continue;
        }
        QString v;
        v.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                const QChar n = raw[++i];
                v += n == u't'   ? QChar(u'\t')
                     : n == u'n' ? QChar(u'\n')
                     : n == u'r' ? QChar(u'\r')
                                 : n;
            } else {
                v += raw[i];
            }
        }
        // An empty piece becomes a non-null empty string, distinct from the null of \N.
        if (v.isNull())
            v = QLatin1String("");
        values << v;
    }
    return values;
}

void BuildConfigDatabase(const QString& sourceDir, const QString& outFile) {
    const QDir src(sourceDir);
    if (!src.exists(QStringLiteral("schema")))
        throw EConfigSourceError(QStringLiteral("%1: 没有 schema 文件夹").arg(sourceDir));
    const QString temp = outFile + QStringLiteral(".building");
    QFile::remove(temp);
    // The database and the transaction live only inside this block, so they are gone before the
    // file is renamed.
    try {
        auto db = TDatabase::Create(temp);
        TTransaction tx(*db);
        for (const QString& f :
             FilesOf(src.filePath(QStringLiteral("schema")), QStringLiteral("*.sql")))
            RunSchemaFile(*db, f);
        for (const QString& f :
             FilesOf(src.filePath(QStringLiteral("data")), QStringLiteral("*.tsv")))
            LoadDataFile(*db, f);
        tx.Commit();
    } catch (const EDatabaseError& e) {
        QFile::remove(temp);
        throw EConfigSourceError(e.Message());
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // The old target goes first because QFile::rename does not overwrite an existing file.
    QFile::remove(outFile);
    if (!QFile::rename(temp, outFile)) {
        QFile::remove(temp);
        throw EConfigSourceError(QStringLiteral("无法写入 %1").arg(outFile));
    }
}
