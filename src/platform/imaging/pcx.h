#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// PCX pictures, which Qt does not read: run-length encoded, in three kinds: 1 bit per pixel
// (black and white), 8 bits with the 256-colour table at the end (version 5), and 24 bits as
// three planes of 8 bits. A file comes from outside, so every size in it is checked against
// the data and against kMaxPcxPixels before anything is allocated.

constexpr qint64 kMaxPcxPixels = 64 * 1024 * 1024;

// Whether the data starts as a PCX file does.
bool LooksLikePcx(QByteArrayView data);
// The picture, or a null image when the file is not one of the three kinds, is malformed or
// is cut short.
QImage DecodePcx(QByteArrayView data);
// The image as PCX of the kind that holds it: 1 bit for a black-and-white image, 8 bits for
// indexed and grey images, 24 bits for the others (alpha is dropped). Empty when the image
// is null or larger than 65,536 pixels a side.
QByteArray EncodePcx(const QImage& image);
