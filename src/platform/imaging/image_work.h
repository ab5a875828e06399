#pragma once

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>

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

// Rows that depend on the row above as error diffusion does: row y may go as far as the row
// above has gone, less the neighbour on the right. The rows go round the threads in turn, so
// that at most Threads() consecutive rows are being worked on at any time.
class TRowWave {
  public:
    TRowWave(int height, qint64 pixels);
    int Threads() const { return Threads_; }
    // Calls row(y) for every row, on Threads() threads.
    void Run(const std::function<void(int y)>& row);
    // Waits until the row above y has done its first `pixels` pixels.
    void WaitAbove(int y, int pixels) const;
    // Row y has done its first `pixels` pixels.
    void Done(int y, int pixels) { Done_[size_t(y)].store(pixels, std::memory_order_release); }

  private:
    int Height_;
    int Threads_;
    std::unique_ptr<std::atomic<int>[]> Done_;
};
