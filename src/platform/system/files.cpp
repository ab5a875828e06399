#include "platform/system/files.h"

#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>

QString GetTempDir() {
    QString p = QDir::tempPath();
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

qint64 GetFileSize(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.size();
}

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
    const QString target = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".bmp"));
    QFile::remove(target);
    return image.save(target, "BMP");
}
