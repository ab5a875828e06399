// Filling a word-processor template and rendering it with LibreOffice.
//
// bench_docx --benchmark_filter=Fill: table fills (VU), no LibreOffice: one column of 200 rows,
// and a boundary-point table as shipped (seven columns, with the flags A, B and C) of 50, 500
// and 2,000 rows.
// The Render benchmarks run LibreOffice: cold (a fresh profile each time), warm (the profile
// made, a new document each time), with an instance kept ready (KeepWarm), where the pause
// between documents, outside the timing, lets it start as it would between two previews, and a
// run of three documents with and without one instance kept for the run.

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

// The boundary points of a parcel: number, name, X, Y, line kind (runs of three alike, A), its
// position (following the kind, C) and the distance (zero every fifth row, B).
class TPoints : public TDocxValueSource {
  public:
    explicit TPoints(int rows) : Rows_(rows) {}
    TDocxValue Plain(const QString& name, const QString&) override { return {name, {}}; }
    QStringList Column(const QString& name, const QString&) override {
        QStringList values;
        for (int i = 0; i < Rows_; ++i) {
            if (name == u"XH")
                values << QString::number(i + 1);
            else if (name == u"JZDH")
                values << QStringLiteral("J%1").arg(i + 1);
            else if (name == u"XZB" || name == u"YZB")
                values << QString::number(3000000 + i * 1.5, 'f', 3);
            else if (name == u"JZXLB")
                values << (i / 3 % 2 ? QStringLiteral("围墙") : QStringLiteral("道路"));
            else if (name == u"JZXWZ")
                values << QStringLiteral("中");
            else
                values << (i % 5 ? QString::number(i * 0.25, 'f', 2) : QStringLiteral("0"));
        }
        return values;
    }

  private:
    int Rows_;
};

QByteArray PointTemplate() {
    QString header = "<w:tr>";
    QString markers = "<w:tr>";
    const char* const columns[][2] = {{"序号", "XH||VU"},
                                      {"界址点号", "JZDH||VU"},
                                      {"X坐标", "XZB|0.000|VU"},
                                      {"Y坐标", "YZB|0.000|VU"},
                                      {"界址线类别", "JZXLB||VU,A"},
                                      {"界址线位置", "JZXWZ||VU,C"},
                                      {"界址间距", "JZJJ|0.00|VU,B"}};
    for (const auto& c : columns) {
        header += QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>").arg(c[0]);
        markers += QStringLiteral(
                       "<w:tc><w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>%1(%2)</w:t></w:r></w:p>"
                       "</w:tc>")
                       .arg(c[0], c[1]);
    }
    return MakeDocx(
        "<w:p><w:r><w:rPr><w:strike/></w:rPr><w:t>坐标系(ZBX|)</w:t></w:r></w:p><w:tbl><w:tblPr>"
        "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"single\" "
        "w:sz=\"8\"/><w:bottom w:val=\"single\" w:sz=\"8\"/><w:right w:val=\"single\" "
        "w:sz=\"8\"/><w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" "
        "w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid>" +
        QString("<w:gridCol w:w=\"1300\"/>").repeated(7) + "</w:tblGrid>" + header + "</w:tr>" +
        markers + "</w:tr></w:tbl><w:p/>");
}

void BM_FillPointTable(benchmark::State& state) {
    const QByteArray docx = PointTemplate();
    TPoints rows(int(state.range(0)));
    // The sheet's fields in its order: the template names seven of the table's and one more.
    const QList<TDocxField> fields = {
        {"ZDDM", "宗地代码"},    {"ZBX", "坐标系"},       {"TYDH", "投影带号"},
        {"KZDX", "控制点X"},     {"KZDY", "控制点Y"},     {"XH", "序号"},
        {"JZDH", "界址点号"},    {"XZB", "X坐标"},        {"YZB", "Y坐标"},
        {"QJSBZ", "圈结束标志"}, {"JBLX", "界标类型"},    {"JZXLB", "界址线类别"},
        {"JZXWZ", "界址线位置"}, {"JZJJ", "界址间距"},    {"SM", "说明"},
        {"JZDS", "界址点数"},    {"XMAX", "X坐标最大值"}, {"XMIN", "X坐标最小值"}};
    for (auto _ : state) {
        TDocxFillResult r = FillDocxTemplate(docx, fields, rows);
        if (!r.Ok || !r.Changed)
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(r.Document);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillPointTable)
    ->Arg(50)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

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

// A print run of three word-processor sheets as filora-cli makes it: the profile exists, no
// instance runs yet, the documents follow each other without a pause; with one instance kept
// for the run and with LibreOffice started for each document.
void RenderThree(benchmark::State& state, bool kept) {
    if (!TOfficeRenderer::Available())
        return state.SkipWithError("LibreOffice is not installed");
    QTemporaryDir cache;
    TOfficeRenderer::SetCacheFolder(cache.path());
    Render(state, FilledPage(0));  // makes the profile
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<QByteArray> documents;
        for (int i = 0; i < 3; ++i)
            documents << FilledPage(++n);
        state.ResumeTiming();
        TOfficeRenderer::KeepWarm(kept);
        for (const QByteArray& docx : documents)
            Render(state, docx);
        TOfficeRenderer::KeepWarm(false);
    }
}
void BM_RenderThreeKeptForTheRun(benchmark::State& state) {
    RenderThree(state, true);
}
void BM_RenderThreeEachStarted(benchmark::State& state) {
    RenderThree(state, false);
}
BENCHMARK(BM_RenderThreeKeptForTheRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RenderThreeEachStarted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
