#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QStringEncoder>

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

// A case as the user has it: the report file and its attachment folder with a scan, a
// note in a subfolder and an empty folder.
inline void WriteCase(const TTempFolder& temp, const QString& folder, const QString& base) {
    temp.Write(folder + "/" + base + ".mdb", QByteArray("SQLite format 3").repeated(3000));
    temp.Write(folder + "/" + base + "/R1_1_1_身份证明.jpg", RandomBytes(200000, 3));
    temp.Write(folder + "/" + base + "/说明/备注.txt",
               QString("界址点说明 ").repeated(5000).toUtf8());
    QDir().mkpath(temp.Path(folder + "/" + base + "/空文件夹"));
}
