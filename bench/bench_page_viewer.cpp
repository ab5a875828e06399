// From a page file to the page painted in the documents window's preview: a 3000 × 4000 scan
// as JPEG (the common case, shown fitted), switching between two of them so that nothing of
// the page before helps; and painting a scrolled view at 300 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "impdoc/views/image_view.h"
#include "impdoc/views/page_viewer.h"

namespace {

// A scan-like page: text lines and rules on paper, so that it compresses as scans do.
QString WriteScan(const QTemporaryDir& dir, const QString& name, int seed) {
    QImage page(3000, 4000, QImage::Format_RGB32);
    page.fill(QColor(250, 248, 240));
    QPainter painter(&page);
    QFont font = painter.font();
    font.setPixelSize(40);
    painter.setFont(font);
    for (int line = 0; line < 80; ++line) {
        painter.setPen(QColor(20 + (line * seed) % 60, 20, 40));
        painter.drawText(150, 200 + line * 45,
                         QStringLiteral("第%1行 土地出让合同 编号 %2 面积 %3 平方米")
                             .arg(line + 1)
                             .arg(seed * 1000 + line)
                             .arg(line * 37.5));
    }
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(100, 100, 2800, 3800);
    painter.end();
    const QString path = dir.filePath(name);
    page.save(path, "JPG", 85);
    return path;
}

void BM_ShowLargeJpegPainted(benchmark::State& state) {
    QTemporaryDir dir;
    const QString scans[] = {WriteScan(dir, "a.jpg", 1), WriteScan(dir, "b.jpg", 2)};
    TPageViewer viewer;
    viewer.resize(1000, 750);
    viewer.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        const bool shown = viewer.Show(scans[n++ % 2], QStringLiteral("page.jpg"));
        viewer.ImpImage()->viewport()->repaint();
        if (!shown)
            state.SkipWithError("the scan was not shown");
    }
}
BENCHMARK(BM_ShowLargeJpegPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollAt300Percent(benchmark::State& state) {
    QTemporaryDir dir;
    const QString scan = WriteScan(dir, "a.jpg", 1);
    TPageViewer viewer;
    viewer.resize(1000, 750);
    viewer.show();
    QApplication::processEvents();
    viewer.Show(scan, QStringLiteral("a.jpg"));
    viewer.SetPercent(QStringLiteral("300"));
    QScrollBar* bar = viewer.ImpImage()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 200) % bar->maximum());
        viewer.ImpImage()->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAt300Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
