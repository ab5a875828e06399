#pragma once

#include <QImage>
#include <QStringList>
#include <initializer_list>

// Small images of the tests, written out pixel by pixel.

// An image from rows of '#' (black) and '.' (white), in the format.
inline QImage FromPattern(const QStringList& rows, QImage::Format format = QImage::Format_RGB32) {
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// The rows of an image as FromPattern takes them: '#' for a dark pixel.
inline QStringList ToPattern(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += qGray(image.pixel(x, y)) < 128 ? u'#' : u'.';
        rows << row;
    }
    return rows;
}

// A 32-bit image of the colours, row by row.
inline QImage FromColours(int width, int height, std::initializer_list<QRgb> colours,
                          QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    auto it = colours.begin();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, *it++);
    return image;
}

// An image of varied colours, the same for the same seed.
inline QImage Noise(int width, int height, quint32 seed,
                    QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(int(seed >> 24), int(seed >> 16) & 255, int(seed >> 8) & 255);
        }
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// Whether every pixel of the two images is within `tolerance` per channel (and alpha).
inline bool SameImage(const QImage& a, const QImage& b, int tolerance = 0) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance ||
                std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                return false;
        }
    return true;
}
