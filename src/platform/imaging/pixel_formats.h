#pragma once

#include <QImage>

// A pixel's luminance, 0.299 R + 0.587 G + 0.114 B, in 16-bit fixed point (the weights add up
// to 65536); the grey operation and the grey formats use it.
inline int Luminance(int r, int g, int b) {
    return (r * 19595 + g * 38470 + b * 7471 + 32768) >> 16;
}

// Whether the image has a colour table of greys only (and so is grey whatever its indexes).
bool HasGreyTable(const QImage& image);

// The pixel formats a page can be changed to, in the order the format dialog lists them.
enum class TPixelFormat {
    BlackWhite = 0,  // 1 bit
    Grey16 = 1,      // 16 grey levels, indexed
    Grey256 = 2,     // 256 grey levels
    Colour16 = 3,    // 16 colours, indexed
    Colour256 = 4,   // 256 colours, indexed
    Colour24 = 5,    // 24-bit colour
};
constexpr int kPixelFormatCount = 6;

struct TFormatOptions {
    // The colour table is chosen from the image's own colours (median cut) rather than being
    // a fixed one (16 colours: the 16 standard VGA colours; 256 colours: a 6x6x6 cube and 40
    // greys). It matters for the two colour formats only.
    bool Quantize = false;
    // Each pixel's error is spread to its neighbours (Floyd-Steinberg; Qt::DiffuseDither for
    // black and white) rather than every pixel taking its nearest colour (Qt::ThresholdDither
    // for black and white). It matters for every format but 256 grey levels and 24-bit colour.
    bool Dither = false;
};

// The image in the format: black and white as Qt's 1-bit format, 16 grey levels and the two colour
// formats as 8-bit indexed images with a table of 16, 16 or 256 colours, 256 grey levels as an
// 8-bit grey image (luminance 0.299 R + 0.587 G + 0.114 B), 24-bit colour as 32-bit RGB.
QImage ConvertPixelFormat(const QImage& image, TPixelFormat format,
                          const TFormatOptions& options = {});

// The format in the list above that describes the image's pixels: 1-bit images and indexed
// images of black and white only are black and white, other indexed images of greys only
// have 16 or 256 grey levels as their table has up to 16 entries or more, and likewise the
// colour ones; grey formats have 256 levels; everything else is 24-bit colour.
TPixelFormat FormatOf(const QImage& image);
inline int FormatIndexOf(const QImage& image) {
    return int(FormatOf(image));
}
