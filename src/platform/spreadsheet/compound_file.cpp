/*
 * Reads streams out of a compound file held wholly in memory. Open checks the header, gathers the
 * allocation table from the sector numbers listed in the header and in a chain of sectors after
 * it, then follows chains to load the directory, the mini table and the mini stream; ReadStream
 * needs a successful Open first. ReadStream searches the root's tree of entries by name and reads
 * the stream's chain either from the mini stream in 64-byte sectors or from the file in full
 * sectors, depending on its size against the cutoff. Every chain walk goes through ReadChain,
 * which bounds both the hops and the offsets.
 */
#include "platform/spreadsheet/compound_file.h"

#include <QFile>
#include <QtEndian>
#include <vector>

namespace {

// Table value that ends a chain.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Value for no entry or no chain.
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kEntryBytes = 128;
constexpr int kHeaderDifat = 109;

quint32 U32(const QByteArray& data, qint64 at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}
quint16 U16(const QByteArray& data, qint64 at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}

}  // namespace

bool TCompoundFile::ReadChain(const QByteArray& table, quint32 start, qint64 size,
                              const QByteArray& source, int sectorSize, int skip,
                              QByteArray* data) {
    data->clear();
    const qint64 entries = table.size() / 4;
    quint32 sector = start;
    // A chain never visits more sectors than the table has: a longer one loops.
    for (qint64 visited = 0; sector != kEndOfChain; ++visited) {
        // With a known size the walk stops once enough bytes are gathered, so a chain longer than
        // its stream is no error: 700 bytes in 512-byte sectors stop after two sectors.
        if (size >= 0 && data->size() >= size)
            break;
        // skip is 1 for the file, whose first sector-sized block is the header, and 0 for the mini
        // stream: sector 3 of 512 bytes in the file starts at byte (3 + 1) * 512 = 2048.
        const qint64 at = (static_cast<qint64>(sector) + skip) * sectorSize;
        // More hops than table entries means a loop; a sector number past the table or a block
        // past the source's end means damage.
        if (visited >= entries || sector >= entries || at + sectorSize > source.size())
            return false;
        data->append(source.constData() + at, sectorSize);
        sector = U32(table, static_cast<qint64>(sector) * 4);
    }
    if (size >= 0) {
        // The chain ended before the stream's size was reached.
        if (data->size() < size)
            return false;
        // Drops the unused tail of the last sector: 700 bytes read as two 512-byte sectors keep
        // 700 of the 1024.
        data->truncate(size);
    }
    return true;
}

bool TCompoundFile::Open(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件“%1”").arg(fileName);
        return false;
    }
    // The size is checked before readAll, so a file over the bound is never loaded.
    if (file.size() > kMaxCompoundFileBytes) {
        *error = QStringLiteral("Excel文件“%1”超过%2MB，无法读取")
                     .arg(fileName)
                     .arg(kMaxCompoundFileBytes / (1024 * 1024));
        return false;
    }
    File_ = file.readAll();
    const QString damaged = QStringLiteral("Excel文件“%1”已损坏，无法打开").arg(fileName);
    // Needs at least one 512-byte header, the signature at its start and the expected value in the
    // header field at 0x1C.
    if (File_.size() < 512 || !File_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) ||
        U16(File_, 0x1C) != 0xFFFE) {
        *error = damaged;
        return false;
    }
    const int shift = U16(File_, 0x1E);
    const int miniShift = U16(File_, 0x20);
    // Only sector shifts 9 and 12 (512 and 4096 bytes) are accepted, and only mini shift 6, the
    // 64-byte sector that ReadStream passes for the mini stream.
    if ((shift != 9 && shift != 12) || miniShift != 6) {
        *error = damaged;
        return false;
    }
    SectorSize_ = 1 << shift;
    // Streams smaller than this cutoff are kept in the mini stream.
    MiniCutoff_ = U32(File_, 0x38);
    // The sectors of the allocation table: 109 named in the header, the rest in a chain of
    // sectors that each end with the next one's number.
    const quint32 fatSectors = U32(File_, 0x2C);
    const qint64 sectorsInFile = File_.size() / SectorSize_;
    // A table can't have more sectors than the file; this also bounds the loop that follows the
    // chain below.
    if (fatSectors > sectorsInFile) {
        *error = damaged;
        return false;
    }
    std::vector<quint32> fat;
    for (int i = 0; i < kHeaderDifat && fat.size() < fatSectors; ++i)
        fat.push_back(U32(File_, 0x4C + i * 4));
    quint32 difat = U32(File_, 0x44);
    // Each chain sector holds SectorSize_ / 4 - 1 table sector numbers, its last slot naming the
    // next chain sector: 127 numbers in a 512-byte sector.
    const int perDifat = SectorSize_ / 4 - 1;
    for (qint64 hops = 0; fat.size() < fatSectors; ++hops) {
        const qint64 at = (static_cast<qint64>(difat) + 1) * SectorSize_;
        // The hop bound stops a chain that loops.
        if (hops > sectorsInFile || at + SectorSize_ > File_.size()) {
            *error = damaged;
            return false;
        }
        for (int i = 0; i < perDifat && fat.size() < fatSectors; ++i)
            fat.push_back(U32(File_, at + i * 4));
        difat = U32(File_, at + perDifat * 4);
    }
    Fat_.clear();
    // Concatenates the table's sectors so that the 32-bit entry at byte n * 4 of Fat_ is the next
    // sector after sector n.
    for (quint32 s : fat) {
        const qint64 at = (static_cast<qint64>(s) + 1) * SectorSize_;
        if (at + SectorSize_ > File_.size()) {
            *error = damaged;
            return false;
        }
        Fat_.append(File_.constData() + at, SectorSize_);
    }
    // The directory's size is unknown, so -1 takes the whole chain; it must hold at least the root
    // entry.
    if (!ReadChain(Fat_, U32(File_, 0x30), -1, File_, SectorSize_, 1, &Directory_) ||
        Directory_.size() < kEntryBytes) {
        *error = damaged;
        return false;
    }
    // The mini stream is the root entry's stream; the mini table has its own chain.
    const quint32 miniFatStart = U32(File_, 0x3C);
    // The mini table is optional: either sentinel leaves MiniFat_ empty.
    if (miniFatStart != kEndOfChain && miniFatStart != kNoStream &&
        !ReadChain(Fat_, miniFatStart, -1, File_, SectorSize_, 1, &MiniFat_)) {
        *error = damaged;
        return false;
    }
    // The root entry, the first in the directory, names the mini stream by its start and size.
    const quint32 rootStart = U32(Directory_, 116);
    const qint64 rootSize = U32(Directory_, 120);
    // Without a mini stream MiniStream_ and the mini table stay empty, and reading a non-empty
    // small stream then fails in ReadChain.
    if (rootStart != kEndOfChain && rootSize > 0 &&
        !ReadChain(Fat_, rootStart, rootSize, File_, SectorSize_, 1, &MiniStream_)) {
        *error = damaged;
        return false;
    }
    return true;
}

bool TCompoundFile::ReadStream(const QString& name, QByteArray* data) const {
    const qint64 count = Directory_.size() / kEntryBytes;
    // The entries under the root form a tree through their left and right siblings.
    std::vector<quint32> pending{U32(Directory_, 76)};
    // Depth-first through an explicit stack; the visit count stops after one more than the number
    // of entries, so sibling links that form a cycle can't keep the walk going forever.
    for (qint64 visited = 0; !pending.empty() && visited <= count; ++visited) {
        const quint32 id = pending.back();
        pending.pop_back();
        // Sentinels and ids past the directory are dropped without ending the search.
        if (id == kNoStream || id >= count)
            continue;
        const qint64 at = static_cast<qint64>(id) * kEntryBytes;
        // Both siblings are queued before the entry's own checks, so every reachable entry is
        // visited whatever its name or type.
        pending.push_back(U32(Directory_, at + 68));
        pending.push_back(U32(Directory_, at + 72));
        const int nameBytes = U16(Directory_, at + 64);
        // The name length is in bytes with the ending zero included, at most 64; only entries
        // whose type byte is 2 are matched.
        if (nameBytes < 2 || nameBytes > 64 || Directory_[at + 66] != 2)
            continue;
        // nameBytes / 2 - 1 drops the ending zero: 18 bytes give 8 characters.
        const QString entry = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(Directory_.constData() + at), nameBytes / 2 - 1);
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = U32(Directory_, at + 116);
        // Version 3 files keep only the low half of the size; the high half may be garbage.
        const qint64 size = SectorSize_ == 512
                                ? U32(Directory_, at + 120)
                                : qFromLittleEndian<qint64>(Directory_.constData() + at + 120);
        // A size beyond the whole file can't be real.
        if (size < 0 || size > File_.size())
            return false;
        // Small streams read from the mini stream in 64-byte sectors with no header to skip.
        if (size < MiniCutoff_)
            return ReadChain(MiniFat_, start, size, MiniStream_, 64, 0, data);
        return ReadChain(Fat_, start, size, File_, SectorSize_, 1, data);
    }
    // No matching entry was reached within the bound.
    return false;
}
