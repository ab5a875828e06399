#pragma once

#include <QImage>

// Operations on the image of a page. Each leaves its argument alone and returns the result.
// Indexed and black-and-white images keep their format where the operation allows it (the
// turns, mirrors, crops and the operations on single colours, which change the colour table);
// the filters and the free rotation make new colours and return 256 grey levels for a grey
// image, 32-bit colour otherwise.

// Turns by a quarter, a half or three quarters clockwise; nothing is lost.
QImage Rotate90(const QImage& image);
QImage Rotate180(const QImage& image);
QImage Rotate270(const QImage& image);
// Turns clockwise, as the user sees it, by any angle in degrees with bilinear sampling. The
// canvas grows to hold the whole turned image and the corners it leaves uncovered are white.
// Whole quarter turns go to the exact ones.
QImage RotateBy(const QImage& image, double degrees);

// Mirrors left and right; top and bottom.
QImage FlipHorizontal(const QImage& image);
QImage FlipVertical(const QImage& image);

// Margins to cut away, in pixels.
struct TCropMargins {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
};
struct TCropResult {
    QImage Image;
    // Nothing would be left (left >= width - right or top >= height - bottom): the image is
    // the one given.
    bool Empty = false;
};
// Keeps the rectangle from (left, top) to (width - right, height - bottom). Negative margins
// count as none.
TCropResult Crop(const QImage& image, const TCropMargins& margins);

// Every colour turned into its opposite (255 - value per channel).
QImage Negative(const QImage& image);
// Each channel shifted by `percent` of full scale (255 * percent / 100), clipped to 0..255.
QImage ChangeBrightness(const QImage& image, int percent);
// Each channel moved away from (or towards) the middle of the scale: out = 127.5 + (in -
// 127.5) * (100 + percent) / 100, clipped to 0..255.
QImage ChangeContrast(const QImage& image, int percent);
// out = 255 * (in / 255) ^ (1 / gamma) per channel, so a gamma above 1 lightens the dark tones;
// gamma is held to kMinGamma..kMaxGamma.
QImage CorrectGamma(const QImage& image, double gamma);
// Each pixel's luminance (0.299 R + 0.587 G + 0.114 B) in all three channels.
QImage Grey(const QImage& image);

// The steps of the menu's brightness and contrast commands, in percent.
constexpr int kBrightnessStep = 3;
constexpr int kContrastStep = 10;
constexpr double kMinGamma = 0.1;
constexpr double kMaxGamma = 7.0;

// 3x3 filters; the border pixels see their edge repeated.
// Sharpen: the centre five times less its four direct neighbours.
QImage Sharpen(const QImage& image);
// Smooth: the centre weighted 4, its direct neighbours 2 and its corners 1, over 16.
QImage Smooth(const QImage& image);
// Edges: eight times the centre less its eight neighbours (a Laplacian), so flat areas turn
// black and edges light.
QImage DetectEdges(const QImage& image);
// Emboss: the lower-right neighbours less the upper-left ones (weights -1 -1 0 / -1 0 1 /
// 0 1 1) on mid-grey, so flat areas turn grey and edges stand out as if lit from the top left.
QImage Emboss(const QImage& image);

// Scales to exactly this size (the proportions are not kept), smoothly.
QImage Resize(const QImage& image, int width, int height);
