/*
 * Small helpers used across the program: a variant-to-integer conversion with OLE-like rules,
 * string splitting and replacement, file size, MD5 and picture conversion, and checks of the
 * host's name, address, office programs and printing service. The functions share no state, and
 * each closes any file, socket or digest context it opens before returning. Most report failure
 * through an empty string, -1, 0 or false, while VarToInt throws EConvertError.
 */
#include "data/utils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>
#include <cmath>
#include <memory>

int VarToInt(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    // The message is built once so that each of the three throws below carries the same text.
    const QString failure = QStringLiteral("不能将OleVariant转换成Integer");
    switch (value.typeId()) {
        case QMetaType::Bool:
            // True becomes -1, the all-ones integer of OLE booleans, not 1.
            return value.toBool() ? -1 : 0;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return value.toInt();
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            // Wider integer types are checked against the 32-bit range, so a LongLong of
            // 3000000000 throws instead of wrapping.
            if (!ok || n < INT32_MIN || n > INT32_MAX)
                throw EConvertError(failure);
            return static_cast<int>(n);
        }
        default:
            break;
    }
    bool ok = false;
    double d = 0;
    // Text is trimmed first, so " 12.6 " converts to 13; text that is no number leaves ok false
    // and throws.
    if (value.typeId() == QMetaType::QString)
        d = value.toString().trimmed().toDouble(&ok);
    else
        d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw EConvertError(failure);
    // nearbyint follows the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2, 3.5 gives 4, -2.5 gives -2.
    d = std::nearbyint(d);
    // The range check comes after rounding, so 2147483647.4 still fits while 2147483647.6 rounds
    // past the limit and throws.
    if (d < INT32_MIN || d > INT32_MAX)
        throw EConvertError(failure);
    return static_cast<int>(d);
}

QString GetTempDir() {
    QString p = QDir::tempPath();
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

// Only ASCII 0 to 9 count; an empty text, a sign, a decimal point or a full-width digit gives
// false.
bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString GetComputerName() {
    return QSysInfo::machineHostName();
}

QString GetLocalIP() {
    const QByteArray host = GetComputerName().toLocal8Bit();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    // Only IPv4 addresses are asked for; an empty host name or a failed lookup returns before
    // anything is allocated.
    if (host.isEmpty() || getaddrinfo(host.constData(), nullptr, &hints, &res) != 0 || !res)
        return QString();
    char buf[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    const bool loopback = (ntohl(sin->sin_addr.s_addr) >> 24) == 127;
    inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
    // The list is freed only after the address has been formatted into buf, because sin points
    // into it.
    freeaddrinfo(res);
    return loopback ? QString() : QString::fromLatin1(buf);
}

QString ReadRegString(TRegRoot root, const QString& keyPath, const QString& valueName) {
    const QVariant v = ReadRegValue(root, keyPath, valueName);
    return v.isValid() ? v.toString() : QString();
}

// With '$': "a$b$c" gives kinds 1, 0, 1 and parts "a", "b", "c"; "$b$" gives only kind 0 "b",
// because empty literals are dropped while a name between two delimiters is kept even when empty.
void SplitTemplate(const QString& text, QChar delimiter, QList<int>& kinds, QStringList& parts) {
    kinds.clear();
    parts.clear();
    bool inside = false;
    qsizetype last = -1;  // index of the last delimiter
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == delimiter) {
            const QString piece = text.mid(last + 1, i - last - 1);
            if (!inside) {
                if (!piece.isEmpty()) {
                    kinds << 1;
                    parts << piece;
                }
            } else {
                kinds << 0;
                parts << piece;
            }
            inside = !inside;
            last = i;
        } else if (i == text.size() - 1) {
            kinds << 1;
            parts << text.mid(last + 1);
        }
    }
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText) {
    // An empty pattern would be found at the same position forever, so the text comes back
    // unchanged.
    if (oldText.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        // Matches are taken left to right without overlap: replacing "aa" with "b" in "aaa" gives
        // "ba".
        const qsizetype at = text.indexOf(oldText, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString NewGUIDString() {
    // Id128 gives the 32 hexadecimal digits without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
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
    // The unique_ptr frees the digest context on every return path, including the read-error ones.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return QString();
    // A 1 MiB buffer bounds memory whatever the file's size.
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        // A read error part-way returns an empty string, not a digest of part of the file.
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buf.constData(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    // MD5 yields 16 bytes, so the hexadecimal text has 32 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), len).toHex())
        .toUpper();
}

bool JpegToBmp(const QString& path) {
    QImage image;
    // Any format QImage can read is accepted, not only JPEG.
    if (!image.load(path))
        return false;
    const QFileInfo fi(path);
    // completeBaseName drops only the last suffix: "a.b.jpg" gives "a.b.bmp" in the same folder.
    const QString target = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".bmp"));
    // An existing bitmap of that name is removed first; if saving then fails, it is gone as well.
    QFile::remove(target);
    return image.save(target, "BMP");
}

bool IsWordInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty();
}

bool IsWpsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("wps")).isEmpty();
}

namespace {

bool SocketAnswers(const sockaddr* addr, socklen_t len, int family) {
    // SOCK_CLOEXEC keeps the descriptor out of any program started while it is open.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only whether connect succeeds matters; nothing is sent, and the descriptor is closed either
    // way.
    const bool ok = ::connect(fd, addr, len) == 0;
    ::close(fd);
    return ok;
}

bool CupsAnswers() {
    for (const char* path : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        // un was zero-filled and at most size-1 bytes are copied, so sun_path stays terminated.
        strncpy(un.sun_path, path, sizeof un.sun_path - 1);
        if (SocketAnswers(reinterpret_cast<sockaddr*>(&un), sizeof un, AF_UNIX))
            return true;
    }
    // When neither local socket answers, the IPP port 631 on the loopback address is tried.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(631);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return SocketAnswers(reinterpret_cast<sockaddr*>(&in), sizeof in, AF_INET);
}

}  // namespace

int GetServiceState(const QString& machineName, const QString& serviceName) {
    // An empty name, ".", "localhost" or the host's own name, compared case-insensitively, means
    // this computer; any other name gives 0 without a query.
    if (!machineName.isEmpty() &&
        machineName.compare(GetComputerName(), Qt::CaseInsensitive) != 0 && machineName != u"." &&
        machineName.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return 0;
    // Only "Spooler" is mapped, and its state is whether the CUPS scheduler accepts a connection.
    if (serviceName.compare(u"Spooler", Qt::CaseInsensitive) == 0)
        return CupsAnswers() ? 4 : 0;
    return 0;
}

double RoundToDigits(int exponent, double value) {
    const double scale = std::pow(10.0, exponent);
    // Adding 0.50001 before the floor rounds halves away from zero and absorbs small binary
    // errors: with exponent -2, 2.345 becomes about 234.5 + 0.50001, floored to 235, so 2.35.
    const double scaled = std::floor(std::fabs(value) / scale + 0.50001);
    // 9.2233720368547758e18 is 2^63: at or above it the qint64 cast would overflow, so the value
    // comes back unrounded, as do infinities and NaN.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18)
        return value;
    const double magnitude = static_cast<double>(static_cast<qint64>(scaled)) * scale;
    // The sign is put back after rounding the magnitude, so -2.345 gives -2.35.
    return value < 0 ? -magnitude : magnitude;
}

double PolygonArea(const QList<QPointF>& points) {
    const qsizetype n = points.size();
    if (n < 3)
        return 0.0;
    double twice = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        // The modulo pairs the last point with the first, closing the ring: the unit square (0,0),
        // (1,0), (1,1), (0,1) sums to 2, so the area is 1.
        const QPointF& b = points[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The absolute value makes the result the same for clockwise and counter-clockwise order.
    return std::fabs(twice) / 2.0;
}
