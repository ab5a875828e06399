#include "platform/imaging/pixel_formats.h"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/imaging/image_work.h"

namespace {

// Colours are looked up by their 5 high bits per channel.
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

int CellOf(int r, int g, int b) {
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

bool IsGrey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// The image as one byte of luminance per pixel.
QImage GreyBytes(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    QImage source = image;
    QList<QRgb> table;
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB)
        source = source.convertToFormat(QImage::Format_Indexed8);
    if (source.format() == QImage::Format_Indexed8)
        table = source.colorTable();
    else if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    QImage result = NewImage(source.size(), QImage::Format_Grayscale8);
    if (result.isNull())
        return result;
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    std::array<uchar, 256> lum{};
    for (int i = 0; i < table.size() && i < 256; ++i)
        lum[size_t(i)] = uchar(Luminance(qRed(table[i]), qGreen(table[i]), qBlue(table[i])));
    const int w = source.width();
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    ForRowBands(source.height(), qint64(w) * source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* out = bits + y * line;
            if (!table.isEmpty()) {
                const uchar* in = source.constScanLine(y);
                for (int x = 0; x < w; ++x)
                    out[x] = lum[in[x]];
            } else {
                const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    out[x] = uchar(Luminance(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
            }
        }
    });
    return result;
}

// A new 8-bit indexed image with the table.
QImage NewIndexed(const QImage& like, const QList<QRgb>& table) {
    QImage result = NewImage(like.size(), QImage::Format_Indexed8);
    if (result.isNull())
        return result;
    result.setColorTable(table);
    result.setDotsPerMeterX(like.dotsPerMeterX());
    result.setDotsPerMeterY(like.dotsPerMeterY());
    return result;
}

// Floyd-Steinberg error diffusion: 7/16 of a pixel's error goes to the pixel on its right,
// 3/16, 5/16 and 1/16 to the three below it; errors are in sixteenths. Each pixel waits for
// the one before it, so rows go two at a time, the second a pixel behind the first: the two
// chains of waiting run side by side in the processor. makeRow(y, from, to) gives the row
// object of row y, reading the errors it receives at from[0..width-1] and writing those it
// passes on at to[-1..width-1]; its Step(x) does pixel x and Finish(width) writes what is
// left when the row ends.
template <class TMakeRow>
void DiffuseInPairs(int height, int width, int channels, TMakeRow makeRow) {
    const size_t size = size_t(channels) * (size_t(width) + 1);
    std::vector<int> a(size), b(size), c(size);
    int* errors[3] = {a.data() + channels, b.data() + channels, c.data() + channels};
    for (int y = 0; y < height; y += 2) {
        auto first = makeRow(y, errors[0], errors[1]);
        if (y + 1 == height) {
            for (int x = 0; x < width; ++x)
                first.Step(x);
            break;
        }
        // The second row takes pixel x - 1 once the first has done pixel x, which completes
        // what falls below x - 1.
        auto second = makeRow(y + 1, errors[1], errors[2]);
        first.Step(0);
        for (int x = 1; x < width; ++x) {
            first.Step(x);
            second.Step(x - 1);
        }
        first.Finish(width);
        second.Step(width - 1);
        second.Finish(width);
        std::swap(errors[0], errors[2]);
    }
}

// A row of error diffusion into 16 grey levels.
struct TGreyDiffusion {
    const uchar* In;
    uchar* Out;
    const int* From;
    int* To;
    // From the left; to the pixel below the one before (complete once this one has added its
    // 3/16); to the pixel below this one.
    int Right = 0, Below = 0, Next = 0;

    void Step(int x) {
        const int v = std::clamp(In[x] + ((From[x] + Right + 8) >> 4), 0, 255);
        const int index = (v + 8) / 17;
        Out[x] = uchar(index);
        const int e = v - index * 17;
        Right = e * 7;
        To[x - 1] = Below + e * 3;
        Below = Next + e * 5;
        Next = e;
    }
    void Finish(int width) { To[width - 1] = Below; }
};

QImage ToGrey16(const QImage& image, bool dither) {
    const QImage grey = GreyBytes(image);
    if (grey.isNull())
        return grey;
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 17, i * 17, i * 17);
    QImage result = NewIndexed(grey, table);
    if (result.isNull())
        return result;
    const int w = grey.width();
    const int h = grey.height();
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    if (!dither) {
        ForRowBands(h, qint64(w) * h, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uchar* in = grey.constScanLine(y);
                uchar* out = bits + y * line;
                for (int x = 0; x < w; ++x)
                    out[x] = uchar((in[x] + 8) / 17);
            }
        });
        return result;
    }
    DiffuseInPairs(h, w, 1, [&](int y, const int* from, int* to) {
        return TGreyDiffusion{grey.constScanLine(y), bits + y * line, from, to};
    });
    return result;
}

// The 16 standard VGA colours.
QList<QRgb> Vga16() {
    return {qRgb(0, 0, 0),     qRgb(0, 0, 170),    qRgb(0, 170, 0),    qRgb(0, 170, 170),
            qRgb(170, 0, 0),   qRgb(170, 0, 170),  qRgb(170, 85, 0),   qRgb(170, 170, 170),
            qRgb(85, 85, 85),  qRgb(85, 85, 255),  qRgb(85, 255, 85),  qRgb(85, 255, 255),
            qRgb(255, 85, 85), qRgb(255, 85, 255), qRgb(255, 255, 85), qRgb(255, 255, 255)};
}

// A 6x6x6 colour cube and 40 greys between its own.
QList<QRgb> Fixed256() {
    QList<QRgb> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table << qRgb(r * 51, g * 51, b * 51);
    for (int k = 1; k <= 40; ++k) {
        const int v = (255 * k + 20) / 41;
        table << qRgb(v, v, v);
    }
    return table;
}

// How many pixels fall into each cell, with the sums of their channels.
struct THistogram {
    std::vector<qint64> Count, Red, Green, Blue;
    THistogram() : Count(kCells), Red(kCells), Green(kCells), Blue(kCells) {}
};

THistogram Histogram(const QImage& rgb) {
    THistogram total;
    std::mutex lock;
    const int w = rgb.width();
    ForRowBands(rgb.height(), qint64(w) * rgb.height(), [&](int first, int end) {
        THistogram band;
        for (int y = first; y < end; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
                const int cell = CellOf(r, g, b);
                ++band.Count[size_t(cell)];
                band.Red[size_t(cell)] += r;
                band.Green[size_t(cell)] += g;
                band.Blue[size_t(cell)] += b;
            }
        }
        const std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < size_t(kCells); ++i) {
            total.Count[i] += band.Count[i];
            total.Red[i] += band.Red[i];
            total.Green[i] += band.Green[i];
            total.Blue[i] += band.Blue[i];
        }
    });
    return total;
}

// Median cut over the cells: the box whose pixels spread furthest along one channel, weighted
// by how many they are, is halved at the median of that channel, until there are `colours`
// boxes or none can be halved; each box gives the mean of its pixels.
QList<QRgb> MedianCut(const QImage& rgb, int colours) {
    const THistogram hist = Histogram(rgb);
    auto channel = [](int cell, int c) { return (cell >> (10 - 5 * c)) & 31; };
    struct TBox {
        std::vector<int> Cells;
        qint64 Pixels = 0;
        int Axis = 0;
        int Spread = 0;
    };
    auto measure = [&](TBox& box) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        box.Pixels = 0;
        for (int cell : box.Cells) {
            box.Pixels += hist.Count[size_t(cell)];
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], channel(cell, c));
                hi[c] = std::max(hi[c], channel(cell, c));
            }
        }
        box.Axis = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[box.Axis] - lo[box.Axis])
                box.Axis = c;
        box.Spread = hi[box.Axis] - lo[box.Axis];
    };
    std::vector<TBox> boxes(1);
    for (int cell = 0; cell < kCells; ++cell)
        if (hist.Count[size_t(cell)] > 0)
            boxes[0].Cells.push_back(cell);
    if (boxes[0].Cells.empty())
        return {qRgb(0, 0, 0)};
    measure(boxes[0]);
    while (int(boxes.size()) < colours) {
        auto best = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            if (it->Cells.size() < 2)
                continue;
            if (best == boxes.end() || double(it->Spread + 1) * double(it->Pixels) >
                                           double(best->Spread + 1) * double(best->Pixels))
                best = it;
        }
        if (best == boxes.end())
            break;
        const int axis = best->Axis;
        std::sort(best->Cells.begin(), best->Cells.end(),
                  [&](int a, int b) { return channel(a, axis) < channel(b, axis); });
        // The first cell at which half the pixels have been passed, keeping both halves
        // non-empty.
        qint64 seen = 0;
        size_t cut = 1;
        for (; cut < best->Cells.size() - 1; ++cut) {
            seen += hist.Count[size_t(best->Cells[cut - 1])];
            if (seen * 2 >= best->Pixels)
                break;
        }
        TBox upper;
        upper.Cells.assign(best->Cells.begin() + qsizetype(cut), best->Cells.end());
        best->Cells.resize(cut);
        measure(*best);
        measure(upper);
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> table;
    for (const TBox& box : boxes) {
        qint64 r = 0, g = 0, b = 0;
        for (int cell : box.Cells) {
            r += hist.Red[size_t(cell)];
            g += hist.Green[size_t(cell)];
            b += hist.Blue[size_t(cell)];
        }
        const qint64 n = std::max<qint64>(box.Pixels, 1);
        table << qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
    }
    return table;
}

// For every cell, the table entry nearest to its centre.
std::vector<uchar> NearestMap(const QList<QRgb>& table) {
    std::vector<uchar> map(kCells);
    // The cells in 32 planes of equal red, as rows of the work.
    constexpr int kPlanes = 1 << kCellBits;
    ForRowBands(kPlanes, qint64(kCells) * table.size() / 8, [&](int first, int end) {
        for (int cell = first * (kCells / kPlanes); cell < end * (kCells / kPlanes); ++cell) {
            const int r = ((cell >> 10) << 3) + 4, g = (((cell >> 5) & 31) << 3) + 4,
                      b = ((cell & 31) << 3) + 4;
            int best = 0, bestDistance = INT_MAX;
            for (int i = 0; i < table.size(); ++i) {
                const int dr = r - qRed(table[i]), dg = g - qGreen(table[i]),
                          db = b - qBlue(table[i]);
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            map[size_t(cell)] = uchar(best);
        }
    });
    return map;
}

// A row of error diffusion into the colours of a table, as TGreyDiffusion on three channels.
struct TColourDiffusion {
    const QRgb* In;
    uchar* Out;
    const int* From;
    int* To;
    const std::vector<uchar>& Nearest;
    const int* Red;
    const int* Green;
    const int* Blue;
    int RightR = 0, RightG = 0, RightB = 0;
    int BelowR = 0, BelowG = 0, BelowB = 0;
    int NextR = 0, NextG = 0, NextB = 0;

    void Step(int x) {
        const int* e = From + 3 * x;
        int* d = To + 3 * x;
        const int r = std::clamp(qRed(In[x]) + ((e[0] + RightR + 8) >> 4), 0, 255);
        const int g = std::clamp(qGreen(In[x]) + ((e[1] + RightG + 8) >> 4), 0, 255);
        const int b = std::clamp(qBlue(In[x]) + ((e[2] + RightB + 8) >> 4), 0, 255);
        const uchar index = Nearest[size_t(CellOf(r, g, b))];
        Out[x] = index;
        const int er = r - Red[index], eg = g - Green[index], eb = b - Blue[index];
        RightR = er * 7;
        RightG = eg * 7;
        RightB = eb * 7;
        d[-3] = BelowR + er * 3;
        d[-2] = BelowG + eg * 3;
        d[-1] = BelowB + eb * 3;
        BelowR = NextR + er * 5;
        BelowG = NextG + eg * 5;
        BelowB = NextB + eb * 5;
        NextR = er;
        NextG = eg;
        NextB = eb;
    }
    void Finish(int width) {
        To[3 * width - 3] = BelowR;
        To[3 * width - 2] = BelowG;
        To[3 * width - 1] = BelowB;
    }
};

void DiffuseColours(const QImage& rgb, const QList<QRgb>& table, const std::vector<uchar>& nearest,
                    uchar* bits, qsizetype line) {
    int red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        red[i] = qRed(c);
        green[i] = qGreen(c);
        blue[i] = qBlue(c);
    }
    DiffuseInPairs(rgb.height(), rgb.width(), 3, [&](int y, const int* from, int* to) {
        return TColourDiffusion{reinterpret_cast<const QRgb*>(rgb.constScanLine(y)),
                                bits + y * line,
                                from,
                                to,
                                nearest,
                                red,
                                green,
                                blue};
    });
}

QImage ToColours(const QImage& image, int colours, const TFormatOptions& options) {
    QImage rgb = image;
    if (rgb.format() != QImage::Format_RGB32 && rgb.format() != QImage::Format_ARGB32)
        rgb = rgb.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return rgb;
    QList<QRgb> table =
        options.Quantize ? MedianCut(rgb, colours) : (colours == 16 ? Vga16() : Fixed256());
    const std::vector<uchar> nearest = NearestMap(table);
    // A table as long as the format's, so that the format of the image can be told from it.
    while (table.size() < colours)
        table << qRgb(0, 0, 0);
    QImage result = NewIndexed(rgb, table);
    if (result.isNull())
        return result;
    const int w = rgb.width();
    const int h = rgb.height();
    uchar* const bits = result.bits();
    const qsizetype line = result.bytesPerLine();
    if (!options.Dither) {
        ForRowBands(h, qint64(w) * h, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                uchar* out = bits + y * line;
                for (int x = 0; x < w; ++x)
                    out[x] = nearest[size_t(CellOf(qRed(in[x]), qGreen(in[x]), qBlue(in[x])))];
            }
        });
        return result;
    }
    DiffuseColours(rgb, table, nearest, bits, line);
    return result;
}

}  // namespace

QImage ConvertPixelFormat(const QImage& image, TPixelFormat format, const TFormatOptions& options) {
    if (image.isNull())
        return image;
    switch (format) {
        case TPixelFormat::BlackWhite:
            return image.convertToFormat(
                QImage::Format_Mono,
                Qt::MonoOnly | (options.Dither ? Qt::DiffuseDither : Qt::ThresholdDither));
        case TPixelFormat::Grey16:
            return ToGrey16(image, options.Dither);
        case TPixelFormat::Grey256:
            return GreyBytes(image);
        case TPixelFormat::Colour16:
            return ToColours(image, 16, options);
        case TPixelFormat::Colour256:
            return ToColours(image, 256, options);
        case TPixelFormat::Colour24:
            return image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

bool HasGreyTable(const QImage& image) {
    const QList<QRgb> table = image.colorTable();
    return !table.isEmpty() && std::all_of(table.begin(), table.end(), IsGrey);
}

TPixelFormat FormatOf(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return TPixelFormat::BlackWhite;
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16:
            return TPixelFormat::Grey256;
        case QImage::Format_Indexed8:
            break;
        default:
            return TPixelFormat::Colour24;
    }
    const QList<QRgb> table = image.colorTable();
    const bool grey = HasGreyTable(image);
    if (grey && std::all_of(table.begin(), table.end(),
                            [](QRgb c) { return qRed(c) == 0 || qRed(c) == 255; }))
        return TPixelFormat::BlackWhite;
    if (grey)
        return table.size() <= 16 ? TPixelFormat::Grey16 : TPixelFormat::Grey256;
    return table.size() <= 16 ? TPixelFormat::Colour16 : TPixelFormat::Colour256;
}
