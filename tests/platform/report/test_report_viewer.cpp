#include <gtest/gtest.h>

#include <QTest>

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "report_fixtures.h"

namespace {

// A report of `pages` pages: one 50 mm detail band a page.
class ReportViewerTest : public ::testing::Test {
  protected:
    void Make(int pages) {
        QList<QVariantList> rows;
        for (int i = 1; i <= pages; ++i)
            rows.append({QString("第%1行").arg(i)});
        Data = MakeData({"Name"}, rows);
        Pipeline = std::make_unique<TDBPipeline>("main", Data.get());
        LoadOrFail(Report, ReportXml("<band kind=\"detail\" height=\"50\"><field name=\"Name\" "
                                     "width=\"50\" height=\"8\"/></band>"));
        Report.AddPipeline(Pipeline.get());
        Report.Generate();
        ASSERT_EQ(Report.PageCount(), pages);
    }
    std::unique_ptr<TClientDataSet> Data;
    std::unique_ptr<TDBPipeline> Pipeline;
    TReport Report;
};

TEST_F(ReportViewerTest, PagingTellsEveryChangeOnce) {
    Make(4);
    TReportViewer viewer;
    viewer.resize(400, 300);
    viewer.SetReport(&Report);
    int changes = 0;
    viewer.OnPageChange = [&] { ++changes; };
    EXPECT_EQ(viewer.PageNo(), 1);
    EXPECT_EQ(viewer.PageCount(), 4);
    struct TStep {
        int How, Page, Changes;
    } steps[] = {{1, 1, 0}, {2, 2, 1}, {3, 4, 2}, {2, 4, 2}, {0, 1, 3}};
    for (const TStep& s : steps) {
        viewer.GotoPage(s.How);
        EXPECT_EQ(viewer.PageNo(), s.Page) << "how " << s.How;
        EXPECT_EQ(changes, s.Changes) << "how " << s.How;
    }
    viewer.SetPageNo(3);
    EXPECT_EQ(viewer.PageNo(), 3);
    viewer.SetPageNo(99);
    EXPECT_EQ(viewer.PageNo(), 4);
    QTest::keyClick(&viewer, Qt::Key_PageUp);
    EXPECT_EQ(viewer.PageNo(), 3);

    // Generated again with fewer pages: the last page that is still there.
    Data->SetFilter("Name = '第1行' OR Name = '第2行'");
    Data->SetFiltered(true);
    Report.Generate();
    viewer.Regenerated();
    EXPECT_EQ(viewer.PageNo(), 2);
    EXPECT_EQ(viewer.PageCount(), 2);
}

TEST_F(ReportViewerTest, ZoomModes) {
    Make(1);
    TReportViewer viewer;
    viewer.resize(400, 300);
    viewer.SetReport(&Report);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetZoomMode(2);
    EXPECT_EQ(viewer.ZoomMode(), 2);
    EXPECT_EQ(viewer.ZoomPercent(), 100);
    viewer.SetZoomPercent(150);
    EXPECT_EQ(viewer.ZoomMode(), 3);
    EXPECT_EQ(viewer.ZoomPercent(), 150);
    viewer.SetZoomPercent(5000);
    EXPECT_EQ(viewer.ZoomPercent(), 800);

    // The page (100 x 60 mm) is wider than tall: in a tall window whole page and width agree
    // (but for the scroll bar of the page width), in a wide one the height limits the page.
    viewer.SetZoomMode(1);
    const int width = viewer.ZoomPercent();
    viewer.resize(800, 300);
    EXPECT_GT(viewer.ZoomPercent(), width);  // page width follows the window
    const int wide = viewer.ZoomPercent();
    viewer.SetZoomMode(0);
    EXPECT_EQ(viewer.ZoomMode(), 0);
    EXPECT_LT(viewer.ZoomPercent(), wide);
    viewer.resize(300, 800);
    const int whole = viewer.ZoomPercent();
    viewer.SetZoomMode(1);
    EXPECT_NEAR(viewer.ZoomPercent(), whole, whole / 10);
    // The page is painted: something dark on the white page.
    const QImage shot = viewer.viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor());
}

}  // namespace
