/*
 * Checks the page operations against small, hand-checkable pictures: quarter turns and flips,
 * crops by margins, per-channel colour changes, 3 x 3 filters, free rotation and resizing. The
 * pictures are built and compared with the fixture helpers: FromPattern and ToPattern for '#'/'.'
 * grids, FromColours for exact pixels, Noise for filler, and SameImage for comparison with an
 * optional tolerance. Most tests run a table of cases through one loop, and each failure message
 * names its case. The last test changes the process-wide thread count with SetImagingThreads and
 * puts it back to 0 after each case.
 */
#include <gtest/gtest.h>

#include <functional>

#include "imaging_fixture.h"
#include "platform/imaging/image_ops.h"
#include "platform/imaging/image_work.h"

namespace {

using TOp = std::function<QImage(const QImage&)>;

// The formats a page comes in: 1 bit, indexed, grey, packed 24-bit, 32-bit with and without
// alpha.
const QImage::Format kFormats[] = {QImage::Format_Mono,       QImage::Format_Indexed8,
                                   QImage::Format_Grayscale8, QImage::Format_RGB888,
                                   QImage::Format_RGB32,      QImage::Format_ARGB32};

// Rotate90 turns clockwise: row i of the result is column i of the source read upward, so column 0
// ('#','#') gives "##", column 1 ('#' below, '.' above) gives "#." and column 2 gives "..".
TEST(ImageTurns, MoveEveryPixelAndKeepTheFormat) {
    // 3 wide, 2 high; no two turns of it look alike.
    const QStringList source = {"#..", "##."};
    const struct {
        const char* Name;
        TOp Op;
        QStringList Expected;
    } cases[] = {
        {"90", Rotate90, {"##", "#.", ".."}},       {"180", Rotate180, {".##", "..#"}},
        {"270", Rotate270, {"..", ".#", "##"}},     {"horizontal", FlipHorizontal, {"..#", ".##"}},
        {"vertical", FlipVertical, {"##.", "#.."}},
    };
    // Every operation runs on every format in kFormats, and each must give back the format it was
    // handed.
    for (QImage::Format format : kFormats) {
        const QImage image = FromPattern(source, format);
        for (const auto& c : cases) {
            const QImage result = c.Op(image);
            EXPECT_EQ(ToPattern(result), c.Expected) << c.Name << " format " << format;
            EXPECT_EQ(result.format(), format) << c.Name;
        }
    }
}

// Pairs of inverse operations must give back the image exactly, so a turn that loses a pixel or
// the padding bits of a 1-bit row shows up here.
TEST(ImageTurns, FourQuarterTurnsGiveTheImageBack) {
    for (QImage::Format format : kFormats) {
        // 13 wide: rows of the 1-bit format end inside a byte.
        const QImage image = Noise(13, 7, 5, format);
        // The copy is reassigned four times, and image stays the untouched reference.
        QImage turned = image;
        for (int i = 0; i < 4; ++i)
            turned = Rotate90(turned);
        EXPECT_TRUE(SameImage(turned, image)) << format;
        EXPECT_TRUE(SameImage(Rotate270(Rotate90(image)), image)) << format;
        EXPECT_TRUE(SameImage(Rotate180(Rotate180(image)), image)) << format;
        EXPECT_TRUE(SameImage(FlipHorizontal(FlipHorizontal(image)), image)) << format;
    }
}

// The picture reads a b on the top row and c d below, so a clockwise turn puts c a on top and d b
// below. d carries alpha 40, so these checks also show that alpha moves with its pixel.
TEST(ImageTurns, ColoursTravelWithTheirPixels) {
    const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255),
               d = qRgba(10, 20, 30, 40);
    const QImage image = FromColours(2, 2, {a, b, c, d}, QImage::Format_ARGB32);
    EXPECT_TRUE(SameImage(Rotate90(image), FromColours(2, 2, {c, a, d, b}, QImage::Format_ARGB32)));
    EXPECT_TRUE(
        SameImage(FlipVertical(image), FromColours(2, 2, {c, d, a, b}, QImage::Format_ARGB32)));
}

// Each pixel stores its own position as qRgb(x, y, 7), so the two corners of a crop show exactly
// which rectangle was kept.
TEST(ImageCrop, KeepsTheRectangleInsideTheMargins) {
    QImage image(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    // Margins are given as left, right, top, bottom. With {49, 50, 0, 0}, 100 - 49 - 50 leaves one
    // column, starting at x 49. Negative margins count as 0. Margins that use up a side, and even
    // margins near INT_MAX whose sum does not fit in an int, must end in an empty result.
    const struct {
        TCropMargins Margins;
        QSize Size;  // empty: nothing is left
        QPoint TopLeft;
    } cases[] = {
        {{10, 10, 10, 10}, {80, 30}, {10, 10}},
        {{0, 0, 0, 0}, {100, 50}, {0, 0}},
        {{49, 50, 0, 0}, {1, 50}, {49, 0}},
        {{0, 0, 49, 0}, {100, 1}, {0, 49}},
        {{-5, 0, 0, -5}, {100, 50}, {0, 0}},
        {{60, 50, 0, 0}, {}, {}},
        {{50, 50, 0, 0}, {}, {}},
        {{0, 0, 20, 30}, {}, {}},
        {{0, 0, 0, 50}, {}, {}},
        {{2147483647, 2147483647, 0, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        const TCropResult r = Crop(image, c.Margins);
        const QString what = QStringLiteral("%1 %2 %3 %4")
                                 .arg(c.Margins.Left)
                                 .arg(c.Margins.Right)
                                 .arg(c.Margins.Top)
                                 .arg(c.Margins.Bottom);
        // An empty crop is reported through Empty, and the image comes back unchanged instead of
        // null.
        if (c.Size.isEmpty()) {
            EXPECT_TRUE(r.Empty) << what.toStdString();
            EXPECT_TRUE(SameImage(r.Image, image)) << what.toStdString();
            continue;
        }
        EXPECT_FALSE(r.Empty) << what.toStdString();
        // ASSERT stops the case here, so the corner reads below never index outside a result of
        // the wrong size.
        ASSERT_EQ(r.Image.size(), c.Size) << what.toStdString();
        EXPECT_EQ(r.Image.pixel(0, 0), qRgb(c.TopLeft.x(), c.TopLeft.y(), 7));
        EXPECT_EQ(r.Image.pixel(c.Size.width() - 1, c.Size.height() - 1),
                  qRgb(c.TopLeft.x() + c.Size.width() - 1, c.TopLeft.y() + c.Size.height() - 1, 7));
    }
}

// Margins 1, 1, 1, 0 keep columns 1 to 3 of rows 1 and 2. That is "#.#" from ".#.#." and ".#."
// from "..#..", still as 1-bit pixels.
TEST(ImageCrop, KeepsTheFormatOfAOneBitImage) {
    const QImage image = FromPattern({"#...#", ".#.#.", "..#.."}, QImage::Format_Mono);
    const TCropResult r = Crop(image, {1, 1, 1, 0});
    EXPECT_EQ(r.Image.format(), QImage::Format_Mono);
    EXPECT_EQ(ToPattern(r.Image), QStringList({"#.#", ".#."}));
}

// Colours of the tests of the colour operations: black, white and two in between.
const QImage& Colours() {
    // The picture is built once and shared by every case. The check inside the loop catches an
    // operation that writes into the picture it was given.
    static const QImage image = FromColours(
        2, 2, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(100, 150, 200), qRgb(10, 20, 250)});
    return image;
}

// Brightness adds 3 % of 255, which rounds to 8, and clamps: 250 + 8 ends at 255. More contrast
// takes 100 to (100 - 127.5) * 1.1 + 127.5 = 97.25, which rounds to 97. The grey values match
// weights 0.299, 0.587 and 0.114: 100, 150, 200 gives 140.75, which rounds to 141.
TEST(ImageColours, GiveTheExpectedChannels) {
    const struct {
        const char* Name;
        TOp Op;
        QList<QRgb> Expected;
    } cases[] = {
        {"negative",
         Negative,
         {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(155, 105, 55), qRgb(245, 235, 5)}},
        // 3 % of 255 is 7.65.
        {"brighter",
         [](const QImage& i) { return ChangeBrightness(i, kBrightnessStep); },
         {qRgb(8, 8, 8), qRgb(255, 255, 255), qRgb(108, 158, 208), qRgb(18, 28, 255)}},
        {"darker",
         [](const QImage& i) { return ChangeBrightness(i, -kBrightnessStep); },
         {qRgb(0, 0, 0), qRgb(247, 247, 247), qRgb(92, 142, 192), qRgb(2, 12, 242)}},
        // (v - 127.5) * 1.1 + 127.5 and * 0.9.
        {"more contrast",
         [](const QImage& i) { return ChangeContrast(i, kContrastStep); },
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(97, 152, 207), qRgb(0, 9, 255)}},
        {"less contrast",
         [](const QImage& i) { return ChangeContrast(i, -kContrastStep); },
         {qRgb(13, 13, 13), qRgb(242, 242, 242), qRgb(103, 148, 193), qRgb(22, 31, 238)}},
        // 255 * sqrt(v / 255).
        {"gamma 2",
         [](const QImage& i) { return CorrectGamma(i, 2.0); },
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(160, 196, 226), qRgb(50, 71, 252)}},
        {"gamma 1", [](const QImage& i) { return CorrectGamma(i, 1.0); }, Colours().colorTable()},
        {"grey", Grey, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(141, 141, 141), qRgb(43, 43, 43)}},
    };
    for (const auto& c : cases) {
        // An empty Expected stands for the source pixels as they are, in the order top left, top
        // right, bottom left, bottom right.
        const QList<QRgb> expected = c.Expected.isEmpty()
                                         ? QList<QRgb>{Colours().pixel(0, 0), Colours().pixel(1, 0),
                                                       Colours().pixel(0, 1), Colours().pixel(1, 1)}
                                         : c.Expected;
        const QImage result = c.Op(Colours());
        EXPECT_TRUE(SameImage(
            result, FromColours(2, 2, {expected[0], expected[1], expected[2], expected[3]})))
            << c.Name;
        // The picture given is left alone.
        EXPECT_EQ(Colours().pixel(1, 1), qRgb(10, 20, 250));
    }
}

// Colour changes must keep alpha, and an indexed image is changed through its colour table, not
// its pixel bytes.
TEST(ImageColours, KeepAlphaAndChangeOnlyTheTableOfIndexedImages) {
    const QImage translucent = FromColours(1, 1, {qRgba(100, 150, 200, 60)}, QImage::Format_ARGB32);
    EXPECT_EQ(Negative(translucent).pixel(0, 0), qRgba(155, 105, 55, 60));
    EXPECT_EQ(Grey(translucent).pixel(0, 0), qRgba(141, 141, 141, 60));

    const QImage mono = FromPattern({"#.", ".."}, QImage::Format_Mono);
    // Negating a 1-bit image swaps its two colours and leaves it 1-bit.
    const QImage inverted = Negative(mono);
    EXPECT_EQ(inverted.format(), QImage::Format_Mono);
    EXPECT_EQ(ToPattern(inverted), QStringList({".#", "##"}));

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(100, 150, 200), qRgb(255, 0, 0)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    // The table entries become grey in place. Index 1 (red) becomes 76, and index 0 becomes 141 as
    // in the test above.
    const QImage grey = Grey(indexed);
    EXPECT_EQ(grey.format(), QImage::Format_Indexed8);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(76, 76, 76));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(141, 141, 141));

    QImage bytes(1, 1, QImage::Format_Grayscale8);
    bytes.fill(100);
    // A one-byte grey image stays one byte per pixel. A step of 3 adds 8 to 100.
    const QImage brighter = ChangeBrightness(bytes, 3);
    EXPECT_EQ(brighter.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(brighter.pixel(0, 0)), 108);
}

// Gammas outside the allowed range act like the nearest limit, so 100 and 0 are compared with
// kMaxGamma and kMinGamma rather than with fixed pixel values.
TEST(ImageColours, GammaIsHeldToItsRange) {
    const QImage image = FromColours(1, 1, {qRgb(100, 100, 100)});
    EXPECT_TRUE(SameImage(CorrectGamma(image, 100.0), CorrectGamma(image, kMaxGamma)));
    EXPECT_TRUE(SameImage(CorrectGamma(image, 0.0), CorrectGamma(image, kMinGamma)));
    // 255 * (100 / 255) ^ (1 / 7) and ^ 10.
    EXPECT_EQ(qRed(CorrectGamma(image, 7.0).pixel(0, 0)), 223);
    EXPECT_EQ(qRed(CorrectGamma(image, 0.1).pixel(0, 0)), 0);
}

// 5 x 5 of grey 100 with 120 in the middle; what each filter makes of the 3 x 3 around it
// (the rest stays as far from the middle as the corners are, see Flat below).
TEST(ImageFilters, AnswerAPointAsTheirKernelsSay) {
    // A single bright point on a flat grey field shows each kernel's weights in the 3 x 3 around
    // it. For sharpen, the middle gives 5 * 120 - 4 * 100 = 200 and its four side neighbours 5 *
    // 100 - 120 - 300 = 80, while the corners are not touched. Emboss adds 20 above and left of
    // the point and takes 20 below and right of it, around 128.
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    image.setPixel(2, 2, qRgb(120, 120, 120));
    const struct {
        const char* Name;
        TOp Op;
        int Around[9];  // the 3 x 3 around the middle, row by row
        int Flat;       // what a pixel with no bright neighbour becomes
    } cases[] = {
        {"sharpen", Sharpen, {100, 80, 100, 80, 200, 80, 100, 80, 100}, 100},
        // (4 * 120 + 12 * 100) / 16 in the middle; 1700 / 16 and 1740 / 16 around.
        {"smooth", Smooth, {101, 103, 101, 103, 105, 103, 101, 103, 101}, 100},
        {"edges", DetectEdges, {0, 0, 0, 0, 160, 0, 0, 0, 0}, 0},
        {"emboss", Emboss, {148, 148, 128, 148, 128, 108, 128, 108, 108}, 128},
    };
    for (const auto& c : cases) {
        const QImage result = c.Op(image);
        ASSERT_EQ(result.size(), image.size()) << c.Name;
        for (int i = 0; i < 9; ++i) {
            // The 9 entries run row by row over x and y from 1 to 3. The tolerance of 1 allows for
            // rounding.
            const QRgb p = result.pixel(1 + i % 3, 1 + i / 3);
            EXPECT_NEAR(qRed(p), c.Around[i], 1) << c.Name << " at " << i;
            // The input is grey, so any difference between the channels would mean they were
            // filtered differently.
            EXPECT_EQ(qRed(p), qGreen(p)) << c.Name;
            EXPECT_EQ(qRed(p), qBlue(p)) << c.Name;
        }
        // These two corners are two pixels from the point and lie on the image edge, so they check
        // flat areas and the edge handling together.
        EXPECT_NEAR(qRed(result.pixel(0, 4)), c.Flat, 1) << c.Name;
        EXPECT_NEAR(qRed(result.pixel(4, 0)), c.Flat, 1) << c.Name;
    }
}

TEST(ImageFilters, WorkOnEveryChannelAloneAndAtTheEdges) {
    // A step from one colour to another: each channel follows its own values.
    const QImage step =
        FromColours(2, 1, {qRgba(200, 0, 40, 90), qRgba(0, 200, 40, 255)}, QImage::Format_ARGB32);
    // Smooth: each pixel sees itself three times as much as its neighbour (the edge repeats).
    const QImage soft = Smooth(step);
    // With column weights 1, 2, 1 and the edge repeated, the left pixel weighs itself 3 and its
    // neighbour 1: (3 * 200 + 0) / 4 = 150 red and (0 + 200) / 4 = 50 green. Alpha stays 90, so
    // alpha is not filtered.
    EXPECT_EQ(soft.pixel(0, 0), qRgba(150, 50, 40, 90));
    EXPECT_EQ(soft.pixel(1, 0), qRgba(50, 150, 40, 255));
    // A single pixel is its own neighbour on every side.
    const QImage one = FromColours(1, 1, {qRgb(30, 60, 90)});
    // In a 1 x 1 image every neighbour is the pixel itself. Sharpen and smooth give it back, edges
    // give 0, and emboss gives its offset of 128.
    EXPECT_EQ(Sharpen(one).pixel(0, 0), qRgb(30, 60, 90));
    EXPECT_EQ(Smooth(one).pixel(0, 0), qRgb(30, 60, 90));
    EXPECT_EQ(DetectEdges(one).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Emboss(one).pixel(0, 0), qRgb(128, 128, 128));
}

TEST(ImageFilters, KeepGreyImagesGrey) {
    // Filters and free rotation return one-byte grey for grey and 1-bit input.
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_Mono}) {
        const QImage image = FromPattern({"#..", ".#.", "..#"}, format);
        for (const TOp& op : {TOp(Sharpen), TOp(Smooth), TOp(DetectEdges), TOp(Emboss)})
            EXPECT_EQ(op(image).format(), QImage::Format_Grayscale8);
        EXPECT_EQ(RotateBy(image, 30).format(), QImage::Format_Grayscale8);
    }
    EXPECT_EQ(Smooth(FromPattern({"#."}, QImage::Format_Indexed8)).format(),
              QImage::Format_Grayscale8);
    // An indexed image with coloured entries goes to RGB32 instead, so the choice depends on the
    // table and not only on the format.
    QImage coloured(2, 1, QImage::Format_Indexed8);
    coloured.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    coloured.fill(0);
    EXPECT_EQ(Smooth(coloured).format(), QImage::Format_RGB32);
}

TEST(ImageFreeRotation, QuarterAnglesTurnExactly) {
    const QImage image = Noise(5, 3, 11);
    EXPECT_TRUE(SameImage(RotateBy(image, 90), Rotate90(image)));
    EXPECT_TRUE(SameImage(RotateBy(image, -90), Rotate270(image)));
    // 540 is 360 + 180, and -90 equals 270.
    EXPECT_TRUE(SameImage(RotateBy(image, 540), Rotate180(image)));
    EXPECT_TRUE(SameImage(RotateBy(image, 360), image));
    EXPECT_TRUE(SameImage(RotateBy(image, 0), image));
}

// At 45 degrees the bounding box is (100 + 50) * cos 45 = 106.07 both ways, which becomes 107. The
// area no source pixel covers is filled white.
TEST(ImageFreeRotation, GrowsTheCanvasAndWhitensTheCorners) {
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(qRgb(200, 0, 0));
    const QImage turned = RotateBy(image, 45);
    // (100 + 50) / sqrt(2) = 106.07 both ways.
    EXPECT_EQ(turned.size(), QSize(107, 107));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(106, 106), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(106, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(SameImage(FromColours(1, 1, {turned.pixel(53, 53)}),
                          FromColours(1, 1, {qRgb(200, 0, 0)}), 1));
}

TEST(ImageFreeRotation, PositiveAnglesTurnClockwise) {
    // A dark square in the top left corner of a light page.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    // 89 degrees shows the direction clearly, since the dark square clearly leaves the top-left
    // corner for the top-right one. Grey below 64 counts as dark and above 192 as light.
    const QImage turned = RotateBy(image, 89);
    const int w = turned.width();
    // A clockwise turn takes the top left corner to the top right.
    EXPECT_LT(qGray(turned.pixel(w - 5, 5)), 64);
    EXPECT_GT(qGray(turned.pixel(5, 5)), 192);
    EXPECT_GT(qGray(turned.pixel(5, turned.height() - 5)), 192);
}

TEST(ImageResize, GivesExactlyTheSizeAsked) {
    // Red left half, blue right half.
    const QImage image =
        FromColours(4, 2,
                    {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255),
                     qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)});
    // Halving each side gives one red and one blue pixel, within a tolerance of 2.
    const QImage smaller = Resize(image, 2, 1);
    EXPECT_TRUE(SameImage(smaller, FromColours(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)}), 2));
    const QImage larger = Resize(image, 16, 3);
    ASSERT_EQ(larger.size(), QSize(16, 3));
    EXPECT_EQ(larger.format(), QImage::Format_RGB32);
    EXPECT_TRUE(SameImage(larger.copy(0, 0, 1, 1), FromColours(1, 1, {qRgb(255, 0, 0)}), 2));
    EXPECT_TRUE(SameImage(larger.copy(15, 2, 1, 1), FromColours(1, 1, {qRgb(0, 0, 255)}), 2));
    // Wider but lower: the proportions are not kept.
    EXPECT_EQ(Resize(image, 9, 1).size(), QSize(9, 1));
    EXPECT_EQ(Resize(FromPattern({"#.", ".#"}, QImage::Format_Grayscale8), 3, 3).format(),
              QImage::Format_Grayscale8);
    // A zero side leaves the image as it was.
    EXPECT_TRUE(SameImage(Resize(image, 0, 5), image));
}

// Large images are split over threads: the result is the same as on one.
TEST(ImageThreads, GiveTheResultOfOne) {
    // 1100 x 700 is large enough to be split over threads.
    const QImage image = Noise(1100, 700, 3);
    const struct {
        const char* Name;
        TOp Op;
    } cases[] = {
        {"90", Rotate90},
        {"180", Rotate180},
        {"horizontal", FlipHorizontal},
        {"vertical", FlipVertical},
        {"negative", Negative},
        {"grey", Grey},
        {"sharpen", Sharpen},
        {"emboss", Emboss},
        {"rotate 30", [](const QImage& i) { return RotateBy(i, 30); }},
        {"resize up", [](const QImage& i) { return Resize(i, 1300, 900); }},
    };
    for (const auto& c : cases) {
        // The thread count is process-wide, so each case sets 1 and then 3 before its runs and
        // resets it to 0 before comparing.
        SetImagingThreads(1);
        const QImage one = c.Op(image);
        SetImagingThreads(3);
        const QImage three = c.Op(image);
        SetImagingThreads(0);
        EXPECT_TRUE(SameImage(one, three)) << c.Name;
    }
}

}  // namespace
