// A parcel of 10,000 boundary points: its area, and drawing it in the map control as the
// preview does (fitting, mapping every point, the polygon and each point's name), at the size
// of the preview window's map.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "gis/gis_control.h"

namespace {

constexpr int kPoints = 10000;

TqxRings Parcel(bool named) {
    TqxRings rings;
    rings.Points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        // A jagged outline, as surveyed boundaries are, around 3,000,000 m² of coordinates
        // in the ranges of the checked systems.
        const double r = 1000 + 80 * std::sin(37 * a) + 15 * ((i * 7919) % 13);
        rings.Points.append({600000 + r * std::cos(a), 2600000 + r * std::sin(a), 0,
                             named ? QStringLiteral("J%1").arg(i + 1) : QString()});
    }
    rings.RingStarts = {0};
    return rings;
}

void BM_ParcelArea(benchmark::State& state) {
    const TqxRings rings = Parcel(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(RingsArea(rings));
}
BENCHMARK(BM_ParcelArea)->Unit(benchmark::kMicrosecond);

// From the points to the painted map: a new element, fitted, drawn into the paint box's
// pixmap, with (1) or without (0) the points' names.
void BM_PreviewPaint(benchmark::State& state) {
    const TqxRings rings = Parcel(state.range(0) != 0);
    TQXGISControl map;
    map.resize(400, 500);
    map.PaintBox()->resize(390, 470);
    QImage screen(map.PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        map.ClearLayers();
        auto line = std::make_unique<TqxPLine>();
        line->Rings = rings;
        map.AddPreviewLayer()->Add(std::move(line));
        map.FullExtent();
        QPainter p(&screen);
        map.PaintBoxContent(p);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PreviewPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A repaint with nothing changed (a window uncovered, the rubber band moving): the cached
// drawing is copied.
void BM_RepaintCached(benchmark::State& state) {
    TQXGISControl map;
    map.PaintBox()->resize(390, 470);
    auto line = std::make_unique<TqxPLine>();
    line->Rings = Parcel(true);
    map.AddPreviewLayer()->Add(std::move(line));
    map.FullExtent();
    QImage screen(map.PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&screen);
        map.PaintBoxContent(p);
    }
}
BENCHMARK(BM_RepaintCached)->Unit(benchmark::kMicrosecond);

}  // namespace
