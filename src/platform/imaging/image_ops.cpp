#include "platform/imaging/image_ops.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/imaging/image_work.h"
#include "platform/imaging/pixel_formats.h"

namespace {

using TLut = std::array<uchar, 256>;

uchar ClampByte(double v) {
    return uchar(std::clamp(std::lround(v), 0L, 255L));
}

void CopyMetrics(QImage& to, const QImage& from) {
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
}

// The bytes of a pixel in the formats whose pixels fill whole bytes; 0 for the others.
int PixelBytes(const QImage& image) {
    const int depth = image.depth();
    return depth % 8 == 0 && depth <= 64 ? depth / 8 : 0;
}

// A new image of the source's format and colour table.
QImage NewLike(const QImage& image, int width, int height) {
    QImage result = NewImage(width, height, image.format());
    if (result.isNull())
        return result;
    result.setColorTable(image.colorTable());
    CopyMetrics(result, image);
    return result;
}

// Copies one pixel of a compile-time size, so the loops below move words, not bytes.
template <int N>
inline void CopyPixel(uchar* to, const uchar* from) {
    std::memcpy(to, from, N);
}

// The image turned by quarter turns; `quarters` is 1 (clockwise), 2 or 3.
template <int N>
QImage TurnPixels(const QImage& image, int quarters) {
    const int w = image.width();
    const int h = image.height();
    QImage result = quarters == 2 ? NewLike(image, w, h) : NewLike(image, h, w);
    if (result.isNull())
        return result;
    const uchar* src = image.constBits();
    const qsizetype srcLine = image.bytesPerLine();
    uchar* dst = result.bits();
    const qsizetype dstLine = result.bytesPerLine();
    const int dstW = result.width();
    ForRowBands(result.height(), qint64(w) * h, [&](int firstRow, int endRow) {
        // Tiles keep both the rows read and the rows written in the cache.
        constexpr int kTile = 64;
        for (int ty = firstRow; ty < endRow; ty += kTile) {
            const int tyEnd = std::min(ty + kTile, endRow);
            for (int tx = 0; tx < dstW; tx += kTile) {
                const int txEnd = std::min(tx + kTile, dstW);
                for (int y = ty; y < tyEnd; ++y) {
                    uchar* out = dst + y * dstLine;
                    for (int x = tx; x < txEnd; ++x) {
                        int sx, sy;
                        if (quarters == 1) {
                            sx = y;
                            sy = h - 1 - x;
                        } else if (quarters == 2) {
                            sx = w - 1 - x;
                            sy = h - 1 - y;
                        } else {
                            sx = w - 1 - y;
                            sy = x;
                        }
                        CopyPixel<N>(out + x * N, src + sy * srcLine + sx * N);
                    }
                }
            }
        }
    });
    return result;
}

QImage Turn(const QImage& image, int quarters) {
    if (image.isNull())
        return image;
    switch (PixelBytes(image)) {
        case 1:
            return TurnPixels<1>(image, quarters);
        case 2:
            return TurnPixels<2>(image, quarters);
        case 3:
            return TurnPixels<3>(image, quarters);
        case 4:
            return TurnPixels<4>(image, quarters);
        case 8:
            return TurnPixels<8>(image, quarters);
        default:
            // Black and white and the other packed formats: Qt turns them exactly too.
            return image.transformed(QTransform().rotate(90.0 * quarters));
    }
}

template <int N>
void MirrorRow(uchar* to, const uchar* from, int width) {
    for (int x = 0; x < width; ++x)
        CopyPixel<N>(to + x * N, from + (width - 1 - x) * N);
}

// Converts the image, when needed, into one of the formats the colour operations work on:
// one byte per channel.
QImage ColourWorkImage(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
            return image;
        case QImage::Format_Grayscale16:
            return image.convertToFormat(QImage::Format_Grayscale8);
        default:
            break;
    }
    if (HasGreyTable(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// Where the alpha byte sits in a pixel of four bytes, or -1 when there is none.
int AlphaByte(QImage::Format format) {
    switch (format) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
            return 3;
        default:
            return -1;
    }
}

// Applies a table to every colour channel. Images with a colour table keep their format and
// only the table changes.
QImage ApplyLut(const QImage& image, const TLut& lut) {
    if (image.isNull())
        return image;
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            c = qRgba(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)], qAlpha(c));
        QImage result = image;
        result.setColorTable(table);
        return result;
    }
    const QImage work = ColourWorkImage(image);
    QImage result = NewLike(work, work.width(), work.height());
    if (result.isNull())
        return result;
    const int pixelBytes = PixelBytes(work);
    const int alpha = AlphaByte(work.format());
    const int rowBytes = work.width() * pixelBytes;
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(work.height(), qint64(work.width()) * work.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* in = work.constScanLine(y);
            uchar* out = bits + y * line;
            for (int i = 0; i < rowBytes; ++i)
                out[i] = lut[in[i]];
            if (alpha >= 0) {
                for (int i = alpha; i < rowBytes; i += 4)
                    out[i] = in[i];
            }
        }
    });
    return result;
}

// A 3x3 filter: weights row by row, then the shift that divides the sum and the value added.
struct TKernel {
    int W[9];
    int Shift;
    int Offset;
};

template <const TKernel& K>
inline uchar Filtered(const uchar* r0, const uchar* r1, const uchar* r2, int left, int i,
                      int right) {
    int sum = K.W[0] * r0[left] + K.W[1] * r0[i] + K.W[2] * r0[right] + K.W[3] * r1[left] +
              K.W[4] * r1[i] + K.W[5] * r1[right] + K.W[6] * r2[left] + K.W[7] * r2[i] +
              K.W[8] * r2[right];
    if constexpr (K.Shift > 0)
        sum = (sum + (1 << (K.Shift - 1))) >> K.Shift;
    sum += K.Offset;
    return uchar(sum < 0 ? 0 : sum > 255 ? 255 : sum);
}

// The bytes of a row that have both neighbours; the pointers never overlap, which lets the
// compiler filter many bytes at once.
template <const TKernel& K>
void FilterSpan(const uchar* __restrict r0, const uchar* __restrict r1, const uchar* __restrict r2,
                uchar* __restrict out, int from, int to, int step) {
    for (int i = from; i < to; ++i)
        out[i] = Filtered<K>(r0, r1, r2, i - step, i, i + step);
}

// Filters the image channel by channel; works on the bytes of a row, a pixel's neighbours
// being `step` bytes away, and puts the alpha bytes back afterwards.
template <const TKernel& K>
QImage Convolve(const QImage& image) {
    if (image.isNull())
        return image;
    const QImage work = ColourWorkImage(image);
    const int w = work.width();
    const int h = work.height();
    QImage result = NewLike(work, w, h);
    if (result.isNull())
        return result;
    const int step = PixelBytes(work);
    const int alpha = AlphaByte(work.format());
    const int n = w * step;
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(h, qint64(w) * h, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* r0 = work.constScanLine(std::max(y - 1, 0));
            const uchar* r1 = work.constScanLine(y);
            const uchar* r2 = work.constScanLine(std::min(y + 1, h - 1));
            uchar* out = bits + y * line;
            const int edge = std::min(step, n);
            // The first and the last pixel see themselves in place of the missing neighbour.
            for (int i = 0; i < edge; ++i)
                out[i] = Filtered<K>(r0, r1, r2, i, i, i + step < n ? i + step : i);
            FilterSpan<K>(r0, r1, r2, out, step, n - step, step);
            for (int i = std::max(n - step, step); i < n; ++i)
                out[i] = Filtered<K>(r0, r1, r2, i - step, i, i);
            if (alpha >= 0) {
                for (int i = alpha; i < n; i += 4)
                    out[i] = r1[i];
            }
        }
    });
    return result;
}

constexpr TKernel kSharpen{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 0, 0};
constexpr TKernel kSmooth{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 4, 0};
constexpr TKernel kEdges{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0, 0};
constexpr TKernel kEmboss{{-1, -1, 0, -1, 0, 1, 0, 1, 1}, 0, 128};

constexpr QRgb kWhite = 0xFFFFFFFF;
// 1 in the 32.32 fixed point of the free rotation.
constexpr qint64 kFixedOne = qint64(1) << 32;

// The colour between four neighbours, fx and fy (0..255) of the way right and down:
// top and bottom mixed first, then left and right, 8 bits of weight each time.
#if defined(__SSE2__)
inline QRgb Bilinear(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight, uint fx,
                     uint fy) {
    const __m128i zero = _mm_setzero_si128();
    // Each channel of the two pixels of a row in a 16-bit lane.
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(topRight), int(topLeft)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(bottomRight), int(bottomLeft)), zero);
    const __m128i column =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy)))),
                       8);
    const __m128i mixed = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(column, _mm_set1_epi16(short(256 - fx))),
                      _mm_mullo_epi16(_mm_srli_si128(column, 8), _mm_set1_epi16(short(fx)))),
        8);
    return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}
#else
// a + (b - a) * f / 256 on the four channels at once: two channels 16 bits apart in each
// product.
inline QRgb Mix(QRgb a, QRgb b, uint f) {
    const uint g = 256 - f;
    const uint rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    const uint ag = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) & 0xFF00FF00;
    return rb | ag;
}

inline QRgb Bilinear(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight, uint fx,
                     uint fy) {
    return Mix(Mix(topLeft, bottomLeft, fy), Mix(topRight, bottomRight, fy), fx);
}
#endif

// The run of x in 0..width-1 for which x0 + x * dx lies in [0, xLimit) and y0 + x * dy in
// [0, yLimit) (32.32 fixed point), found in floating point and so off by a pixel at most.
std::pair<int, int> InsideRun(qint64 x0, qint64 y0, qint64 dx, qint64 dy, int xLimit, int yLimit,
                              int width) {
    double low = 0, high = width;
    const auto limit = [&](double start, double step, double bound) {
        start /= double(kFixedOne);
        step /= double(kFixedOne);
        if (std::abs(step) < 1e-12) {
            if (start < 0 || start >= bound)
                high = low;
            return;
        }
        double a = (0 - start) / step, b = (bound - start) / step;
        if (a > b)
            std::swap(a, b);
        low = std::max(low, a);
        high = std::min(high, b);
    };
    limit(double(x0), double(dx), xLimit);
    limit(double(y0), double(dy), yLimit);
    if (!(high > low))
        return {0, 0};
    return {std::clamp(int(std::ceil(low)), 0, width), std::clamp(int(std::floor(high)), 0, width)};
}

// A sample near or beyond the edge of the source: what lies outside it is white.
QRgb BorderSample(const uchar* from, qsizetype fromLine, int w, int h, qint64 sx, qint64 sy) {
    const qint64 ix = sx >> 32, iy = sy >> 32;
    if (ix < -1 || iy < -1 || ix >= w || iy >= h)
        return kWhite;
    const auto at = [&](qint64 px, qint64 py) {
        return px < 0 || py < 0 || px >= w || py >= h
                   ? kWhite
                   : reinterpret_cast<const QRgb*>(from + py * fromLine)[px];
    };
    return Bilinear(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1),
                    uint(sx >> 24) & 0xFF, uint(sy >> 24) & 0xFF);
}

// The image in 32-bit RGB, transparent parts laid on white as the viewer shows them.
QImage OpaqueRgb32(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat = NewImage(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

}  // namespace

QImage Rotate90(const QImage& image) {
    return Turn(image, 1);
}

QImage Rotate180(const QImage& image) {
    return Turn(image, 2);
}

QImage Rotate270(const QImage& image) {
    return Turn(image, 3);
}

QImage RotateBy(const QImage& image, double degrees) {
    if (image.isNull() || !std::isfinite(degrees))
        return image;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    const double quarters = angle / 90.0;
    if (std::abs(quarters - std::round(quarters)) < 1e-9) {
        switch (int(std::round(quarters)) % 4) {
            case 1:
                return Rotate90(image);
            case 2:
                return Rotate180(image);
            case 3:
                return Rotate270(image);
            default:
                return image;
        }
    }
    const QImage work = ColourWorkImage(image);
    const bool grey = work.format() == QImage::Format_Grayscale8;
    const QImage source = OpaqueRgb32(work);
    if (source.isNull())
        return source;
    const double radians = angle * std::numbers::pi / 180.0;
    const double cosA = std::cos(radians), sinA = std::sin(radians);
    const int w = source.width(), h = source.height();
    // A hair less than the exact bounds, so that rounding errors add no empty column.
    const int width = int(std::ceil(std::abs(w * cosA) + std::abs(h * sinA) - 1e-6));
    const int height = int(std::ceil(std::abs(w * sinA) + std::abs(h * cosA) - 1e-6));
    QImage canvas = NewImage(width, height, QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    CopyMetrics(canvas, image);
    uchar* const bits = canvas.bits();
    const qsizetype line = canvas.bytesPerLine();
    const uchar* const from = source.constBits();
    const qsizetype fromLine = source.bytesPerLine();
    // Source positions in 32.32 fixed point; a step to the right on the canvas moves by
    // (cos, -sin) in the source, a step down by (sin, cos).
    const auto fixed = [](double v) { return qint64(std::llround(v * double(kFixedOne))); };
    const qint64 stepX = fixed(cosA), stepY = fixed(-sinA);
    ForRowBands(height, qint64(width) * height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            // Pixel centres, from the middle of the canvas back into the source.
            const double u = 0.5 - width / 2.0, v = y + 0.5 - height / 2.0;
            qint64 sx = fixed(u * cosA + v * sinA + w / 2.0 - 0.5);
            qint64 sy = fixed(-u * sinA + v * cosA + h / 2.0 - 0.5);
            auto* out = reinterpret_cast<QRgb*>(bits + y * line);
            // The pixels whose four neighbours all lie inside the source form one run of
            // the row; it is found first so that its loop needs no checks.
            const auto inside = [&](int x) {
                const qint64 ix = (sx + x * stepX) >> 32, iy = (sy + x * stepY) >> 32;
                return ix >= 0 && iy >= 0 && ix < w - 1 && iy < h - 1;
            };
            const auto [runStart, runEnd] = InsideRun(sx, sy, stepX, stepY, w - 1, h - 1, width);
            int start = runStart, stop = runEnd;
            while (start < stop && !inside(start))
                ++start;
            while (stop > start && !inside(stop - 1))
                --stop;
            while (start > 0 && inside(start - 1))
                --start;
            while (stop < width && start < stop && inside(stop))
                ++stop;
            // Beyond the pixels that touch the source all is white; a pixel more on either
            // side than the floating-point run says, which BorderSample answers.
            auto [touchStart, touchEnd] =
                InsideRun(sx + kFixedOne, sy + kFixedOne, stepX, stepY, w + 1, h + 1, width);
            if (start == stop)
                start = stop = touchStart;
            touchStart = std::max(std::min(touchStart, start) - 1, 0);
            touchEnd = std::min(std::max({touchEnd, stop, touchStart}) + 1, width);
            std::fill(out, out + touchStart, kWhite);
            std::fill(out + touchEnd, out + width, kWhite);
            for (int x = touchStart; x < start; ++x)
                out[x] = BorderSample(from, fromLine, w, h, sx + x * stepX, sy + x * stepY);
            qint64 px = sx + start * stepX, py = sy + start * stepY;
            for (int x = start; x < stop; ++x, px += stepX, py += stepY) {
                const auto* top =
                    reinterpret_cast<const QRgb*>(from + (py >> 32) * fromLine) + (px >> 32);
                const auto* bottom =
                    reinterpret_cast<const QRgb*>(reinterpret_cast<const uchar*>(top) + fromLine);
                out[x] = Bilinear(top[0], top[1], bottom[0], bottom[1], uint(px >> 24) & 0xFF,
                                  uint(py >> 24) & 0xFF);
            }
            for (int x = std::max(stop, start); x < touchEnd; ++x)
                out[x] = BorderSample(from, fromLine, w, h, sx + x * stepX, sy + x * stepY);
        }
    });
    return grey ? canvas.convertToFormat(QImage::Format_Grayscale8) : canvas;
}

QImage FlipHorizontal(const QImage& image) {
    const int pixelBytes = PixelBytes(image);
    if (image.isNull() || (pixelBytes != 1 && pixelBytes != 3 && pixelBytes != 4))
        return image.mirrored(true, false);
    QImage result = NewLike(image, image.width(), image.height());
    if (result.isNull())
        return result;
    const int w = image.width();
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(image.height(), qint64(w) * image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* out = bits + y * line;
            if (pixelBytes == 1)
                MirrorRow<1>(out, image.constScanLine(y), w);
            else if (pixelBytes == 3)
                MirrorRow<3>(out, image.constScanLine(y), w);
            else
                MirrorRow<4>(out, image.constScanLine(y), w);
        }
    });
    return result;
}

QImage FlipVertical(const QImage& image) {
    if (image.isNull())
        return image;
    QImage result = NewLike(image, image.width(), image.height());
    if (result.isNull())
        return result;
    const int h = image.height();
    const qsizetype rowBytes = std::min(image.bytesPerLine(), result.bytesPerLine());
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(h, qint64(image.width()) * h, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(bits + y * line, image.constScanLine(h - 1 - y), size_t(rowBytes));
    });
    return result;
}

TCropResult Crop(const QImage& image, const TCropMargins& margins) {
    const int left = std::max(margins.Left, 0);
    const int top = std::max(margins.Top, 0);
    // In 64 bits: margins typed by the user may be near the largest int.
    const qint64 right = qint64(image.width()) - std::max(margins.Right, 0);
    const qint64 bottom = qint64(image.height()) - std::max(margins.Bottom, 0);
    if (image.isNull() || left >= right || top >= bottom)
        return {image, true};
    const QRect keep(left, top, int(right - left), int(bottom - top));
    if (keep.size() == image.size())
        return {image, false};
    const int pixelBytes = PixelBytes(image);
    if (pixelBytes == 0)
        return {image.copy(keep), false};
    QImage result = NewLike(image, keep.width(), keep.height());
    if (result.isNull())
        return {result, false};
    for (int y = 0; y < keep.height(); ++y)
        std::memcpy(result.scanLine(y), image.constScanLine(top + y) + qsizetype(left) * pixelBytes,
                    size_t(keep.width()) * size_t(pixelBytes));
    return {result, false};
}

QImage Negative(const QImage& image) {
    TLut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(255 - v);
    return ApplyLut(image, lut);
}

QImage ChangeBrightness(const QImage& image, int percent) {
    TLut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = ClampByte(v + 255.0 * percent / 100.0);
    return ApplyLut(image, lut);
}

QImage ChangeContrast(const QImage& image, int percent) {
    TLut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = ClampByte(127.5 + (v - 127.5) * (100.0 + percent) / 100.0);
    return ApplyLut(image, lut);
}

QImage CorrectGamma(const QImage& image, double gamma) {
    gamma = std::clamp(std::isfinite(gamma) ? gamma : 1.0, kMinGamma, kMaxGamma);
    TLut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = ClampByte(255.0 * std::pow(v / 255.0, 1.0 / gamma));
    return ApplyLut(image, lut);
}

QImage Grey(const QImage& image) {
    if (image.isNull())
        return image;
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table) {
            const int l = Luminance(qRed(c), qGreen(c), qBlue(c));
            c = qRgba(l, l, l, qAlpha(c));
        }
        QImage result = image;
        result.setColorTable(table);
        return result;
    }
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16)
        return image;
    QImage work = image;
    if (work.format() != QImage::Format_RGB32 && work.format() != QImage::Format_ARGB32)
        work = work.convertToFormat(work.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
    QImage result = NewLike(work, work.width(), work.height());
    if (result.isNull())
        return result;
    const int w = work.width();
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(work.height(), qint64(w) * work.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(work.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(bits + y * line);
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                const int l = Luminance(qRed(c), qGreen(c), qBlue(c));
                out[x] = qRgba(l, l, l, qAlpha(c));
            }
        }
    });
    return result;
}

QImage Sharpen(const QImage& image) {
    return Convolve<kSharpen>(image);
}

QImage Smooth(const QImage& image) {
    return Convolve<kSmooth>(image);
}

QImage DetectEdges(const QImage& image) {
    return Convolve<kEdges>(image);
}

QImage Emboss(const QImage& image) {
    return Convolve<kEmboss>(image);
}

QImage Resize(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0)
        return image;
    const QImage work = ColourWorkImage(image);
    if (width <= work.width() && height <= work.height()) {
        // Qt averages the pixels that fall together, which keeps thin lines of a scan.
        QImage result = work.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return result.format() == work.format() ? result : result.convertToFormat(work.format());
    }
    // Larger: bilinear, painted in bands.
    const bool grey = work.format() == QImage::Format_Grayscale8;
    const bool alpha = work.hasAlphaChannel();
    const QImage source = grey ? work.convertToFormat(QImage::Format_RGB32)
                               : work.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    QImage canvas =
        NewImage(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    CopyMetrics(canvas, image);
    uchar* const bits = canvas.bits();
    const qsizetype line = canvas.bytesPerLine();
    ForRowBands(height, qint64(width) * height, [&](int first, int end) {
        QImage band(bits + first * line, width, end - first, line, canvas.format());
        QPainter painter(&band);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, -first, width, height), source);
    });
    if (grey)
        return canvas.convertToFormat(QImage::Format_Grayscale8);
    return alpha ? canvas.convertToFormat(work.format()) : canvas;
}
