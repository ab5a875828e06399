// Print sheets on their way out: a report sheet printed through a real CUPS spooler, automatic
// printing asking about each sheet, and a word-processor sheet filled from the case and
// rendered by LibreOffice.
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QStandardPaths>
#include <QToolBar>

#include "cups_server.h"
#include "docx_fixture.h"
#include "platform/office/office_renderer.h"
#include "print/word_prn_sheet.h"
#include "prn_fixture.h"

namespace {

const char* kParcelPages = R"(<report paper="a4" nodata="blank">
  <band kind="detail" height="250">
    <text left="10" top="10" width="40" height="8">宗地名称</text>
    <field left="50" top="10" width="80" height="8" pipeline="toSheetZDJBXX" name="ZDMC"/>
  </band>
  <band kind="pagefooter" height="8">
    <var kind="pageof" left="80" top="0" width="60" height="6"/>
  </band>
</report>)";

class PrnPrintTest : public PrnFixture {
  protected:
    // One scheduler for the suite: the printing library keeps to the first server it met.
    static void SetUpTestSuite() {
        PrnFixture::SetUpTestSuite();
        CupsFolder = new TTempFolder;
        CupsServer = new TCupsServer(*CupsFolder);
    }
    static void TearDownTestSuite() {
        delete CupsServer;
        delete CupsFolder;
        PrnFixture::TearDownTestSuite();
    }
    static TCupsServer& Cups() { return *CupsServer; }
    static inline TTempFolder* CupsFolder = nullptr;
    static inline TCupsServer* CupsServer = nullptr;
    void AddReport(int id, int order) {
        PrnFixture::AddReport(id, QStringLiteral("表%1").arg(id), kParcelPages, order,
                              TCupsServer::kPrinter);
    }
};

TEST_F(PrnPrintTest, AReportSheetPrintsThroughTheSpoolerAsPreviewed) {
    TCupsServer& cups = Cups();
    if (!cups.Problem().isEmpty())
        GTEST_SKIP() << cups.Problem().toStdString();
    AddReport(9201, 1);
    auto form = Open(kActPrint);
    ASSERT_EQ(Result, 0);
    form->Action("PrintBtn")->trigger();
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join(' ').toStdString();
    const QStringList printed = cups.Printed(1, 30, "9201");
    ASSERT_EQ(printed.size(), 1);
    // The spooler's PDF printer draws the glyphs as shapes: the pages are what can be checked.
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(printed[0]), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 3);
    // A page that the filters could not make comes out white.
    const QImage page = pdf.render(0, QSize(210, 297));
    EXPECT_FALSE(page.isNull());
    bool inked = false;
    for (int y = 0; y < page.height() && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = qGray(page.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
    pdf.close();
    QFile::remove(printed[0]);
}

TEST_F(PrnPrintTest, AutoPrintAsksAboutEverySheetAndPrintsThoseAgreed) {
    TCupsServer& cups = Cups();
    if (!cups.Problem().isEmpty())
        GTEST_SKIP() << cups.Problem().toStdString();
    AddReport(9201, 1);
    AddReport(9202, 2);
    Prompts->Answers = QStringList{"no", "yes"};
    auto form = Open(kActAutoPrint);
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Prompts->Texts(), (QStringList{"报表\"表9201\"没有设置为自动打印，是否打印?",
                                             "报表\"表9202\"没有设置为自动打印，是否打印?"}));
    EXPECT_FALSE(form->Controller().Sheet(0)->Active());
    EXPECT_TRUE(form->Controller().Sheet(1)->Active());
    const QStringList printed = cups.Printed(1, 30, "9202");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(cups.Printed(1, 0, "9201").isEmpty());
    for (const QString& f : printed)
        QFile::remove(f);
}

TEST_F(PrnPrintTest, AWordSheetIsFilledFromTheCaseAndRendered) {
    Rec->ExecuteNative(
        "insert into toSheetJZD (RecID, DetailNum1, ZBX) values "
        "(1, 1, '1980西安坐标系'), (1, 2, '2000国家大地坐标系')");
    Rec->ExecuteNative(
        "insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, JZDH) "
        "values (1, 1, 1, 'A1'), (1, 2, 2, 'J1'), (1, 3, 2, 'J2'), (1, 4, 2, 'J3')");
    const QString strike = QStringLiteral("<w:r><w:rPr><w:strike/></w:rPr><w:t>%1</w:t></w:r>");
    const QString body =
        QStringLiteral("<w:p>") + strike.arg("坐标系(ZBX|)") +
        QStringLiteral(
            "</w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
            "<w:p>") +
        strike.arg("界址点号(JZDH||VU,)") + QStringLiteral("</w:p></w:tc></w:tr></w:tbl><w:p/>");
    AddSheet(9203, QStringLiteral("表9203"), 5, MakeDocx(body), 1, QString(), "1013", QVariant());
    auto form = Open(kActPrint);
    ASSERT_EQ(Result, 0);
    auto* sheet = dynamic_cast<TWordPrnSheet*>(form->Controller().Current());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(form->PreviewBar()->isHidden());
    if (!TOfficeRenderer::Available()) {
        EXPECT_EQ(Prompts->Texts(), QStringList{"您尚未安装Word或Wps软件！"});
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    // The last parcel and its points; the marker's own text is gone.
    const QString text = CompactPdfText(sheet->PdfFile());
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text.contains("2000国家大地坐标系")) << text.toStdString();
    EXPECT_TRUE(text.contains("J1J2J3")) << text.toStdString();
    EXPECT_FALSE(text.contains("A1"));
    EXPECT_FALSE(text.contains("ZBX"));
}

}  // namespace
