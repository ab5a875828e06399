/*
 * Reads and writes PCX files. DecodePcx checks the 128-byte header and the palette trailer before
 * it allocates anything. It also checks a bound on how much picture the run data can possibly
 * produce. TRunReader then expands the runs one scan line of all planes at a time, and each line
 * is copied or interleaved into the image. EncodePcx chooses 1-bit, 8-bit indexed or 24-bit planar
 * from the image's format and fills the header; AppendRuns then compresses each plane of each line
 * separately.
 */
#include "platform/imaging/pcx.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// The header is always 128 bytes, and the run data follows it directly.
constexpr int kHeaderBytes = 128;
// The 256-colour table: a marker byte and 256 RGB triples.
constexpr int kPaletteBytes = 1 + 256 * 3;
constexpr uchar kPaletteMarker = 0x0C;
// A run is at most 63 bytes, written in two.
constexpr int kMaxRun = 63;

// A little-endian 16-bit header field; callers read only inside the header, which LooksLikePcx
// guarantees to be present.
quint16 Word(QByteArrayView data, int at) {
    return qFromLittleEndian<quint16>(data.data() + at);
}

// Decodes the run-length data one scan line (all planes) at a time; a run may go on into the
// next line, as some writers make it.
class TRunReader {
  public:
    TRunReader(const uchar* data, qsizetype size) : Data_(data), Size_(size) {}
    // Fills `line` completely, or returns false when the data ends first.
    bool Read(uchar* line, qsizetype count) {
        qsizetype done = 0;
        while (done < count) {
            if (Run_ == 0) {
                if (At_ >= Size_)
                    return false;
                const uchar b = Data_[At_++];
                // A byte with both top bits set is a count in its low six bits, followed by the
                // value; any other byte is a single literal. A count of 0 gives an empty run, and
                // the loop reads on.
                if ((b & 0xC0) == 0xC0) {
                    if (At_ >= Size_)
                        return false;
                    Run_ = b & 0x3F;
                    Value_ = Data_[At_++];
                } else {
                    Run_ = 1;
                    Value_ = b;
                }
            }
            // A run of 40 with 10 bytes left in the line writes 10 and keeps 30 for the next call.
            const qsizetype n = std::min<qsizetype>(Run_, count - done);
            std::memset(line + done, Value_, size_t(n));
            done += n;
            Run_ -= int(n);
        }
        return true;
    }

  private:
    const uchar* Data_;
    qsizetype Size_;
    qsizetype At_ = 0;
    // Bytes of the current run still to be written; kept across calls, so a run can cross into the
    // next line.
    int Run_ = 0;
    uchar Value_ = 0;
};

// Encodes one plane of one line, ending each run at kMaxRun because the count has six bits. A
// single byte needs a count only when its top two bits are set, or the reader would take it for a
// count. So 0x41 goes out as it is, 0xC5 as C1 C5, and five 0x00 as C5 00.
void AppendRuns(QByteArray& out, const uchar* line, int count) {
    for (int i = 0; i < count;) {
        int run = 1;
        while (i + run < count && run < kMaxRun && line[i + run] == line[i])
            ++run;
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(line[i]));
        i += run;
    }
}

void PutWord(QByteArray& header, int at, int value) {
    qToLittleEndian<quint16>(quint16(value), header.data() + at);
}

}  // namespace

bool LooksLikePcx(QByteArrayView data) {
    // Manufacturer byte 0x0A, version 0..5 and encoding 1 (run-length); a complete header must be
    // present.
    return data.size() >= kHeaderBytes && uchar(data[0]) == 0x0A && uchar(data[1]) <= 5 &&
           uchar(data[2]) == 1;
}

QImage DecodePcx(QByteArrayView data) {
    if (!LooksLikePcx(data))
        return QImage();
    // Header offsets: version at 1, bits per pixel at 3, window at 4..11, resolution at 12..15,
    // planes at 65, bytes per plane line at 66.
    const int version = uchar(data[1]);
    const int bits = uchar(data[3]);
    const int planes = uchar(data[65]);
    const int xMin = Word(data, 4), yMin = Word(data, 6), xMax = Word(data, 8),
              yMax = Word(data, 10);
    const int lineBytes = Word(data, 66);
    if (xMax < xMin || yMax < yMin)
        return QImage();
    // Window bounds are inclusive: xMin 0 and xMax 639 make 640 pixels.
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    const bool mono = bits == 1 && planes == 1;
    // The 256-colour table exists only from version 5 on, so 8-bit single-plane data of an older
    // version is refused.
    const bool indexed = bits == 8 && planes == 1 && version == 5;
    const bool rgb = bits == 8 && planes == 3;
    if (!mono && !indexed && !rgb)
        return QImage();
    // Each plane line must hold the row's bits, and the pixel limit bounds the allocation; the
    // products use 64 bits, so even a 65536 by 65536 window does not overflow.
    if (lineBytes < (qint64(width) * bits + 7) / 8 || qint64(width) * height > kMaxPcxPixels)
        return QImage();
    qsizetype end = data.size();
    if (indexed) {
        // The palette is the last 769 bytes, starting with the marker, and is cut off from the run
        // data.
        if (end < kHeaderBytes + kPaletteBytes ||
            uchar(data[end - kPaletteBytes]) != kPaletteMarker)
            return QImage();
        end -= kPaletteBytes;
    }
    // Each two bytes of data give at most 63 bytes of picture: data too short for the picture
    // is refused before the picture is allocated.
    const qint64 pictureBytes = qint64(lineBytes) * planes * height;
    // 100 bytes of run data give at most 100*63/2+1 = 3151 bytes, so a header that claims a
    // 3000x3000 picture is refused without being read.
    if (qint64(end - kHeaderBytes) * kMaxRun / 2 + 1 < pictureBytes)
        return QImage();

    QImage image(
        width, height,
        mono ? QImage::Format_Mono : (indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32));
    if (image.isNull())
        return image;
    const int hDpi = Word(data, 12), vDpi = Word(data, 14);
    if (hDpi > 0 && vDpi > 0) {
        // Dots per inch become dots per metre: 300 dpi gives 11811.
        image.setDotsPerMeterX(qRound(hDpi / 0.0254));
        image.setDotsPerMeterY(qRound(vDpi / 0.0254));
    }
    if (mono) {
        // In PCX a 0 bit is black and a 1 bit white, with the first pixel in the high bit, which
        // matches Format_Mono with this table.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (indexed) {
        QList<QRgb> table;
        const char* p = data.data() + end + 1;
        for (int i = 0; i < 256; ++i, p += 3)
            table << qRgb(uchar(p[0]), uchar(p[1]), uchar(p[2]));
        image.setColorTable(table);
    }

    // The run data spans from the end of the header up to the palette, if there is one.
    TRunReader runs(reinterpret_cast<const uchar*>(data.data()) + kHeaderBytes, end - kHeaderBytes);
    QByteArray line(qsizetype(lineBytes) * planes, Qt::Uninitialized);
    auto* in = reinterpret_cast<uchar*>(line.data());
    for (int y = 0; y < height; ++y) {
        if (!runs.Read(in, line.size()))
            return QImage();
        uchar* out = image.scanLine(y);
        // The planes of a 24-bit line follow one another: red, then green at lineBytes, then blue
        // at 2*lineBytes.
        if (rgb) {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x)
                pixels[x] = qRgb(in[x], in[lineBytes + x], in[2 * lineBytes + x]);
        } else {
            // Padding bytes beyond the row's pixels are dropped.
            std::memcpy(out, in, size_t(mono ? (width + 7) / 8 : width));
        }
    }
    return image;
}

QByteArray EncodePcx(const QImage& image) {
    // 65536 is the largest size whose width-1 and height-1 fit the 16-bit header fields.
    if (image.isNull() || image.width() > 65536 || image.height() > 65536)
        return QByteArray();
    QImage source = image;
    int bits = 8, planes = 1;
    bool invert = false;
    if (source.format() == QImage::Format_MonoLSB)
        source = source.convertToFormat(QImage::Format_Mono);
    if (source.format() == QImage::Format_Mono) {
        const QList<QRgb> table = source.colorTable();
        // Only a two-entry table of pure black and pure white, in either order, is written as 1
        // bit. Any other pair of colours goes out as 8-bit indexed with its table.
        const bool blackWhite =
            table.size() == 2 && qRed(table[0]) == qGreen(table[0]) &&
            qGreen(table[0]) == qBlue(table[0]) && qRed(table[1]) == qGreen(table[1]) &&
            qGreen(table[1]) == qBlue(table[1]) && std::abs(qRed(table[0]) - qRed(table[1])) == 255;
        if (blackWhite) {
            bits = 1;
            // In a PCX file a 1 bit is white.
            invert = qRed(table[0]) == 255;
        } else {
            source = source.convertToFormat(QImage::Format_Indexed8);
        }
    } else if (source.format() == QImage::Format_Grayscale8) {
        // The identity grey table makes each grey byte its own index.
        QList<QRgb> grey;
        for (int v = 0; v < 256; ++v)
            grey << qRgb(v, v, v);
        source = source.convertToFormat(QImage::Format_Indexed8, grey);
    } else if (source.format() != QImage::Format_Indexed8) {
        // Anything else, alpha formats included, becomes RGB32 and is written as three 8-bit
        // planes.
        source = source.convertToFormat(QImage::Format_RGB32);
        planes = 3;
    }
    if (source.isNull())
        return QByteArray();
    const int width = source.width();
    const int height = source.height();
    // Lines hold an even number of bytes.
    const int lineBytes = ((width * bits + 7) / 8 + 1) & ~1;

    QByteArray out(kHeaderBytes, '\0');
    // Manufacturer, version 5, run-length encoding and bits per pixel; xMin and yMin stay 0.
    out[0] = char(0x0A);
    out[1] = char(5);
    out[2] = char(1);
    out[3] = char(bits);
    PutWord(out, 8, width - 1);
    PutWord(out, 10, height - 1);
    // Dots per metre back to dots per inch: 11811 gives 300.
    PutWord(out, 12, qRound(source.dotsPerMeterX() * 0.0254));
    PutWord(out, 14, qRound(source.dotsPerMeterY() * 0.0254));
    if (bits == 1) {
        // The 16-colour table of the header: black, then white.
        for (int i = 3; i < 6; ++i)
            out[16 + i] = char(0xFF);
    }
    // Planes at 65, bytes per plane line at 66, palette info 1 at 68.
    out[65] = char(planes);
    PutWord(out, 66, lineBytes);
    PutWord(out, 68, 1);

    // Zero-initialised, so the padding byte of an odd-width line is written as 0 on every row; the
    // loop below never writes past the used bytes.
    QByteArray line(qsizetype(lineBytes) * planes, '\0');
    auto* l = reinterpret_cast<uchar*>(line.data());
    for (int y = 0; y < height; ++y) {
        const uchar* in = source.constScanLine(y);
        if (planes == 3) {
            const auto* pixels = reinterpret_cast<const QRgb*>(in);
            for (int x = 0; x < width; ++x) {
                l[x] = uchar(qRed(pixels[x]));
                l[lineBytes + x] = uchar(qGreen(pixels[x]));
                l[2 * lineBytes + x] = uchar(qBlue(pixels[x]));
            }
        } else {
            // The bytes that hold pixels: a 1-bit row 10 pixels wide uses 2.
            const int used = (width * bits + 7) / 8;
            std::memcpy(l, in, size_t(used));
            if (invert) {
                for (int i = 0; i < used; ++i)
                    l[i] = uchar(~l[i]);
            }
        }
        // Each plane is compressed on its own, so no run crosses from one plane or line into the
        // next.
        for (int p = 0; p < planes; ++p)
            AppendRuns(out, l + p * lineBytes, lineBytes);
    }
    // An 8-bit file ends with the marker and a 256-entry table; a shorter table is padded with
    // black.
    if (bits == 8) {
        out.append(char(kPaletteMarker));
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}
