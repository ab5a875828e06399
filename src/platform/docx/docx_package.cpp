/*
 * Holds a ZIP package in memory as a list of named parts. Read unpacks every file entry, bounded
 * by MaxEntries and MaxTotalSize. Part and SetPart look parts up by name without case, and Write
 * packs the list again in its order. Parts keep their archive order and new ones are appended, so
 * a package read and written again keeps its layout.
 */
#include "platform/docx/docx_package.h"

#include <zip.h>

#include <QStringList>

namespace {

QString ZipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

}  // namespace

bool TDocxPackage::Read(const QByteArray& bytes, QString* error) {
    // Cleared first, so parts of an earlier package never remain.
    Parts_.clear();
    // Only the first two bytes are checked here; libzip judges the rest.
    if (!bytes.startsWith("PK")) {
        *error = QStringLiteral("文件不是 Word 文档（.docx）：不是 ZIP 压缩包");
        return false;
    }
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &zerror);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!za) {
        *error = QStringLiteral("文件不是 Word 文档（.docx）：%1").arg(ZipErrorText(&zerror));
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    bool ok = true;
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count > MaxEntries) {
        *error = QStringLiteral("Word 文档中的条目超过 %1 个，不予读取").arg(MaxEntries);
        ok = false;
    }
    qint64 total = 0;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_NAME)) {
            *error = QStringLiteral("Word 文档的第 %1 个条目无法读取").arg(i + 1);
            ok = false;
            break;
        }
        QString name = QString::fromUtf8(st.name);
        // Directory entries hold no data and are not kept.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // The stated sizes are summed before each entry's buffer is allocated, so the limit
        // applies before anything is read.
        total += static_cast<qint64>(st.size);
        if (total > MaxTotalSize) {
            *error = QStringLiteral("Word 文档解压后超过 %1 MB，不予读取")
                         .arg(MaxTotalSize / (1024 * 1024));
            ok = false;
            break;
        }
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        // One byte more than stated shows an entry that holds more than its header says.
        zip_int64_t got = -1;
        if (f) {
            QByteArray probe(data.size() + 1, Qt::Uninitialized);
            got = zip_fread(f, probe.data(), static_cast<zip_uint64_t>(probe.size()));
            zip_fclose(f);
            // Reading exactly the stated size means the entry ended there. One byte more, or
            // fewer, marks it as corrupt.
            if (got == static_cast<zip_int64_t>(data.size()))
                data = probe.left(data.size());
        }
        if (got != static_cast<zip_int64_t>(data.size())) {
            *error = QStringLiteral("Word 文档的条目“%1”已损坏").arg(name);
            ok = false;
            break;
        }
        Parts_.append({name, data});
    }
    zip_discard(za);
    return ok;
}

QByteArray TDocxPackage::Write(QString* error) const {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    zip_t* za = target ? zip_open_from_source(target, ZIP_TRUNCATE, &zerror) : nullptr;
    if (!za) {
        *error = QStringLiteral("无法写出 Word 文档：%1").arg(ZipErrorText(&zerror));
        if (target)
            zip_source_free(target);
        zip_error_fini(&zerror);
        return QByteArray();
    }
    zip_error_fini(&zerror);
    // The buffer outlives the archive so that its bytes can be read after zip_close.
    zip_source_keep(target);
    bool ok = true;
    for (const TPart& part : Parts_) {
        // The parts stay alive until zip_close, so libzip may read them in place.
        zip_source_t* s = zip_source_buffer(za, part.Data.constData(),
                                            static_cast<zip_uint64_t>(part.Data.size()), 0);
        zip_int64_t i =
            s ? zip_file_add(za, part.Name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        // Every part is deflated at level 6, whatever its compression was when read.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 6);
        // Every part carries the same time, so that the same parts make the same bytes and a
        // document rendered once is found in the cache of renderings.
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(i), kPartDosTime, kPartDosDate, 0);
    }
    // On failure both the archive and the kept buffer are freed, and the result is empty.
    if (!ok || zip_close(za) != 0) {
        *error = QStringLiteral("无法写出 Word 文档：%1").arg(ZipErrorText(zip_get_error(za)));
        zip_discard(za);
        zip_source_free(target);
        return QByteArray();
    }
    QByteArray out;
    // The finished archive is read back from the buffer: its size is found by seeking to the end,
    // then all bytes are read at once. A short read leaves the output empty.
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (size > 0) {
            out.resize(static_cast<qsizetype>(size));
            if (zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size)) != size)
                out.clear();
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    if (out.isEmpty())
        *error = QStringLiteral("无法写出 Word 文档：压缩包为空");
    return out;
}

QByteArray TDocxPackage::Part(const QString& name) const {
    int i = IndexOf(name);
    return i < 0 ? QByteArray() : Parts_[i].Data;
}

void TDocxPackage::SetPart(const QString& name, const QByteArray& data) {
    // An existing part keeps its stored name and place, whatever the case of the given name; a new
    // part goes last.
    int i = IndexOf(name);
    if (i < 0)
        Parts_.append({name, data});
    else
        Parts_[i].Data = data;
}

QStringList TDocxPackage::Names() const {
    QStringList names;
    for (const TPart& p : Parts_)
        names.append(p.Name);
    return names;
}

int TDocxPackage::IndexOf(const QString& name) const {
    // A linear search comparing names without case.
    for (int i = 0; i < Parts_.size(); ++i)
        if (Parts_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
