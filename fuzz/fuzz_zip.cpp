// Reads the input as a ZIP archive: lists it, checks every entry's data, and unpacks it into a
// temporary folder that is removed afterwards. A refused archive is an expected answer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/archive/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir work;
    if (!work.isValid())
        __builtin_trap();
    const QString archive = work.filePath(QStringLiteral("input.zip"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            __builtin_trap();
    }
    TZipReader reader(archive);
    if (!reader.Open())
        return 0;
    // Sizes are as stored, any 64-bit number: the sum wraps around.
    quint64 listed = reader.Comment().size();
    for (const TZipEntry& e : reader.Entries())
        listed += e.Name.size() + e.Path.size() + quint64(e.Size);
    volatile quint64 sink = listed;
    (void)sink;
    const QString folder = work.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    reader.FirstRefusedEntry(folder);
    reader.Verify();
    reader.Extract(folder, {});
    return 0;
}
