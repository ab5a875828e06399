#pragma once

#include <QImage>
#include <QString>

// Reading and writing the image files of pages: JPEG, BMP, ICO, TIFF, TGA and PCX (and
// whatever else Qt reads or writes, PNG say).

// JPEG quality of a page written back: high enough that small print on a scan stays sharp.
constexpr int kJpegQuality = 90;

// The image of the file, or a null image when it cannot be read. The format is told from the
// content where Qt can, otherwise from the extension; a TIFF of several pages gives its first
// page, a JPEG is turned as its orientation tag says.
QImage LoadPageImage(const QString& path);

struct TImageSaveResult {
    bool Saved = false;
    // The format of the extension cannot hold the image's pixels, even converted.
    bool FormatNotStorable = false;
    QString Error;
    explicit operator bool() const { return Saved; }
};

// Writes the image to the file in the format its extension names: JPEG at kJpegQuality (an
// indexed or 1-bit image converted to 256 grey levels or 24-bit colour, which the JPEG
// encoder can hold), BMP, TIFF (LZW), ICO (Qt scales it to 256 pixels a side at most), TGA
// and PCX (written by our own encoders; Qt has none). The image is written under a work name
// beside the file and renamed over it when complete, so a failed write leaves the old file.
TImageSaveResult SavePageImage(const QImage& image, const QString& path);

// The TGA file of the image: uncompressed true colour, 24 bits, or 32 with the alpha channel.
QByteArray EncodeTga(const QImage& image);
