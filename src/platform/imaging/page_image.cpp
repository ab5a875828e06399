/*
 * Loads page images through Qt's readers with a PCX fallback, and saves them in the format the
 * extension names. Saving goes through QImageWriter or through the TGA and PCX encoders, into a
 * work file. That file is written and synced completely before it replaces the target.
 * LoadPageImage tries content detection first, then PCX by extension or header, then Qt with the
 * extension forced as the format. SavePageImage settles the encoding before it creates any file,
 * so an image the format cannot hold fails early.
 */
#include "platform/imaging/page_image.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <cstdio>

#include "platform/archive/zip_archive.h"
#include "platform/imaging/image_work.h"
#include "platform/imaging/pcx.h"
#include "platform/imaging/pixel_formats.h"

namespace {

// The largest PCX file read: the largest picture allowed, three planes, each byte in a run of
// its own.
constexpr qint64 kMaxPcxFileBytes = kMaxPcxPixels * 3 * 2 + 1024;

// An empty format lets Qt detect the type from the content; a named format is forced, with content
// detection switched off. Auto-transform applies the orientation tag.
QImage ReadWithQt(const QString& path, const QByteArray& format) {
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    QImage image;
    // The JPEG reader fills an image of the right size and format that it is given, so a
    // large scan is decoded into memory that NewImage has made quick to touch.
    if (reader.format() == "jpeg" &&
        reader.transformation() == QImageIOHandler::TransformationNone &&
        reader.imageFormat() != QImage::Format_Invalid)
        image = NewImage(reader.size(), reader.imageFormat());
    // When no image was prepared, read allocates its own; a failed read gives a null image either
    // way.
    if (!reader.read(&image))
        return QImage();
    return image;
}

QImage ReadPcx(const QString& path) {
    // A file larger than any accepted PCX could be is refused before readAll loads it into memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPcxFileBytes)
        return QImage();
    return DecodePcx(file.readAll());
}

bool IsJpeg(const QString& suffix) {
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe";
}

// The image in a format the JPEG encoder holds as it is: 256 grey levels for grey images,
// 24-bit colour for the others, with transparent parts on white as the viewer shows them.
QImage JpegStorable(const QImage& image) {
    // Formats the encoder takes directly pass unchanged; 16-bit grey drops to 8 bits.
    switch (image.format()) {
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB32:
        case QImage::Format_RGB888:
            return image;
        case QImage::Format_Grayscale16:
            return image.convertToFormat(QImage::Format_Grayscale8);
        default:
            break;
    }
    // An indexed or mono image with an all-grey table becomes 256 grey levels rather than being
    // tripled into colour.
    if (HasGreyTable(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // An image with alpha is painted over white, so transparent areas come out white; the null
    // check catches an allocation that failed for a huge image.
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QString Describe(const QString& what, const QString& path, const QString& reason = QString()) {
    // `what` holds %1 for the path in native separators; a reason, such as a file's errorString,
    // follows after a colon when given.
    const QString text = what.arg(QDir::toNativeSeparators(path));
    return reason.isEmpty() ? text : text + QStringLiteral("：") + reason;
}

}  // namespace

QImage LoadPageImage(const QString& path) {
    QImage image = ReadWithQt(path, QByteArray());
    if (!image.isNull())
        return image;
    const QString suffix = QFileInfo(path).suffix().toLower();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const bool pcx = suffix == u"pcx" || LooksLikePcx(file.read(128));
    file.close();
    if (pcx) {
        image = ReadPcx(path);
        if (!image.isNull() || suffix == u"pcx")
            return image;
    }
    return suffix.isEmpty() ? QImage() : ReadWithQt(path, suffix.toLatin1());
}

QByteArray EncodeTga(const QImage& image) {
    // The header's width and height fields are 16-bit, so a larger image gives empty data, which
    // SavePageImage reports as not storable.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return QByteArray();
    const bool alpha = image.hasAlphaChannel();
    // Converting to a 32-bit format lets every row be read as QRgb values.
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull())
        return QByteArray();
    const int w = source.width();
    const int h = source.height();
    const int pixelBytes = alpha ? 4 : 3;
    // An 18-byte header, all zero apart from image type, size, depth and descriptor: no ID, no
    // colour map, origin at 0,0.
    QByteArray out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    // Width at offset 12 and height at 14, little-endian.
    qToLittleEndian<quint16>(quint16(w), out.data() + 12);
    qToLittleEndian<quint16>(quint16(h), out.data() + 14);
    out[16] = char(pixelBytes * 8);
    // The alpha bits; rows go from the bottom up, which every reader takes.
    out[17] = char(alpha ? 8 : 0);
    // A 1000x800 image without alpha holds 18 + 2,400,000 bytes before the footer.
    out.reserve(18 + qsizetype(w) * h * pixelBytes);
    QByteArray row(qsizetype(w) * pixelBytes, Qt::Uninitialized);
    for (int y = h - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        char* p = row.data();
        // Each pixel is stored blue, green, red, then alpha when present.
        for (int x = 0; x < w; ++x) {
            *p++ = char(qBlue(in[x]));
            *p++ = char(qGreen(in[x]));
            *p++ = char(qRed(in[x]));
            if (alpha)
                *p++ = char(qAlpha(in[x]));
        }
        out.append(row);
    }
    // The footer of version 2 of the format, without which Qt's reader refuses the file.
    out.append(QByteArray(8, '\0'));
    // The 17 signature bytes end with their dot; the final NUL makes the footer 26 bytes.
    out.append("TRUEVISION-XFILE.", 17);
    out.append('\0');
    return out;
}

// Settles the encoding, then writes a new work file beside the target. It flushes and fsyncs that
// file, gives it the old file's permissions and renames it over the target. On any failure it
// removes the work file and leaves the target alone.
TImageSaveResult SavePageImage(const QImage& image, const QString& path) {
    TImageSaveResult result;
    if (image.isNull()) {
        result.Error = Describe(QStringLiteral("没有可保存到“%1”的图像"), path);
        return result;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    QImage toWrite = image;
    QByteArray encoded;
    if (IsJpeg(suffix)) {
        toWrite = JpegStorable(image);
        if (toWrite.isNull()) {
            result.FormatNotStorable = true;
            result.Error = Describe(QStringLiteral("图像不能保存为 JPEG 文件“%1”"), path);
            return result;
        }
    } else if (suffix == u"tga") {
        // TGA and PCX are encoded in memory now, so an image they cannot hold fails before a work
        // file exists.
        encoded = EncodeTga(image);
    } else if (suffix == u"pcx") {
        encoded = EncodePcx(image);
    } else if (!IsJpeg(suffix) &&
               !QImageWriter::supportedImageFormats().contains(suffix.toLatin1())) {
        result.Error = Describe(QStringLiteral("不支持保存为“%1”的图像格式"), path);
        return result;
    }
    // An empty result from either encoder means the image cannot be held: it is too large or
    // cannot be converted.
    if ((suffix == u"tga" || suffix == u"pcx") && encoded.isEmpty()) {
        result.FormatNotStorable = true;
        result.Error = Describe(QStringLiteral("图像不能保存为文件“%1”"), path);
        return result;
    }

    const QString folder = QFileInfo(path).absolutePath();
    RemoveStaleWorkFiles(folder);
    const QString work = WorkFileName(path);
    QFile file(work);
    // NewOnly makes open fail rather than reuse an existing file of the work name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        result.Error = Describe(QStringLiteral("不能在“%1”所在的文件夹中建立临时文件"), path,
                                file.errorString());
        return result;
    }
    bool written;
    QString reason;
    // encoded is non-empty only for TGA and PCX; every other format goes through QImageWriter on
    // the open work file.
    if (!encoded.isEmpty()) {
        written = file.write(encoded) == encoded.size();
        reason = file.errorString();
    } else {
        QImageWriter writer(&file, IsJpeg(suffix) ? QByteArray("jpeg") : suffix.toLatin1());
        if (IsJpeg(suffix))
            writer.setQuality(kJpegQuality);
        else if (suffix == u"tif" || suffix == u"tiff")
            writer.setCompression(1);  // LZW: lossless, and a scan shrinks a lot
        written = writer.write(toWrite);
        reason = writer.errorString();
        // An unsupported-format error is flagged, so a caller can tell it apart from a failed disk
        // write.
        if (!written && writer.error() == QImageWriter::UnsupportedFormatError)
            result.FormatNotStorable = true;
    }
    // fsync after flush puts the bytes on disk before the rename makes them visible under the
    // target name.
    written = written && file.flush() && ::fsync(file.handle()) == 0;
    // When a file is replaced, the new one takes its permissions; a new file keeps those it was
    // opened with.
    if (written && QFile::exists(path))
        file.setPermissions(QFile::permissions(path));
    file.close();
    if (!written) {
        QFile::remove(work);
        result.Error = Describe(QStringLiteral("写入图像文件“%1”出错"), path, reason);
        return result;
    }
    // std::rename on the local names replaces an existing target in one step; QFile::rename
    // refuses an existing destination.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(work);
        result.Error = Describe(QStringLiteral("不能把临时文件改为“%1”"), path);
        return result;
    }
    result.Saved = true;
    return result;
}
