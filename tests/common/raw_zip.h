#pragma once

// Archives written byte for byte as other tools (or attackers) write them: raw name bytes
// without the UTF-8 flag (unless they are UTF-8), the host system and attributes of Windows or
// Unix, links.

#include <sys/stat.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdlib>
#include <cstring>

struct TRawZipEntry {
    QByteArray Name;  // stored as is, flagged only when it is valid UTF-8
    QByteArray Content;
    zip_uint8_t Host = ZIP_OPSYS_DOS;
    zip_uint32_t Attributes = 0;  // 0: the usual ones of a file of the host
};

inline bool WriteRawZip(const QString& path, const QList<TRawZipEntry>& entries,
                        const QByteArray& comment) {
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const TRawZipEntry& e : entries) {
        // libzip frees the copy when the archive is closed.
        void* copy = std::malloc(static_cast<size_t>(e.Content.size()) + 1);
        std::memcpy(copy, e.Content.constData(), static_cast<size_t>(e.Content.size()));
        zip_source_t* src =
            zip_source_buffer(za, copy, static_cast<zip_uint64_t>(e.Content.size()), 1);
        // libzip refuses to store valid UTF-8 as code page 437: such names get the flag.
        zip_int64_t i = zip_file_add(za, e.Name.constData(), src, ZIP_FL_ENC_CP437);
        if (i < 0)
            i = zip_file_add(za, e.Name.constData(), src, ZIP_FL_ENC_GUESS);
        if (i < 0) {
            zip_discard(za);
            return false;
        }
        zip_uint32_t attributes = e.Attributes;
        if (attributes == 0)
            attributes = e.Host == ZIP_OPSYS_UNIX ? (S_IFREG | 0644u) << 16 : 0x20u;
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, e.Host, attributes);
    }
    if (!comment.isEmpty())
        zip_set_archive_comment(za, comment.constData(), static_cast<zip_uint16_t>(comment.size()));
    return zip_close(za) == 0;
}

// A symbolic link entry as Info-ZIP stores it on Unix: the target is the content.
inline TRawZipEntry RawZipLink(const QByteArray& name, const QByteArray& target) {
    return {name, target, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16};
}

// Records another uncompressed size for the first entry, in its local header and in the
// central directory, keeping its data and CRC: an archive that lies about what its entry
// inflates to. False when the file has no such headers.
inline bool SetRecordedZipSize(const QString& path, quint32 size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray all = f.readAll();
    const auto put = [&](qsizetype at) {
        if (at < 0 || at + 4 > all.size())
            return false;
        for (int k = 0; k < 4; ++k)
            all[at + k] = static_cast<char>((size >> (8 * k)) & 0xff);
        return true;
    };
    const qsizetype local = all.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = all.indexOf(QByteArray("PK\x01\x02", 4));
    if (!put(local < 0 ? -1 : local + 22) || !put(central < 0 ? -1 : central + 24))
        return false;
    f.seek(0);
    return f.write(all) == all.size();
}
