/*
 * Tests pixel-format work: FormatIndexOf maps an image to a format index from 0 to 5, and
 * ConvertPixelFormat turns an image into a chosen TPixelFormat under TFormatOptions, whose first
 * flag is Quantize and second Dither. Small helpers build indexed, grey-ramp and flat images, then
 * measure results by channel mean, distinct colours or mean absolute error. Dithered results are
 * judged through these measures rather than pixel by pixel. The fixture helpers Noise, FromColours
 * and SameImage supply inputs and exact comparison. One test changes the global imaging thread
 * count and sets it to 0 after each comparison.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "imaging_fixture.h"
#include "platform/imaging/image_work.h"
#include "platform/imaging/pixel_formats.h"

namespace {

// Builds a one-row image with one pixel per table entry, pixel i using index i, so every entry of
// the table is in use.
QImage Indexed(const QList<QRgb>& table) {
    QImage image(int(table.size()), 1, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int i = 0; i < table.size(); ++i)
        image.setPixel(i, 0, uint(i));
    return image;
}

QList<QRgb> Greys(int count) {
    QList<QRgb> table;
    for (int i = 0; i < count; ++i) {
        // Spreads count greys evenly from 0 to 255: for 16 the step is 255 / 15 = 17, and for 4
        // the values are 0, 85, 170, 255. The max keeps count 1 from dividing by zero and gives a
        // single black entry.
        const int v = i * 255 / std::max(count - 1, 1);
        table << qRgb(v, v, v);
    }
    return table;
}

// A flat image of one colour.
QImage Flat(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The mean of one channel over the image.
double Mean(const QImage& image, int (*channel)(QRgb) = qRed) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += channel(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

// Collects the set of QRgb values, used to bound how many levels a conversion produced and which
// ones.
QSet<QRgb> DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Indexed images are classed by their table: two black and white entries share 0 with Format_Mono,
// up to 16 greys give 1, 256 greys share 2 with Format_Grayscale8, 16 colours give 3 and 200 give
// 4. Every direct-colour format, with or without alpha or packed in 24 bits, is 5.
TEST(PixelFormatIndex, NamesTheFormatOfTheImage) {
    QList<QRgb> colours16;
    for (int i = 0; i < 16; ++i)
        colours16 << qRgb(i * 16, 255 - i * 16, 7);
    QList<QRgb> colours200;
    for (int i = 0; i < 200; ++i)
        colours200 << qRgb(i, 0, 255 - i);
    const struct {
        const char* Name;
        QImage Image;
        int Index;
    } cases[] = {
        {"1 bit", QImage(3, 3, QImage::Format_Mono), 0},
        {"indexed black and white", Indexed({qRgb(0, 0, 0), qRgb(255, 255, 255)}), 0},
        {"16 greys", Indexed(Greys(16)), 1},
        {"4 greys", Indexed(Greys(4)), 1},
        {"256 greys indexed", Indexed(Greys(256)), 2},
        {"grey bytes", QImage(3, 3, QImage::Format_Grayscale8), 2},
        {"16 colours", Indexed(colours16), 3},
        {"200 colours", Indexed(colours200), 4},
        {"32-bit", QImage(3, 3, QImage::Format_RGB32), 5},
        {"32-bit with alpha", QImage(3, 3, QImage::Format_ARGB32), 5},
        {"24-bit packed", QImage(3, 3, QImage::Format_RGB888), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatIndexOf(c.Image), c.Index) << c.Name;
}

TEST(PixelFormatChange, GivesTheFormatAskedForWithEveryOption) {
    const QImage image = Noise(40, 30, 9);
    // Each of the kPixelFormatCount formats, under all four combinations of Quantize and Dither,
    // must keep the size and come back from FormatIndexOf as exactly the index asked for.
    for (int index = 0; index < kPixelFormatCount; ++index) {
        for (const TFormatOptions options :
             {TFormatOptions{false, false}, TFormatOptions{true, false},
              TFormatOptions{false, true}, TFormatOptions{true, true}}) {
            const QImage result = ConvertPixelFormat(image, TPixelFormat(index), options);
            EXPECT_EQ(result.size(), image.size());
            EXPECT_EQ(FormatIndexOf(result), index)
                << "quantize " << options.Quantize << " dither " << options.Dither;
        }
    }
}

TEST(PixelFormatChange, SixteenGreyLevelsAreEvenlySpaced) {
    // Every grey value once.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, x, x));
    for (bool dither : {false, true}) {
        const QImage grey = ConvertPixelFormat(ramp, TPixelFormat::Grey16, {false, dither});
        EXPECT_EQ(grey.format(), QImage::Format_Indexed8);
        const QSet<QRgb> used = DistinctColours(grey);
        // At most 16 levels may appear, each a multiple of 17 (0, 17, ..., 255) with red equal to
        // blue, whether dithered or not.
        EXPECT_LE(used.size(), 16);
        for (QRgb c : used) {
            EXPECT_EQ(qRed(c) % 17, 0);
            EXPECT_EQ(qRed(c), qBlue(c));
        }
    }
    // Without dithering each pixel takes the nearest level.
    const QImage nearest = ConvertPixelFormat(ramp, TPixelFormat::Grey16);
    // Half the step of 17 is 8.5, so the nearest level is never more than 8 away: x = 8 rounds
    // down to 0 and x = 9 up to 17, both at a distance of 8.
    for (int x = 0; x < 256; ++x)
        EXPECT_LE(std::abs(qRed(nearest.pixel(x, 0)) - x), 8) << x;
}

TEST(PixelFormatChange, DitheringKeepsTheMeanOfAFlatTone) {
    // 110 lies between the levels 102 and 119: the nearest level is 102 everywhere, while
    // dithering mixes both so that the area keeps its tone.
    const QImage flat = Flat(64, 64, qRgb(110, 110, 110));
    // Plain conversion gives exactly 102 because 110 − 102 = 8 is less than 119 − 110 = 9; the
    // dithered mean must stay within 0.5 of 110.
    EXPECT_EQ(Mean(ConvertPixelFormat(flat, TPixelFormat::Grey16)), 102);
    EXPECT_NEAR(Mean(ConvertPixelFormat(flat, TPixelFormat::Grey16, {false, true})), 110, 0.5);

    const QImage mid = Flat(64, 64, qRgb(100, 100, 100));
    // Without dithering a flat 100 turns wholly black and a flat 200 wholly white. Dithering 100
    // must average within 8 of it, so roughly 100 / 255 of the pixels come out white.
    EXPECT_EQ(Mean(ConvertPixelFormat(mid, TPixelFormat::BlackWhite)), 0);
    EXPECT_NEAR(Mean(ConvertPixelFormat(mid, TPixelFormat::BlackWhite, {false, true})), 100, 8);
    EXPECT_EQ(Mean(ConvertPixelFormat(Flat(8, 8, qRgb(200, 200, 200)), TPixelFormat::BlackWhite)),
              255);

    // A colour between those of the fixed 16: dithering keeps each channel's mean.
    const QImage teal = Flat(64, 64, qRgb(40, 120, 130));
    // Each channel is checked on its own with a tolerance of 3, so dithering must keep the
    // colour's balance and not only its brightness.
    const QImage dithered = ConvertPixelFormat(teal, TPixelFormat::Colour16, {false, true});
    EXPECT_NEAR(Mean(dithered, qRed), 40, 3);
    EXPECT_NEAR(Mean(dithered, qGreen), 120, 3);
    EXPECT_NEAR(Mean(dithered, qBlue), 130, 3);
}

TEST(PixelFormatChange, FixedTablesTakeTheNearestColour) {
    const QImage image =
        FromColours(4, 1, {qRgb(255, 0, 0), qRgb(250, 250, 250), qRgb(0, 0, 0), qRgb(90, 90, 255)});
    // Colour16 uses a fixed 16-entry table: pure red maps to (170, 0, 0), near-white 250 to 255,
    // and (90, 90, 255) to (85, 85, 255).
    const QImage vga = ConvertPixelFormat(image, TPixelFormat::Colour16);
    EXPECT_EQ(vga.colorCount(), 16);
    EXPECT_EQ(vga.pixel(0, 0), qRgb(170, 0, 0));
    EXPECT_EQ(vga.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(vga.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(vga.pixel(3, 0), qRgb(85, 85, 255));
    // Colour256 has a 256-entry table in which full red is kept exactly and 90 becomes 102, the
    // multiple of 51 nearest to it (51 is 39 away, 102 only 12).
    const QImage cube = ConvertPixelFormat(image, TPixelFormat::Colour256);
    EXPECT_EQ(cube.colorCount(), 256);
    EXPECT_EQ(cube.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cube.pixel(3, 0), qRgb(102, 102, 255));
}

TEST(PixelFormatChange, QuantizingKeepsTheColoursOfAnImageThatHasFew) {
    // Only four distinct colours are used, fewer than either table can hold, so quantizing must
    // give the image back exactly, with or without dithering.
    const QImage image = FromColours(3, 2,
                                     {qRgb(12, 200, 37), qRgb(250, 3, 90), qRgb(12, 200, 37),
                                      qRgb(77, 77, 78), qRgb(250, 3, 90), qRgb(1, 2, 3)});
    for (TPixelFormat format : {TPixelFormat::Colour16, TPixelFormat::Colour256}) {
        for (bool dither : {false, true}) {
            const QImage result = ConvertPixelFormat(image, format, {true, dither});
            EXPECT_TRUE(SameImage(result, image)) << int(format) << " dither " << dither;
        }
    }
}

TEST(PixelFormatChange, QuantizingFollowsTheColoursOfTheImage) {
    // Shades of one blue: a table chosen from the image holds them far better than the fixed
    // 16 colours can.
    QImage blues(64, 16, QImage::Format_RGB32);
    // Red stays at 20 while green runs from 40 to 103 and blue from 100 to 226 across the width:
    // many close shades of one hue.
    for (int y = 0; y < blues.height(); ++y)
        for (int x = 0; x < blues.width(); ++x)
            blues.setPixel(x, y, qRgb(20, 40 + x, 100 + 2 * x));
    // Mean over all pixels of the summed absolute red, green and blue differences from the source.
    auto error = [&](const QImage& result) {
        double sum = 0;
        for (int y = 0; y < blues.height(); ++y)
            for (int x = 0; x < blues.width(); ++x) {
                const QRgb a = blues.pixel(x, y), b = result.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b));
            }
        return sum / (blues.width() * blues.height());
    };
    const double chosen = error(ConvertPixelFormat(blues, TPixelFormat::Colour16, {true, false}));
    const double fixed = error(ConvertPixelFormat(blues, TPixelFormat::Colour16, {false, false}));
    // The table chosen from the image must average under 12 per pixel and be more than four times
    // closer than the fixed table.
    EXPECT_LT(chosen, 12);
    EXPECT_LT(chosen * 4, fixed);
}

TEST(PixelFormatChange, GreyLevelsAndFullColour) {
    const QImage image = FromColours(2, 1, {qRgb(100, 150, 200), qRgb(10, 20, 250)});
    const QImage grey = ConvertPixelFormat(image, TPixelFormat::Grey256);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    // The expected values agree with 0.299 R + 0.587 G + 0.114 B rounded: 29.9 + 88.05 + 22.8 =
    // 140.75 gives 141, and 2.99 + 11.74 + 28.5 = 43.23 gives 43.
    EXPECT_EQ(qGray(grey.pixel(0, 0)), 141);
    EXPECT_EQ(qGray(grey.pixel(1, 0)), 43);
    const QImage indexed = Indexed({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // An indexed image expands to Format_RGB32 with its table colours in place, and a null image
    // converts to a null image.
    const QImage full = ConvertPixelFormat(indexed, TPixelFormat::Colour24);
    EXPECT_EQ(full.format(), QImage::Format_RGB32);
    EXPECT_TRUE(SameImage(full, FromColours(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)})));
    EXPECT_EQ(ConvertPixelFormat(QImage(), TPixelFormat::Grey16).isNull(), true);
}

TEST(PixelFormatChange, ThreadsGiveTheResultOfOne) {
    const QImage image = Noise(1000, 700, 21);
    for (TPixelFormat format :
         {TPixelFormat::Grey16, TPixelFormat::Colour16, TPixelFormat::Colour256}) {
        for (const TFormatOptions options :
             {TFormatOptions{false, true}, TFormatOptions{true, true},
              TFormatOptions{true, false}}) {
            // One and then three threads must give equal images pixel for pixel, so neither the
            // chosen table nor the dithering may depend on how the work is split.
            SetImagingThreads(1);
            const QImage one = ConvertPixelFormat(image, format, options);
            SetImagingThreads(3);
            const QImage three = ConvertPixelFormat(image, format, options);
            SetImagingThreads(0);
            EXPECT_TRUE(one == three) << int(format) << " quantize " << options.Quantize;
        }
    }
}

}  // namespace
