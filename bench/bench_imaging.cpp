// The operations of the image menu on a scan of 3000 x 4000 pixels in 24-bit colour, and
// reading and writing it as JPEG; each should take well under 300 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>

#include "platform/imaging/image_ops.h"
#include "platform/imaging/page_image.h"
#include "platform/imaging/pixel_formats.h"

namespace {

// A page-like picture: a light, uneven background with dark strokes and a coloured block, so
// that the encoders and the palette search see varied colours.
const QImage& Scan() {
    // The picture is generated once on first use and shared by every benchmark, so its creation is
    // never timed.
    static const QImage image = [] {
        QImage im(3000, 4000, QImage::Format_RGB32);
        quint32 noise = 7;
        for (int y = 0; y < im.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(im.scanLine(y));
            for (int x = 0; x < im.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                // The top four bits of the generator give a noise value n from 0 to 15.
                const int n = int(noise >> 28);
                // The background rises along a diagonal ramp that repeats every 23 pixels, with
                // the noise added on top.
                int v = 225 + (x + y) % 23 + n;
                // Pixels where x/7 + y/11 is a multiple of 13 become dark, 40 to 55, forming
                // slanted strokes; x = 0, y = 0 is one of them.
                if ((x / 7 + y / 11) % 13 == 0)
                    v = 40 + n;
                // The coloured block covers x from 2001 to 2599 and y from 3001 to 3599, in the
                // lower right of the page.
                const bool stamp = x > 2000 && x < 2600 && y > 3000 && y < 3600;
                // Inside the block red dominates, and green climbs from 40 to 89 every 50 pixels
                // across; elsewhere blue is the largest channel, 5 above red.
                row[x] = stamp ? qRgb(200 + n, 40 + (x % 50), 50 + n) : qRgb(v - 5, v - 3, v);
            }
        }
        return im;
    }();
    return image;
}

// Each pass applies the operation to the shared scan and touches the result's pixels, so the call
// and the returned image's creation are both measured.
void Run(benchmark::State& state, const std::function<QImage(const QImage&)>& op) {
    const QImage& in = Scan();
    for (auto _ : state) {
        QImage out = op(in);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// Defines and registers BM_name, whose body is the given expression over image, measured in real
// time for at least one second.
#define IMAGE_BENCH(name, expr)                               \
    void BM_##name(benchmark::State& state) {                 \
        Run(state, [](const QImage& image) { return expr; }); \
    }                                                         \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)

IMAGE_BENCH(Rotate90, Rotate90(image));
IMAGE_BENCH(Rotate180, Rotate180(image));
IMAGE_BENCH(Rotate270, Rotate270(image));
IMAGE_BENCH(RotateBy45, RotateBy(image, 45.0));
IMAGE_BENCH(RotateBy3, RotateBy(image, 3.0));
IMAGE_BENCH(FlipHorizontal, FlipHorizontal(image));
IMAGE_BENCH(FlipVertical, FlipVertical(image));
IMAGE_BENCH(Negative, Negative(image));
IMAGE_BENCH(Crop, Crop(image, {100, 100, 100, 100}).Image);
IMAGE_BENCH(Sharpen, Sharpen(image));
IMAGE_BENCH(Smooth, Smooth(image));
IMAGE_BENCH(DetectEdges, DetectEdges(image));
IMAGE_BENCH(Emboss, Emboss(image));
IMAGE_BENCH(BrightnessUp, ChangeBrightness(image, kBrightnessStep));
IMAGE_BENCH(BrightnessDown, ChangeBrightness(image, -kBrightnessStep));
IMAGE_BENCH(ContrastUp, ChangeContrast(image, kContrastStep));
IMAGE_BENCH(ContrastDown, ChangeContrast(image, -kContrastStep));
IMAGE_BENCH(Gamma, CorrectGamma(image, 2.2));
IMAGE_BENCH(Grey, Grey(image));
IMAGE_BENCH(ResizeDown, Resize(image, 1500, 2000));
IMAGE_BENCH(ResizeUp, Resize(image, 4000, 5000));

// Format change: arguments are the format's index, quantize and dither.
void BM_ConvertPixelFormat(benchmark::State& state) {
    // The first argument is cast straight to TPixelFormat, so the indices follow that type's
    // order; the other two become the options in the order quantize, dither.
    const auto format = TPixelFormat(state.range(0));
    const TFormatOptions options{state.range(1) != 0, state.range(2) != 0};
    Run(state, [&](const QImage& image) { return ConvertPixelFormat(image, format, options); });
}
BENCHMARK(BM_ConvertPixelFormat)
    ->ArgNames({"format", "quantize", "dither"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({3, 1, 1})
    ->Args({4, 0, 0})
    ->Args({4, 1, 0})
    ->Args({4, 1, 1})
    ->Args({5, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// One temporary folder for the whole process, created on first use, so the files written by the
// JPEG benchmarks share it and it is removed when the process exits.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_SaveJpeg(benchmark::State& state) {
    // Every pass writes the same path again.
    const QString path = Folder().filePath("scan.jpg");
    for (auto _ : state) {
        if (!SavePageImage(Scan(), path))
            state.SkipWithError("the JPEG was not written");
    }
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_LoadJpeg(benchmark::State& state) {
    // Loading uses a file of its own, written once before the timed loop; each pass checks the
    // decoded size, so a failed read is reported rather than timed as a fast one.
    const QString path = Folder().filePath("load.jpg");
    if (!SavePageImage(Scan(), path)) {
        state.SkipWithError("the JPEG was not written");
        return;
    }
    for (auto _ : state) {
        const QImage image = LoadPageImage(path);
        if (image.size() != Scan().size())
            state.SkipWithError("the JPEG was not read");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // When no Qt platform is chosen, offscreen is used, so the benchmarks run without a display; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The painter of the free rotation and Qt's image plugins want an application.
    QGuiApplication app(argc, argv);
    // The application is created first so it sees the full argument list; after that the benchmark
    // library takes its own flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
