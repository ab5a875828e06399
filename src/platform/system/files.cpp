/*
 * Small standalone file helpers. They return the temp directory with a trailing slash, a file's
 * size, or the MD5 of its contents as uppercase hex. They can also convert an image into a BMP
 * beside it, or copy a regular file's bytes with copy_file_range, falling back to plain reads and
 * writes. Failure is reported as -1, an empty string or false, with no message.
 */
#include "platform/system/files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cerrno>
#include <memory>
#include <vector>

QString GetTempDir() {
    QString p = QDir::tempPath();
    // The trailing slash lets callers append a file name directly.
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

qint64 GetFileSize(const QString& path) {
    QFile f(path);
    // Returns -1 when the file cannot be opened, so callers can tell this apart from an empty
    // file.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.size();
}

// Hashes the contents in 1 MiB reads. The 16-byte digest comes back as 32 uppercase hex digits, or
// as an empty string if opening, setup or reading fails.
QString FileMD5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // OpenSSL's digest is the fastest MD5 at hand; the file is read in pieces, never whole.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return QString();
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buf.constData(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), len).toHex())
        .toUpper();
}

bool JpegToBmp(const QString& path) {
    QImage image;
    if (!image.load(path))
        return false;
    const QFileInfo fi(path);
    // completeBaseName keeps everything but the last suffix, so "dir/photo.v2.jpg" gives
    // "dir/photo.v2.bmp" in the same directory.
    const QString target = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".bmp"));
    // Any existing BMP is removed first, and it stays removed if the save fails.
    QFile::remove(target);
    return image.save(target, "BMP");
}

// Copies only regular files, using the size from fstat to track how many bytes remain.
bool CopyFileContents(const QString& from, const QString& to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    const QByteArray target = QFile::encodeName(to);
    ::unlink(target.constData());
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    off_t left = st.st_size;
    bool ranges = true;
    while (ok && left > 0) {
        ssize_t n = -1;
        if (ranges) {
            // Null offsets make the kernel use and advance each file's own position, so a fallback
            // to read and write carries on from where this stopped.
            n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
            // Another file system, or a kernel without it: plain reads and writes.
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranges = false;
                continue;
            }
        } else {
            // One 1 MiB buffer per thread, kept between calls.
            static thread_local std::vector<char> buffer(1 << 20);
            const ssize_t r = ::read(in, buffer.data(), buffer.size());
            n = r;
            // Loops until all r bytes are written, since write may accept fewer bytes than asked.
            for (ssize_t done = 0; r > 0 && done < r;) {
                const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(r - done));
                if (w <= 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        // left is above zero here, so end of input or an error means the source ended early or
        // failed, and the copy fails.
        if (n <= 0)
            ok = n == 0 && left == 0;
        else
            left -= n;
    }
    ::close(in);
    // Errors from delayed writes may show up only at close, so its result is checked.
    if (::close(out) != 0)
        ok = false;
    // A failed copy leaves no partial target behind.
    if (!ok)
        ::unlink(target.constData());
    return ok;
}
