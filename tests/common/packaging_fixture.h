#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QStringEncoder>

#include "platform/db/database.h"
#include "test_support.h"

inline QByteArray RandomBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

inline QByteArray Gbk(const QString& text) {
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below the folder (relative paths), and the files' contents.
inline QMap<QString, QByteArray> Tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        files.insert(QDir(folder).relativeFilePath(p),
                     QFileInfo(p).isDir() ? QByteArray("<dir>") : ReadAll(p));
    }
    return files;
}

// The smallest report file: the table of its case, and some input.
inline void WriteReportFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = TDatabase::Create(path);
    db->Execute("create table toRec (RecID long, BizID long)");
    db->Execute("insert into toRec (RecID, BizID) values (1, 101)");
    db->Execute("create table toSheetSM (RecID long, SM memo)");
    db->Execute("insert into toSheetSM (RecID, SM) values (1, ?)",
                {QString("宗地界址说明 ").repeated(3000)});
}

// A case as the user has it: the report file and its attachment folder with a scan, a
// note in a subfolder and an empty folder.
inline void WriteCase(const TTempFolder& temp, const QString& folder, const QString& base) {
    WriteReportFile(temp.Path(folder + "/" + base + ".mdb"));
    temp.Write(folder + "/" + base + "/R1_1_1_身份证明.jpg", RandomBytes(200000, 3));
    temp.Write(folder + "/" + base + "/说明/备注.txt",
               QString("界址点说明 ").repeated(5000).toUtf8());
    QDir().mkpath(temp.Path(folder + "/" + base + "/空文件夹"));
}
