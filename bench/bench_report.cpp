// Generating a 50-page report of 1,500 detail rows, and painting one of its pages.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "platform/db/client_data_set.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"

namespace {

// Declaration order matters: members are destroyed in reverse order, so Report goes first, then
// the pipeline, then the data set the pipeline reads.
struct TFixture {
    TClientDataSet Data;
    std::unique_ptr<TDBPipeline> Pipeline;
    TReport Report;

    TFixture() {
        Data.CreateDataSet({{"ParcelNo", {adVarWChar, 40, 0, 0}},
                            {"Owner", {adVarWChar, 40, 0, 0}},
                            {"Area", {adDouble, 8, 15, 0}},
                            {"Day", {adDate, 8, 0, 0}},
                            {"Town", {adVarWChar, 40, 0, 0}}});
        // For row i: the parcel number is padded to six digits (i = 7 gives 320102-000007), the
        // area is 100 + 1.25 i (up to 1,973.75), the day is 1 January plus i days, and the town is
        // i / 150, giving 10 towns of 150 rows.
        for (int i = 0; i < 1500; ++i) {
            Data.Append();
            Data.Field(0)->SetValue(QStringLiteral("320102-%1").arg(i, 6, 10, QChar(u'0')));
            Data.Field(1)->SetValue(QStringLiteral("权利人%1").arg(i));
            Data.Field(2)->SetValue(100.0 + i * 1.25);
            Data.Field(3)->SetValue(QDate(2024, 1, 1).addDays(i));
            Data.Field(4)->SetValue(QStringLiteral("镇%1").arg(i / 150));
            Data.Post();
        }
        Pipeline = std::make_unique<TDBPipeline>("Parcel", &Data);
        // A4 with margins of 10 mm: 30 rows of 8.3 mm a page between header and footer.
        const QByteArray xml = R"(<report paper="A4" pipeline="Parcel">
<band kind="pageheader" height="10"><text width="190" height="8" size="14" bold="true" align="center">宗地清单</text></band>
<band kind="columnheader" height="8">
  <text width="40" height="8" border="all">宗地号</text><text left="40" width="50" height="8" border="all">权利人</text>
  <text left="90" width="40" height="8" border="all">面积</text><text left="130" width="40" height="8" border="all">日期</text>
</band>
<band kind="detail" height="8.3">
  <field name="ParcelNo" width="40" height="8.3" border="all"/>
  <field name="Owner" left="40" width="50" height="8.3" border="all" wrap="true"/>
  <field name="Area" format="#,##0.00" left="90" width="40" height="8.3" align="right" border="all"/>
  <field name="Day" format="yyyy年mm月dd日" left="130" width="40" height="8.3" border="all"/>
</band>
<band kind="pagefooter" height="8"><var kind="pageof" width="190" height="8" align="center"/></band>
</report>)";
        QString error;
        // A template that fails to load stops the program, because every benchmark here depends on
        // it.
        if (Report.LoadTemplate(xml, &error) != TReportLoadResult::Ok)
            qFatal("%s", qPrintable(error));
        Report.AddPipeline(Pipeline.get());
    }
};

// One fixture is built on first use and shared by both benchmarks, so the 1,500 rows are filled
// only once.
TFixture& Fixture() {
    static TFixture f;
    return f;
}

// pages keeps the page count of the last Generate. The rate counter divides pages × iterations by
// the elapsed time.
void BM_Generate1500Rows(benchmark::State& state) {
    TFixture& f = Fixture();
    int pages = 0;
    for (auto _ : state) {
        f.Report.Generate();
        pages = f.Report.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Generate1500Rows)->Unit(benchmark::kMillisecond);

void BM_PaintPage96Dpi(benchmark::State& state) {
    TFixture& f = Fixture();
    // The report is generated once, outside the loop, so only painting is timed.
    f.Report.Generate();
    // 794 × 1123 is A4 at 96 dpi: 210 / 25.4 × 96 ≈ 793.7 and 297 / 25.4 × 96 ≈ 1122.5, rounded
    // up.
    QImage image(794, 1123, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter is made for each iteration, after the fill, and ends at the close of the
        // loop body.
        QPainter painter(&image);
        f.Report.PaintPage(1, painter, QRectF(0, 0, image.width(), image.height()));
    }
}
BENCHMARK(BM_PaintPage96Dpi)->Unit(benchmark::kMillisecond);

}  // namespace
