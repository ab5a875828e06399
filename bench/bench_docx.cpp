// Filling a word-processor template and rendering it with LibreOffice.
//
// bench_docx --benchmark_filter=Fill: a table fill of 200 rows (VU), no LibreOffice.
// The Render benchmarks run LibreOffice: cold (a fresh profile each time), warm (the profile
// made, a new document each time) and with an idle instance kept ready (KeepWarm), where the
// pause between documents, outside the timing, lets the next instance start as it would
// between two previews.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QThread>

#include "docx_fixture.h"
#include "platform/docx/docx_fill.h"
#include "platform/office/office_renderer.h"

namespace {

class TRows : public TDocxValueSource {
  public:
    explicit TRows(int rows) : Rows_(rows) {}
    TDocxValue Plain(const QString&, const QString&) override { return {"张三", {}}; }
    QStringList Column(const QString&, const QString&) override {
        QStringList values;
        for (int i = 0; i < Rows_; ++i)
            values.append(QString::number(i * 1.25, 'f', 2));
        return values;
    }

  private:
    int Rows_;
};

QByteArray Template(const QString& tag) {
    return MakeDocx(
        "<w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>权利人(QLR|)</w:t></w:r><w:r><w:t> " + tag +
        "</w:t></w:r></w:p><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
        "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol "
        "w:w=\"3000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>面积</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:tcBorders><w:right w:val=\"single\" w:sz=\"8\"/></w:tcBorders>"
        "</w:tcPr><w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>面积(MJ|0.00|VU,AC)</w:t></w:r></w:p>"
        "</w:tc></w:tr></w:tbl>");
}

void BM_FillVu200Rows(benchmark::State& state) {
    QByteArray docx = Template("x");
    TRows rows(200);
    for (auto _ : state) {
        TDocxFillResult r = FillDocxTemplate(docx, {{"QLR", "权利人"}, {"MJ", "面积"}}, rows);
        if (!r.Ok || !r.Changed)
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(r.Document);
    }
}
BENCHMARK(BM_FillVu200Rows)->Unit(benchmark::kMillisecond);

QByteArray FilledPage(int n) {
    TRows rows(20);
    return FillDocxTemplate(Template(QString::number(n)), {{"QLR", "权利人"}, {"MJ", "面积"}}, rows)
        .Document;
}

void Render(benchmark::State& state, const QByteArray& docx) {
    QString pdf, error;
    if (!TOfficeRenderer::RenderPdf(docx, &pdf, &error))
        state.SkipWithError(error.toStdString().c_str());
}

void BM_RenderCold(benchmark::State& state) {
    if (!TOfficeRenderer::Available())
        return state.SkipWithError("LibreOffice is not installed");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache;
        TOfficeRenderer::SetCacheFolder(cache.path());
        QByteArray docx = FilledPage(++n);
        state.ResumeTiming();
        Render(state, docx);
    }
}
BENCHMARK(BM_RenderCold)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RenderWarm(benchmark::State& state) {
    if (!TOfficeRenderer::Available())
        return state.SkipWithError("LibreOffice is not installed");
    QTemporaryDir cache;
    TOfficeRenderer::SetCacheFolder(cache.path());
    Render(state, FilledPage(0));  // makes the profile
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray docx = FilledPage(++n);
        state.ResumeTiming();
        Render(state, docx);
    }
}
BENCHMARK(BM_RenderWarm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RenderKeptWarm(benchmark::State& state) {
    if (!TOfficeRenderer::Available())
        return state.SkipWithError("LibreOffice is not installed");
    QTemporaryDir cache;
    TOfficeRenderer::SetCacheFolder(cache.path());
    TOfficeRenderer::KeepWarm(true);
    Render(state, FilledPage(0));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray docx = FilledPage(++n);
        QThread::sleep(10);
        state.ResumeTiming();
        Render(state, docx);
    }
    TOfficeRenderer::KeepWarm(false);
}
BENCHMARK(BM_RenderKeptWarm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
