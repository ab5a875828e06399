/*
 * Builds and reads ZIP archives with libzip, turning its errors into user-facing text. TZipWriter
 * collects the files and folder entries first. Write then has libzip build the archive in a hidden
 * work file beside the target, streaming each file through FileSourceCallback so progress and
 * cancellation follow the bytes. FinishGbkNames then patches the Unicode path fields of GBK-named
 * entries in place, and a rename makes the result the target. TZipReader::Open lists and
 * classifies every entry. Verify and Extract both stream entries through ReadEntryTo, and Extract
 * writes each file to a work file that is renamed over its target only once it is complete.
 */
#include "platform/archive/zip_archive.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A progress callback fires only after at least this many bytes (512 KiB) since the last report,
// so large files do not flood the caller.
constexpr qint64 kProgressStep = 512 * 1024;
// Up to 32 KiB from the start of a file is deflated to judge whether compressing the whole file
// pays off.
constexpr int kSampleSize = 32 * 1024;
// One MiB read buffer for inflating entries, allocated once per thread in ReadEntryTo.
constexpr size_t kIoBuffer = 1024 * 1024;

// Zero means no system error and gives an empty string, so callers can skip the separator.
QString SystemErrorText(int code) {
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

// The user's words for a libzip error, with the system's reason where there is one.
QString ZipErrorText(int zipError, int systemError) {
    QString text;
    switch (zipError) {
        case ZIP_ER_OPEN:
            text = QStringLiteral("文件打不开");
            break;
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
            text = QStringLiteral("读取文件出错");
            break;
        case ZIP_ER_WRITE:
        case ZIP_ER_CLOSE:
            text = QStringLiteral("写入文件出错（磁盘可能已满或没有写入权限）");
            break;
        case ZIP_ER_TMPOPEN:
            text = QStringLiteral("不能在目标文件夹中建立临时文件");
            break;
        case ZIP_ER_RENAME:
            text = QStringLiteral("不能把临时文件改为目标文件名");
            break;
        case ZIP_ER_CRC:
            text = QStringLiteral("数据校验（CRC）出错，文件已损坏");
            break;
        case ZIP_ER_NOZIP:
            text = QStringLiteral("不是 ZIP 压缩文件");
            break;
        case ZIP_ER_INCONS:
        case ZIP_ER_EOF:
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_ZLIB:
            text = QStringLiteral("压缩文件已损坏");
            break;
        case ZIP_ER_NOENT:
            text = QStringLiteral("文件不存在");
            break;
        case ZIP_ER_MEMORY:
            text = QStringLiteral("内存不足");
            break;
        case ZIP_ER_COMPNOTSUPP:
            text = QStringLiteral("不支持的压缩方法");
            break;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            text = QStringLiteral("文件已加密，不能读取");
            break;
        case ZIP_ER_MULTIDISK:
            text = QStringLiteral("不支持分卷压缩文件");
            break;
        case ZIP_ER_CANCELLED:
            text = QStringLiteral("操作已取消");
            break;
        // Codes with no text of their own use libzip's message, returned at once without a system
        // reason appended.
        default: {
            zip_error_t e;
            zip_error_init_with_code(&e, zipError);
            text = QString::fromLocal8Bit(zip_error_strerror(&e));
            zip_error_fini(&e);
            return text;
        }
    }
    // The system reason is added only when errno-style code is non-zero, e.g. a write error with
    // ENOSPC gets the disk-full message plus the system's wording.
    const QString reason = SystemErrorText(systemError);
    return reason.isEmpty() ? text : text + QStringLiteral("：") + reason;
}

// Splits a libzip error object into its libzip and system codes for the overload above.
QString ZipErrorText(zip_error_t* error) {
    return ZipErrorText(zip_error_code_zip(error), zip_error_code_system(error));
}

// The state of one source file while the archive is written.
struct TWriteState {
    // Sum of all items' sizes, used as the denominator of each progress report.
    qint64 Total = 0;
    // Write gives every source a pointer to the same state object, so Done keeps growing across
    // files and runs from 0 to Total over the whole archive.
    qint64 Done = 0;
    // Value of Done at the last report; the gap to Done decides when the next report is due.
    qint64 Reported = 0;
    const TZipProgress* Progress = nullptr;
    // Points at the writer's flag, which another thread may set while zip_close is reading
    // sources.
    std::atomic<bool>* CancelRequested = nullptr;
    // Once set it stays set, so every later read fails and Write can tell a cancellation from a
    // real error after zip_close fails.
    bool Cancelled = false;

    // Adds bytes and returns false once cancelled. Example: 64 KiB reads report at 512 KiB, 1 MiB
    // and so on, and the final zero-byte read forces a report of the exact total.
    bool Advance(qint64 bytes, bool force) {
        Done += bytes;
        if (CancelRequested->load())
            Cancelled = true;
        if (!Cancelled && *Progress && (force || Done - Reported >= kProgressStep)) {
            Reported = Done;
            if (!(*Progress)(Done, Total))
                Cancelled = true;
        }
        return !Cancelled;
    }
};

// Per-file data handed to libzip as user data. It is heap-allocated and deleted by the
// ZIP_SOURCE_FREE command, so libzip owns it once zip_source_function succeeds.
struct TFileSource {
    QByteArray Path;
    qint64 Size = 0;
    time_t Modified = 0;
    int Fd = -1;
    TWriteState* State = nullptr;
    zip_error_t Error;
};

// A libzip source that reads a file and counts what it read, so the progress follows the
// bytes of every file and a cancellation stops the write between two reads.
zip_int64_t FileSourceCallback(void* userData, void* data, zip_uint64_t length,
                               zip_source_cmd_t command) {
    // libzip issues OPEN, READ and CLOSE only while zip_close writes the archive, so files are
    // opened one at a time rather than all at once when they are added.
    auto* s = static_cast<TFileSource*>(userData);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Open failures carry errno so ZipErrorText can append the system reason, e.g. a
            // permission error.
            s->Fd = ::open(s->Path.constData(), O_RDONLY | O_CLOEXEC);
            if (s->Fd < 0) {
                zip_error_set(&s->Error, ZIP_ER_OPEN, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ: {
            // Checking before the read lets a cancellation requested during the previous chunk
            // stop the write without reading another chunk.
            if (!s->State->Advance(0, false)) {
                zip_error_set(&s->Error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            ssize_t n;
            do {
                // A read interrupted by a signal is retried instead of being reported as a read
                // error.
                n = ::read(s->Fd, data, length);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                zip_error_set(&s->Error, ZIP_ER_READ, errno);
                return -1;
            }
            // A zero-byte read marks end of file, which forces a final progress report for this
            // file even under the step size.
            if (!s->State->Advance(n, n == 0)) {
                zip_error_set(&s->Error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            if (s->Fd >= 0)
                ::close(s->Fd);
            s->Fd = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            // Only size and mtime are reported valid, so libzip computes the CRC itself from the
            // data it reads.
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->Error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(s->Size);
            st->mtime = s->Modified;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->Error, data, length);
        // Closes a descriptor left open, for example when the write stopped mid-file, and then
        // frees the source state itself.
        case ZIP_SOURCE_FREE:
            if (s->Fd >= 0)
                ::close(s->Fd);
            zip_error_fini(&s->Error);
            delete s;
            return 0;
        // Advertises exactly the commands handled above; any other command falls to the default
        // branch and fails.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// Formats that are compressed already: deflating them again only costs time.
bool HasCompressedSuffix(const QString& path) {
    static const QSet<QString> kSuffixes = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("jp2"),  QStringLiteral("png"),  QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("zip"),  QStringLiteral("rar"),
        QStringLiteral("7z"),   QStringLiteral("gz"),   QStringLiteral("tgz"),
        QStringLiteral("bz2"),  QStringLiteral("xz"),   QStringLiteral("zst"),
        QStringLiteral("mp3"),  QStringLiteral("mp4"),  QStringLiteral("avi"),
        QStringLiteral("mov"),  QStringLiteral("mkv"),  QStringLiteral("docx"),
        QStringLiteral("xlsx")};
    // The suffix is compared lower-cased, so "PHOTO.JPG" matches; a file without a suffix never
    // matches.
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

// Whether a fast deflate of the file's first bytes gains less than 5 %.
bool SampleIsIncompressible(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Files that cannot be opened, or that are under 1024 bytes, return false and are deflated as
    // usual.
    const QByteArray sample = f.read(kSampleSize);
    if (sample.size() < 1024)
        return false;
    uLongf outSize = compressBound(static_cast<uLong>(sample.size()));
    std::vector<Bytef> out(outSize);
    // Level 1 is the fastest deflate, enough to estimate compressibility without spending the time
    // of a real compression.
    if (compress2(out.data(), &outSize, reinterpret_cast<const Bytef*>(sample.constData()),
                  static_cast<uLong>(sample.size()), 1) != Z_OK)
        return false;
    // Example: a 32768-byte sample that deflates to 31500 bytes is at least 0.95 × 32768 =
    // 31129.6, so the file is stored.
    return static_cast<double>(outSize) >= 0.95 * sample.size();
}

// Host systems whose external attributes carry a Unix mode in their upper 16 bits.
bool IsUnixHost(zip_uint8_t opsys) {
    return opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X || opsys == ZIP_OPSYS_BEOS;
}

// Writes the whole buffer, retrying short writes.
bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any error other than EINTR stops the loop with errno left set for the caller's
            // message.
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a new file beside the target under a name of its own (see WorkFileName), with the
// permissions a new file gets from the user's umask.
int CreateTempBeside(const QString& target, QByteArray& tempName) {
    // O_EXCL makes creation fail when the name exists, so a clash with another writer's random
    // name just draws a new name, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = QFile::encodeName(WorkFileName(target));
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A successful open or any error other than a name clash ends the loop at once, keeping
        // errno for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

const QRegularExpression& WorkFilePattern() {
    // Matches names of the form ".<target name>.<pid>-<base-36 token>.part", optionally followed
    // by more suffix text; group 1 captures the process id.
    static const QRegularExpression re(QStringLiteral(R"(^\..*\.(\d+)-[0-9a-z]+\.part(\..*)?$)"));
    return re;
}

// The Info-ZIP Unicode path field: readers that know it take the name from it when its CRC
// matches the stored name. libzip keeps that id to itself, so the writer adds the field under
// a stand-in id of its own and gives it the real id once libzip has written the archive.
constexpr zip_uint16_t kUnicodePathId = 0x7075;
constexpr zip_uint16_t kStandInId = 0x7046;

// Version 1, the CRC-32 of the stored name, the name in UTF-8.
QByteArray UnicodePathField(const QByteArray& stored, const QString& name) {
    const quint32 crc = static_cast<quint32>(crc32(
        0, reinterpret_cast<const Bytef*>(stored.constData()), static_cast<uInt>(stored.size())));
    // Layout: one version byte, four CRC bytes least significant first, then the UTF-8 name, so a
    // three-character CJK name gives 5 + 9 = 14 bytes.
    QByteArray field(1, '\1');
    for (int shift = 0; shift < 32; shift += 8)
        field.append(static_cast<char>((crc >> shift) & 0xff));
    return field + name.toUtf8();
}

// Reads a little-endian unsigned value of 1 to 8 bytes. Example: bytes 50 4B 05 06 give
// 0x06054b50.
quint64 Get(const char* p, int bytes) {
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(p[i]);
    return value;
}

// Where the field with the id starts in a block of extra fields, or -1.
qsizetype FindExtraField(const char* extra, qsizetype size, quint16 id) {
    qsizetype pos = 0;
    // Each field is a 2-byte id, a 2-byte length and that many data bytes; the walk stops at a
    // field whose length runs past the block.
    while (pos + 4 <= size) {
        const qsizetype length = static_cast<qsizetype>(Get(extra + pos + 2, 2));
        if (pos + 4 + length > size)
            break;
        if (Get(extra + pos, 2) == id)
            return pos;
        pos += 4 + length;
    }
    return -1;
}

// Finishes the entries that carry a stand-in field, in the central directory and in the local
// headers: the field gets the id of the Unicode path field, and the UTF-8 flag, which libzip
// sets on GBK bytes that happen to form valid UTF-8, is cleared. Only two-byte values change
// in place, so no offset, size or the archive comment moves. False when the archive does not
// read as libzip writes it or when fewer than `expected` entries carried the field.
bool FinishGbkNames(const QString& path, qint64 expected) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const auto readAt = [&f](qint64 at, qint64 length) {
        return f.seek(at) ? f.read(length) : QByteArray();
    };
    // Writes a 16-bit value little-endian at an absolute file offset; false on a failed seek or a
    // short write.
    const auto put16At = [&f](qint64 at, quint64 value) {
        const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
        return f.seek(at) && f.write(bytes, 2) == 2;
    };
    constexpr quint64 kUtf8Flag = 0x800;
    // The end record: 22 bytes and the comment, which ends the file.
    const qint64 size = f.size();
    // The end record may be followed by a comment of up to 0xffff bytes, so at most 22 + 65535
    // bytes from the end can hold it.
    const qint64 tailStart = qMax<qint64>(0, size - 22 - 0xffff);
    const QByteArray tail = readAt(tailStart, size - tailStart);
    qsizetype end = tail.size() - 22;
    // Scans backwards for the end record signature whose comment length makes it end exactly at
    // the file end, so a signature inside the comment is not taken.
    while (end >= 0 &&
           !(Get(tail.constData() + end, 4) == 0x06054b50 &&
             end + 22 + static_cast<qsizetype>(Get(tail.constData() + end + 20, 2)) == tail.size()))
        --end;
    if (end < 0)
        return false;
    // In the end record, offset 10 holds the total entry count, 12 the central directory size and
    // 16 its offset.
    quint64 count = Get(tail.constData() + end + 10, 2);
    quint64 cdSize = Get(tail.constData() + end + 12, 4);
    quint64 cdOffset = Get(tail.constData() + end + 16, 4);
    // A saturated value means the real value sits in the Zip64 end record.
    if (count == 0xffff || cdSize == 0xffffffff || cdOffset == 0xffffffff) {
        // Zip64: the locator before the end record points to the Zip64 end record.
        const QByteArray locator = readAt(tailStart + end - 20, 20);
        if (locator.size() != 20 || Get(locator.constData(), 4) != 0x07064b50)
            return false;
        // Offset 8 of the locator holds the Zip64 end record's position; in that record, offsets
        // 32, 40 and 48 hold count, size and offset as 8-byte values.
        const QByteArray record = readAt(static_cast<qint64>(Get(locator.constData() + 8, 8)), 56);
        if (record.size() != 56 || Get(record.constData(), 4) != 0x06064b50)
            return false;
        count = Get(record.constData() + 32, 8);
        cdSize = Get(record.constData() + 40, 8);
        cdOffset = Get(record.constData() + 48, 8);
    }
    // The whole central directory is read into memory once; a short read means the recorded size
    // or offset does not fit the file.
    QByteArray cd = readAt(static_cast<qint64>(cdOffset), static_cast<qint64>(cdSize));
    if (static_cast<quint64>(cd.size()) != cdSize)
        return false;
    qint64 renamed = 0;
    qsizetype pos = 0;
    // Each central header is 46 fixed bytes followed by name, extra and comment; their lengths sit
    // at offsets 28, 30 and 32.
    for (quint64 n = 0; n < count; ++n) {
        const char* entry = cd.constData() + pos;
        if (pos + 46 > cd.size() || Get(entry, 4) != 0x02014b50)
            return false;
        const qsizetype nameLength = static_cast<qsizetype>(Get(entry + 28, 2));
        const qsizetype extraLength = static_cast<qsizetype>(Get(entry + 30, 2));
        const qsizetype commentLength = static_cast<qsizetype>(Get(entry + 32, 2));
        if (pos + 46 + nameLength + extraLength + commentLength > cd.size())
            return false;
        const char* extra = entry + 46 + nameLength;
        // Entries without the kStandInId field are passed over unchanged.
        const qsizetype at = FindExtraField(extra, extraLength, kStandInId);
        if (at >= 0) {
            // cd is an in-memory copy, so patches are written to the file at the entry's absolute
            // offset while Get still reads the original values.
            const qint64 entryAt = static_cast<qint64>(cdOffset) + pos;
            if (!put16At(entryAt + 46 + nameLength + at, kUnicodePathId) ||
                !put16At(entryAt + 8, Get(entry + 8, 2) & ~kUtf8Flag))
                return false;
            ++renamed;
            // Offset 42 holds the local header offset; 0xffffffff means the real one is in the
            // Zip64 extra field.
            quint64 local = Get(entry + 42, 4);
            if (local == 0xffffffff) {
                // The Zip64 field holds, in this order, each of the sizes that did not fit
                // and then the offset.
                const qsizetype z = FindExtraField(extra, extraLength, 0x0001);
                // Skips the field's 4-byte header, then the uncompressed size (if offset 24 is
                // saturated) and the compressed size (if offset 20 is). Example: both saturated
                // gives skip = 4 + 8 + 8 = 20.
                qsizetype skip = 4 + (Get(entry + 24, 4) == 0xffffffff ? 8 : 0) +
                                 (Get(entry + 20, 4) == 0xffffffff ? 8 : 0);
                if (z < 0 || z + skip + 8 > extraLength)
                    return false;
                local = Get(extra + z + skip, 8);
            }
            // A local header is 30 fixed bytes: flags at 6, name length at 26 and extra length at
            // 28, with the extra block after the name.
            const QByteArray header = readAt(static_cast<qint64>(local), 30);
            if (header.size() != 30 || Get(header.constData(), 4) != 0x04034b50)
                return false;
            const qint64 localExtraAt = static_cast<qint64>(local) + 30 +
                                        static_cast<qint64>(Get(header.constData() + 26, 2));
            const QByteArray localExtra =
                readAt(localExtraAt, static_cast<qint64>(Get(header.constData() + 28, 2)));
            const qsizetype localAt =
                FindExtraField(localExtra.constData(), localExtra.size(), kStandInId);
            // The local copy must also carry the field, or the archive does not read as expected
            // and the whole patch fails.
            if (localAt < 0 || !put16At(localExtraAt + localAt, kUnicodePathId) ||
                !put16At(static_cast<qint64>(local) + 6,
                         Get(header.constData() + 6, 2) & ~kUtf8Flag))
                return false;
        }
        pos += 46 + nameLength + extraLength + commentLength;
    }
    // The count check catches an archive where some expected field was not found; flush makes a
    // write error show here rather than being lost.
    return renamed == expected && f.flush();
}

}  // namespace

// The leading dot hides the work file, and the process id lets IsStaleWorkFile later tell whether
// its writer is still alive. Example: "/d/a.zip" gives "/d/.a.zip.4321-k3f9z.part".
QString WorkFileName(const QString& target) {
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + u'.' +
           QString::number(::getpid()) + u'-' +
           QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
}

bool IsWorkFile(const QString& fileName) {
    return WorkFilePattern().match(fileName).hasMatch();
}

// Only names matching the work file pattern can be stale; an unparsable or out-of-range process id
// counts as stale at once.
bool IsStaleWorkFile(const QString& fileName) {
    const auto m = WorkFilePattern().match(fileName);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qlonglong pid = m.captured(1).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return true;
    // Signal 0 only tests for the process; ESRCH means none exists. A live process, or one that
    // cannot be signalled (EPERM), keeps its file.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Looks only at hidden files directly in the folder, not below it, and never removes a symbolic
// link. Returns how many were removed.
int RemoveStaleWorkFiles(const QString& folder) {
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files) {
        if (!f.isSymLink() && IsStaleWorkFile(f.fileName()) && QFile::remove(f.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// TZipWriter

TZipWriter::TZipWriter(QString fileName) : FileName_(std::move(fileName)) {}

// Size and modification time are taken now; Write uses these recorded values for progress and for
// what the source reports to libzip.
void TZipWriter::AddFile(const QString& sourceFile, const QString& entryName, TZipMethod method) {
    const QFileInfo fi(sourceFile);
    Items_.append({sourceFile, entryName, method, fi.size(), fi.lastModified()});
}

// An empty Source marks an item as a folder entry for Write; the trailing slash is what readers
// use to see a folder.
void TZipWriter::AddFolderEntry(const QString& entryName, const QDateTime& modified) {
    QString name = entryName;
    if (!name.endsWith(u'/'))
        name += u'/';
    Items_.append({QString(), name, TZipMethod::Store, 0, modified});
}

bool TZipWriter::AddFolder(const QString& folder, const QString& entryPrefix,
                           const QStringList& excluded) {
    const QFileInfo root(folder);
    if (!root.isDir()) {
        Error_ = QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Exclusions are compared by absolute path, so relative and absolute spellings of the same
    // path both match.
    QSet<QString> skip;
    for (const QString& e : excluded)
        skip.insert(QFileInfo(e).absoluteFilePath());
    QCollator collator;
    // Numeric mode sorts "file2" before "file10", giving a stable, human order of entries in the
    // archive.
    collator.setNumericMode(true);
    std::function<bool(const QString&, const QString&)> walk = [&](const QString& dir,
                                                                   const QString& prefix) {
        // The root folder itself gets an entry only when there is a prefix; subfolders always get
        // one, empty ones included.
        if (!prefix.isEmpty())
            AddFolderEntry(prefix, QFileInfo(dir).lastModified());
        QDir d(dir);
        if (!d.isReadable()) {
            Error_ = QStringLiteral("文件夹“%1”不能读取。").arg(QDir::toNativeSeparators(dir));
            return false;
        }
        // Hidden and system files are taken too, so the archive holds everything the folder holds.
        QFileInfoList entries = d.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                QDir::System | QDir::NoDotAndDotDot);
        std::sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
            return collator.compare(a.fileName(), b.fileName()) < 0;
        });
        for (const QFileInfo& e : entries) {
            // Symbolic links are skipped, files and folders alike, so the walk never follows a
            // link out of the folder.
            if (skip.contains(e.absoluteFilePath()) || e.isSymLink())
                continue;
            // Unfinished work of another writer is no part of the folder; a dead one's goes.
            if (e.isFile() && IsWorkFile(e.fileName())) {
                if (IsStaleWorkFile(e.fileName()))
                    QFile::remove(e.absoluteFilePath());
                continue;
            }
            if (e.isDir()) {
                // A failure deep in the tree stops the whole walk; items already appended stay in
                // Items_.
                if (!walk(e.absoluteFilePath(), prefix + e.fileName() + u'/'))
                    return false;
            } else if (e.isFile()) {
                AddFile(e.absoluteFilePath(), prefix + e.fileName());
            }
        }
        return true;
    };
    // The prefix is normalised to end in a slash so entry names join as "prefix/name".
    QString prefix = entryPrefix;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    return walk(root.absoluteFilePath(), prefix);
}

// Folder entries have size zero, so the sum counts only file bytes.
qint64 TZipWriter::TotalBytes() const {
    qint64 total = 0;
    for (const TItem& item : Items_)
        total += item.Size;
    return total;
}

// Builds the archive in a work file beside FileName_, then renames it over the target. The
// previous archive stays untouched until then, and every failure path removes the work file.
bool TZipWriter::Write(const TZipProgress& progress) {
    Error_.clear();
    Cancelled_ = false;
    // libzip writes under a name of ours, which becomes the target only once the Unicode path
    // fields are in place.
    RemoveStaleWorkFiles(QFileInfo(FileName_).absolutePath());
    QByteArray tempName;
    // The file is created only to reserve a unique name; it is closed at once and zip_open
    // truncates and takes it over.
    const int tempFd = CreateTempBeside(FileName_, tempName);
    if (tempFd < 0) {
        Error_ = QStringLiteral("不能建立压缩文件“%1”：%2")
                     .arg(QDir::toNativeSeparators(FileName_), SystemErrorText(errno));
        return false;
    }
    ::close(tempFd);
    int openError = 0;
    zip_t* za = zip_open(tempName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!za) {
        ::unlink(tempName.constData());
        Error_ = QStringLiteral("不能建立压缩文件“%1”：%2")
                     .arg(QDir::toNativeSeparators(FileName_), ZipErrorText(openError, errno));
        return false;
    }
    // One state object serves every source of this call, which is why it lives on this stack frame
    // until zip_close returns.
    TWriteState state;
    state.Total = TotalBytes();
    state.Progress = &progress;
    state.CancelRequested = &CancelRequested_;

    // Discards the unfinished archive, removes the work file and records the message; always
    // returns false so call sites can return it directly.
    auto fail = [&](const QString& text) {
        if (za)
            zip_discard(za);
        ::unlink(tempName.constData());
        Error_ = text;
        return false;
    };
    // Counts the fields attached, to check against what FinishGbkNames patches.
    qint64 unicodePaths = 0;
    for (const TItem& item : Items_) {
        const TZipStoredName stored = EncodeZipName(item.Name);
        const QByteArray& name = stored.Raw;
        // A GBK name is handed over as raw bytes. Code page 437 would keep them too, but libzip
        // refuses that for bytes that happen to form valid UTF-8 (目录 is C4 BF C2 BC); a guessed
        // name is kept as it is, and the flag libzip gives such a name is cleared afterwards.
        const zip_flags_t encoding = stored.Utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        zip_int64_t index;
        if (item.Source.isEmpty()) {
            index = zip_dir_add(za, name.constData(), encoding);
        } else {
            // Ownership of s passes to libzip once zip_source_function succeeds; only its failure
            // leaves the delete to this code.
            auto* s = new TFileSource;
            s->Path = QFile::encodeName(item.Source);
            s->Size = item.Size;
            s->Modified =
                item.Modified.isValid() ? item.Modified.toSecsSinceEpoch() : time(nullptr);
            s->State = &state;
            zip_error_init(&s->Error);
            zip_source_t* src = zip_source_function(za, FileSourceCallback, s);
            if (!src) {
                zip_error_fini(&s->Error);
                delete s;
                return fail(ZipErrorText(zip_get_error(za)));
            }
            index = zip_file_add(za, name.constData(), src, encoding);
            if (index < 0) {
                // A source not taken by zip_file_add is freed here, which runs ZIP_SOURCE_FREE and
                // deletes s.
                zip_source_free(src);
            } else {
                // Empty files are always stored. Auto deflates unless the suffix or a sample shows
                // the data is already compressed; Deflate uses Level_.
                bool store = item.Method == TZipMethod::Store || item.Size == 0;
                if (item.Method == TZipMethod::Auto && !store)
                    store = HasCompressedSuffix(item.Source) || SampleIsIncompressible(item.Source);
                zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                         store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                         store ? 0 : static_cast<zip_uint32_t>(Level_));
            }
        }
        if (index < 0)
            return fail(
                QStringLiteral("不能加入“%1”：%2").arg(item.Name, ZipErrorText(zip_get_error(za))));
        // Only non-UTF-8 names with bytes of 0x80 or more need the Unicode path field; ASCII names
        // read the same in every encoding.
        const bool ascii = std::all_of(name.cbegin(), name.cend(),
                                       [](char c) { return static_cast<quint8>(c) < 0x80; });
        if (!stored.Utf8 && !ascii) {
            // Both headers carry the field, for readers that take names from the local
            // headers as they stream through an archive. A name too long to fit it twice is
            // left with its GBK bytes only.
            const QByteArray field = UnicodePathField(name, item.Name);
            // A field that fails to attach is not counted, so the later count check still matches
            // the fields that exist.
            if (field.size() <= 0xffff &&
                zip_file_extra_field_set(
                    za, static_cast<zip_uint64_t>(index), kStandInId, ZIP_EXTRA_FIELD_NEW,
                    reinterpret_cast<const zip_uint8_t*>(field.constData()),
                    static_cast<zip_uint16_t>(field.size()), ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0)
                ++unicodePaths;
        }
        // An invalid time leaves libzip's time in place; for files the source already reports the
        // recorded time or the current time.
        if (item.Modified.isValid())
            zip_file_set_mtime(za, static_cast<zip_uint64_t>(index),
                               item.Modified.toSecsSinceEpoch(), 0);
        // Files readable by all and writable by the owner once unpacked, never writable by
        // everyone; folders also carry the DOS folder bit for Windows readers.
        const zip_uint32_t attributes =
            item.Source.isEmpty() ? ((S_IFDIR | 0755u) << 16) | 0x10u : (S_IFREG | 0644u) << 16;
        // Host system Unix makes readers take the mode from the upper 16 bits of the attributes.
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         attributes);
    }
    // The comment is stored as raw bytes.
    if (!Comment_.isEmpty() &&
        zip_set_archive_comment(za, Comment_.constData(),
                                static_cast<zip_uint16_t>(Comment_.size())) < 0)
        return fail(ZipErrorText(zip_get_error(za)));
    // zip_close is where the data is actually read, compressed and written, so read errors and
    // cancellations surface here.
    if (zip_close(za) < 0) {
        // A failure after cancellation is reported as cancelled, not as the error libzip gives for
        // it.
        if (state.Cancelled) {
            Cancelled_ = true;
            return fail(QStringLiteral("操作已取消"));
        }
        return fail(QStringLiteral("不能写入压缩文件“%1”：%2")
                        .arg(QDir::toNativeSeparators(FileName_), ZipErrorText(zip_get_error(za))));
    }
    // The handle is already freed after a successful close; clearing it keeps fail from discarding
    // it again.
    za = nullptr;
    // libzip writes no file for an archive without entries; like before, none is left then.
    if (!QFileInfo::exists(QFile::decodeName(tempName))) {
        QFile::remove(FileName_);
    } else {
        // Patching must come before the rename so the target never shows an archive whose fields
        // are still under kStandInId.
        if (unicodePaths > 0 && !FinishGbkNames(QFile::decodeName(tempName), unicodePaths))
            return fail(QStringLiteral("不能写入压缩文件“%1”：不能写入文件名的 Unicode 字段")
                            .arg(QDir::toNativeSeparators(FileName_)));
        // rename replaces an existing target in one step within the same folder, which is why the
        // work file is created beside it.
        if (::rename(tempName.constData(), QFile::encodeName(FileName_).constData()) != 0)
            return fail(QStringLiteral("不能写入压缩文件“%1”：%2")
                            .arg(QDir::toNativeSeparators(FileName_), SystemErrorText(errno)));
    }
    // A final report of total over total, even for an empty archive.
    if (progress)
        progress(state.Total, state.Total);
    return true;
}

// ---------------------------------------------------------------------------------------
// TZipReader

TZipReader::TZipReader(QString fileName) : FileName_(std::move(fileName)) {}

// The reader opens archives read-only, so discarding only frees the handle.
TZipReader::~TZipReader() {
    if (Zip_)
        zip_discard(Zip_);
}

// Reopening discards any previous handle and entry list, so Open can be called again after the
// file changes.
bool TZipReader::Open() {
    Error_.clear();
    Entries_.clear();
    if (Zip_) {
        zip_discard(Zip_);
        Zip_ = nullptr;
    }
    const QFileInfo fi(FileName_);
    if (!fi.isFile()) {
        Error_ = QStringLiteral("文件“%1”不存在。").arg(QDir::toNativeSeparators(FileName_));
        return false;
    }
    int openError = 0;
    // ZIP_RDONLY means nothing is ever written back to the archive.
    Zip_ = zip_open(QFile::encodeName(FileName_).constData(), ZIP_RDONLY, &openError);
    if (!Zip_) {
        Error_ = QStringLiteral("文件“%1”%2。")
                     .arg(QDir::toNativeSeparators(FileName_), ZipErrorText(openError, errno));
        return false;
    }
    int commentLength = 0;
    const char* comment = zip_get_archive_comment(Zip_, &commentLength, ZIP_FL_ENC_RAW);
    // The comment is kept as raw bytes, without any encoding conversion.
    Comment_ = comment ? QByteArray(comment, commentLength) : QByteArray();

    const zip_int64_t count = zip_get_num_entries(Zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        TZipEntry e;
        e.Index = i;
        // The raw name is the stored bytes, with no conversion applied.
        const char* raw = zip_get_name(Zip_, index, ZIP_FL_ENC_RAW);
        e.RawName = raw ? QByteArray(raw) : QByteArray();
        // Read strictly, a name is converted from code page 437 unless it is flagged UTF-8
        // (or carries a valid Unicode path field), so an unchanged name was flagged.
        const char* strict = zip_get_name(Zip_, index, ZIP_FL_ENC_STRICT);
        e.Utf8 = strict && e.RawName == QByteArray(strict);
        // Defaults stand when the attributes cannot be read: DOS host and no attributes, so only
        // the name decides folder status.
        zip_uint8_t opsys = ZIP_OPSYS_DOS;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(Zip_, index, 0, &opsys, &attributes);
        bool decoded = true;
        // decoded reports whether DecodeZipName could make sense of the bytes; a failure marks the
        // entry BadName below.
        e.Name = DecodeZipName(e.RawName, e.Utf8, IsUnixHost(opsys), &decoded);

        zip_stat_t st;
        zip_stat_init(&st);
        // If stat fails, size, CRC and time stay at their defaults.
        if (zip_stat_index(Zip_, index, ZIP_FL_ENC_RAW, &st) == 0) {
            e.Size = static_cast<qint64>(st.size);
            e.CompressedSize = static_cast<qint64>(st.comp_size);
            e.Crc = st.crc;
            e.Method = st.comp_method;
            e.Encrypted =
                (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            if (st.valid & ZIP_STAT_MTIME)
                e.Modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        }
        // For Unix hosts the upper 16 bits are the file mode.
        const quint32 mode = attributes >> 16;
        e.IsFolder = e.Name.endsWith(u'/') || e.Name.endsWith(u'\\');
        // A Unix host with no file type bits adds nothing beyond the trailing-slash check.
        // Anything neither directory nor regular, such as a symbolic link or device, is flagged as
        // a link.
        if (IsUnixHost(opsys) && (mode & S_IFMT) != 0) {
            if (S_ISDIR(mode))
                e.IsFolder = true;
            else if (!S_ISREG(mode))
                e.IsLink = true;
        } else if (!IsUnixHost(opsys)) {
            // The low byte holds the DOS attributes: 0x10 folder, 0x400 reparse point.
            if ((attributes & 0x10) && e.Size == 0)
                e.IsFolder = true;
            if (attributes & 0x400)
                e.IsLink = true;
        }
        // ZipEntryRelativePath sets Problem for names it refuses.
        e.Path = ZipEntryRelativePath(e.Name, &e.Problem);
        // A failed decode takes precedence over any other problem; Link is set only when the name
        // itself was fine.
        if (!decoded)
            e.Problem = TZipNameProblem::BadName;
        else if (e.IsLink && e.Problem == TZipNameProblem::None)
            e.Problem = TZipNameProblem::Link;
        // A refused entry has no path, so no code can write it by mistake.
        if (e.Problem != TZipNameProblem::None)
            e.Path.clear();
        Entries_.append(e);
    }
    return true;
}

// Returns the Index of the first refused entry, or -1. Refused names in the archive are checked
// before the target folder on disk, and text gets the message when given.
int TZipReader::FirstRefusedEntry(const QString& folder, QString* text) const {
    for (const TZipEntry& e : Entries_) {
        if (e.Problem != TZipNameProblem::None) {
            if (text)
                *text = ZipNameProblemText(e.Problem, e.Name);
            return static_cast<int>(e.Index);
        }
    }
    // A folder of the target that is a link would carry the files written through it to
    // wherever it points.
    if (folder.isEmpty())
        return -1;
    // Each folder path is checked on disk once, however many entries pass through it.
    QSet<QString> checked;
    const QString base = QDir(folder).absolutePath();
    for (const TZipEntry& e : Entries_) {
        const QStringList parts = e.Path.split(u'/');
        // A file's last part is its own name, so only the folders before it are checked. Example:
        // "a/b/c.txt" checks base/a and base/a/b.
        const qsizetype folders = e.IsFolder ? parts.size() : parts.size() - 1;
        QString path = base;
        for (qsizetype k = 0; k < folders; ++k) {
            path += u'/' + parts[k];
            if (checked.contains(path))
                continue;
            checked.insert(path);
            // Every entry is checked, not only those a later Extract would choose.
            if (QFileInfo(path).isSymLink()) {
                if (text)
                    *text = ZipNameProblemText(TZipNameProblem::LinkOnDisk,
                                               QDir::toNativeSeparators(path));
                return static_cast<int>(e.Index);
            }
        }
    }
    return -1;
}

// Inflates one entry into fd, or only reads it when fd is negative. done carries the running byte
// count across entries so progress spans the whole operation.
bool TZipReader::ReadEntryTo(const TZipEntry& entry, int fd, qint64& done, qint64 total,
                             const TZipProgress& progress) {
    zip_file_t* zf = zip_fopen_index(Zip_, static_cast<zip_uint64_t>(entry.Index), 0);
    if (!zf) {
        Error_ =
            QStringLiteral("不能读取“%1”：%2").arg(entry.Name, ZipErrorText(zip_get_error(Zip_)));
        return false;
    }
    // thread_local gives each thread its own buffer, so concurrent readers on different threads do
    // not share it.
    static thread_local std::vector<char> buffer(kIoBuffer);
    qint64 reported = done;
    // What the entry inflates to is counted: data beyond its recorded size is never read
    // (a small entry that inflates to gigabytes stops at once), and data short of it fails.
    qint64 left = entry.Size;
    bool ok = true;
    for (;;) {
        if (CancelRequested_) {
            Cancelled_ = true;
            Error_ = QStringLiteral("操作已取消");
            ok = false;
            break;
        }
        // Asks for at most one byte beyond the recorded size, so excess data shows up without
        // inflating it. Example: Size 10 asks for 11; once 10 are read it asks for 1, and a zero
        // return ends cleanly.
        const auto want = static_cast<zip_uint64_t>(
            std::min<qint64>(static_cast<qint64>(buffer.size()), std::max<qint64>(left, 0) + 1));
        const zip_int64_t n = zip_fread(zf, buffer.data(), want);
        if (n < 0) {
            Error_ = QStringLiteral("不能读取“%1”：%2")
                         .arg(entry.Name, ZipErrorText(zip_file_get_error(zf)));
            ok = false;
            break;
        }
        // Getting more than remains means the entry inflates past its recorded size.
        if (n > left) {
            Error_ = QStringLiteral("压缩包中的“%1”已损坏：解压后的数据多于记录的 %2 字节。")
                         .arg(entry.Name)
                         .arg(entry.Size);
            ok = false;
            break;
        }
        left -= n;
        // A zero-byte read ends the entry; with bytes still outstanding, the entry was shorter
        // than recorded.
        if (n == 0) {
            if (left > 0) {
                Error_ = QStringLiteral("压缩包中的“%1”已损坏：解压后的数据少于记录的 %2 字节。")
                             .arg(entry.Name)
                             .arg(entry.Size);
                ok = false;
            }
            break;
        }
        // With fd -1 nothing is written; the data is only inflated and counted, which is what
        // Verify relies on.
        if (fd >= 0 && !WriteAll(fd, buffer.data(), static_cast<size_t>(n))) {
            Error_ = QStringLiteral("写入“%1”出错：%2").arg(entry.Name, SystemErrorText(errno));
            ok = false;
            break;
        }
        done += n;
        // A false return from the callback cancels like the cancel flag does, with the same
        // message.
        if (progress && done - reported >= kProgressStep) {
            reported = done;
            if (!progress(done, total)) {
                Cancelled_ = true;
                Error_ = QStringLiteral("操作已取消");
                ok = false;
                break;
            }
        }
    }
    zip_fclose(zf);
    return ok;
}

// Opens the archive first if needed, then inflates every file entry without writing it, so any
// libzip read error or size mismatch fails the check.
bool TZipReader::Verify(const TZipProgress& progress) {
    Error_.clear();
    Cancelled_ = false;
    if (!Zip_ && !Open())
        return false;
    qint64 total = 0;
    for (const TZipEntry& e : Entries_)
        total += e.IsFolder ? 0 : e.Size;
    qint64 done = 0;
    for (const TZipEntry& e : Entries_) {
        if (!e.IsFolder && !ReadEntryTo(e, -1, done, total, progress))
            return false;
    }
    if (progress)
        progress(total, total);
    return true;
}

// wanted chooses entries, and an empty function means all of them. written, when given, receives
// the absolute path of each file finished.
bool TZipReader::Extract(const QString& folder, const std::function<bool(const TZipEntry&)>& wanted,
                         const TZipProgress& progress, QStringList* written) {
    Error_.clear();
    Cancelled_ = false;
    if (!Zip_ && !Open())
        return false;
    QString refused;
    // Any refused entry, wanted or not, or any linked folder in the target stops the extraction
    // before anything is written.
    if (FirstRefusedEntry(folder, &refused) >= 0) {
        Error_ = refused;
        return false;
    }
    QList<const TZipEntry*> chosen;
    qint64 total = 0;
    for (const TZipEntry& e : Entries_) {
        // Pointers into Entries_ stay valid because the list is not changed during the loop.
        if (!wanted || wanted(e)) {
            chosen.append(&e);
            total += e.IsFolder ? 0 : e.Size;
        }
    }
    const QString base = QDir(folder).absolutePath();
    qint64 done = 0;
    // Tracks which parent folders were already cleaned, so each one's stale work files are removed
    // only once.
    QSet<QString> cleaned;  // folders rid of the work files of an unpacking that was killed
    for (const TZipEntry* e : chosen) {
        const QString target = base + u'/' + e->Path;
        if (e->IsFolder) {
            if (!QDir().mkpath(target)) {
                Error_ =
                    QStringLiteral("不能建立文件夹“%1”。").arg(QDir::toNativeSeparators(target));
                return false;
            }
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent)) {
            Error_ = QStringLiteral("不能建立文件夹“%1”。").arg(QDir::toNativeSeparators(parent));
            return false;
        }
        if (!cleaned.contains(parent)) {
            cleaned.insert(parent);
            RemoveStaleWorkFiles(parent);
        }
        QByteArray tempName;
        // Each file is written under a hidden work name beside its target, so a half-written file
        // never appears under the real name.
        const int fd = CreateTempBeside(target, tempName);
        if (fd < 0) {
            Error_ = QStringLiteral("不能在“%1”中建立文件：%2")
                         .arg(QDir::toNativeSeparators(parent), SystemErrorText(errno));
            return false;
        }
        bool ok = ReadEntryTo(*e, fd, done, total, progress);
        // futimens sets access and modification time on the open descriptor; its result is not
        // checked.
        if (ok && e->Modified.isValid()) {
            const timespec times[2] = {{e->Modified.toSecsSinceEpoch(), 0},
                                       {e->Modified.toSecsSinceEpoch(), 0}};
            futimens(fd, times);
        }
        // close can report delayed write errors, so its result counts when the data itself was
        // fine.
        if (::close(fd) != 0 && ok) {
            Error_ = QStringLiteral("写入“%1”出错：%2").arg(e->Name, SystemErrorText(errno));
            ok = false;
        }
        // The finished file replaces any existing file of that name in one step.
        if (ok && ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
            Error_ = QStringLiteral("不能写入“%1”：%2")
                         .arg(QDir::toNativeSeparators(target), SystemErrorText(errno));
            ok = false;
        }
        // Any failure removes the work file and stops; files extracted before this one stay in
        // place.
        if (!ok) {
            ::unlink(tempName.constData());
            return false;
        }
        // Only files are listed; folders made by mkpath are not reported.
        if (written)
            written->append(target);
    }
    if (progress)
        progress(total, total);
    return true;
}
