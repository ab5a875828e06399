/*
 * Allocates image buffers and splits work on rows across threads. Buffers of at least kMappedBytes
 * come from anonymous memory mappings that the QImage releases through Unmap. ForRowBands asks
 * ThreadsFor how many bands to cut, from the pixel count and ImagingThreads, and OnThreads runs
 * band 0 on the calling thread and the others on new threads, joining them all before returning.
 * SetImagingThreads sets the count through an atomic.
 */
#include "platform/imaging/image_work.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Below this the ordinary allocator does as well.
constexpr qsizetype kMappedBytes = 4 << 20;
// Below this a thread costs more than it saves.
constexpr qint64 kParallelPixels = 512 * 1024;
constexpr int kMaxThreads = 8;

// 0 means no count is set, and ImagingThreads falls back to the hardware's concurrency.
std::atomic<int> SetThreads{0};

struct TMapping {
    void* Address;
    size_t Bytes;
};

// Cleanup for NewImage's mapped buffers: unmaps the memory and frees the TMapping given as its
// info.
void Unmap(void* info) {
    auto* mapping = static_cast<TMapping*>(info);
    ::munmap(mapping->Address, mapping->Bytes);
    delete mapping;
}

int ThreadsFor(qint64 pixels, int rows) {
    // Work under kParallelPixels stays on one thread; otherwise there are never more threads than
    // rows.
    return pixels < kParallelPixels ? 1 : std::max(1, std::min(ImagingThreads(), rows));
}

// Runs work(0) .. work(count - 1), each on a thread of its own, the first on this one.
void OnThreads(int count, const std::function<void(int)>& work) {
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int i = 1; i < count; ++i)
        threads.emplace_back(work, i);
    work(0);
    for (std::thread& t : threads)
        t.join();
}

}  // namespace

QImage NewImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits; width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const qint64 bytesPerLine = ((qint64(width) * depth + 31) / 32) * 4;
    const qint64 bytes = bytesPerLine * height;
    // Small buffers, lines longer than an int, and sizes whose product overflowed all go to Qt's
    // own allocation.
    if (bytes < kMappedBytes || bytesPerLine > std::numeric_limits<int>::max() ||
        bytes / height != bytesPerLine)
        return QImage(width, height, format);
    void* address =
        ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage(width, height, format);
    ::madvise(address, size_t(bytes), MADV_HUGEPAGE);
    auto* mapping = new TMapping{address, size_t(bytes)};
    QImage image(static_cast<uchar*>(address), width, height, bytesPerLine, format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}

int ImagingThreads() {
    const int set = SetThreads.load();
    if (set > 0)
        return std::min(set, kMaxThreads);
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxThreads);
}

void SetImagingThreads(int threads) {
    SetThreads.store(std::max(threads, 0));
}

void ForRowBands(int height, qint64 pixels, const std::function<void(int, int)>& work) {
    const int bands = ThreadsFor(pixels, height);
    if (bands <= 1) {
        work(0, height);
        return;
    }
    OnThreads(bands, [&](int b) {
        // Band b holds rows height * b / bands up to height * (b + 1) / bands; 10 rows in 3 bands
        // give 0-3, 3-6 and 6-10.
        work(int(qint64(height) * b / bands), int(qint64(height) * (b + 1) / bands));
    });
}
