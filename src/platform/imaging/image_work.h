#pragma once

#include <QImage>
#include <functional>

// What the pixel loops share: memory for large images and the spreading of rows over threads.

// A new image of the size and format, its pixels not initialised (the colour table of an
// indexed format is empty). Large images live in memory of their own backed by huge pages:
// on this kind of host a first touch of every 4 KB page of a 48 MB scan costs more than the
// operation itself.
QImage NewImage(int width, int height, QImage::Format format);
inline QImage NewImage(QSize size, QImage::Format format) {
    return NewImage(size.width(), size.height(), format);
}

// How many threads the operations use on a large image: as many as there are cores unless
// set (tests compare the results of one and of several).
int ImagingThreads();
// 0 puts back the number of cores.
void SetImagingThreads(int threads);

// Calls work(firstRow, endRow) for bands of the rows 0..height-1 on ImagingThreads()
// threads, or once on this thread when the image is small; returns when all bands are done.
void ForRowBands(int height, qint64 pixels, const std::function<void(int, int)>& work);
