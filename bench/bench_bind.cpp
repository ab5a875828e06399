// Binding 100 scanned A4 pages (200 dpi, JPEG of quality 50 as the scan-and-bind window stores
// them) into one PDF: our binder, which embeds each JPEG as it is, against Qt's PDF writer,
// which decodes and encodes every picture again. The counters give the PDF's size against the
// sum of the JPEG files, the floor that direct embedding reaches.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/imaging/jpeg_pdf.h"

namespace {

constexpr int kPages = 100;

struct TPages {
    QTemporaryDir Dir;
    QStringList Files;
    qint64 Bytes = 0;
};

// Pages like scanned forms: white paper, lines of dark strokes, a little noise.
const TPages& Pages() {
    static TPages* pages = [] {
        auto* p = new TPages;
        QImage page(1654, 2339, QImage::Format_Grayscale8);
        quint32 noise = 11;
        for (int i = 0; i < kPages; ++i) {
            for (int y = 0; y < page.height(); ++y) {
                uchar* row = page.scanLine(y);
                const bool line = (y / 40) % 2 == 1 && y % 40 < 18 && y > 200 && y < 2200;
                for (int x = 0; x < page.width(); ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    const bool stroke = line && x > 150 && x < 1500 && ((x + i * 7) / 9) % 3 == 0;
                    row[x] = stroke ? uchar(30 + (noise >> 28)) : uchar(245 + (noise >> 29));
                }
            }
            page.setDotsPerMeterX(7874);
            page.setDotsPerMeterY(7874);
            const QString file = p->Dir.filePath(QStringLiteral("page_%1.jpg").arg(i + 1));
            page.save(file, "JPG", 50);
            p->Files << file;
            p->Bytes += QFileInfo(file).size();
        }
        return p;
    }();
    return *pages;
}

void BM_BindEmbeddingTheJpegs(benchmark::State& state) {
    const TPages& pages = Pages();
    const QString out = pages.Dir.filePath(QStringLiteral("bound.pdf"));
    for (auto _ : state) {
        const TJpegPdfResult r = WriteJpegPdf(out, pages.Files, QStringLiteral("宗地资料"));
        if (r.Pages != kPages)
            state.SkipWithError("not every page was bound");
    }
    state.counters["pdf_MB"] = double(QFileInfo(out).size()) / 1e6;
    state.counters["jpeg_MB"] = double(pages.Bytes) / 1e6;
    state.counters["overhead_bytes"] = double(QFileInfo(out).size() - pages.Bytes);
}
BENCHMARK(BM_BindEmbeddingTheJpegs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BindWithQtsPdfWriter(benchmark::State& state) {
    const TPages& pages = Pages();
    const QString out = pages.Dir.filePath(QStringLiteral("painted.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(out);
        writer.setResolution(200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int i = 0; i < kPages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawImage(QPoint(0, 0), QImage(pages.Files[i]));
        }
        painter.end();
    }
    state.counters["pdf_MB"] = double(QFileInfo(out).size()) / 1e6;
    state.counters["jpeg_MB"] = double(pages.Bytes) / 1e6;
}
BENCHMARK(BM_BindWithQtsPdfWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
