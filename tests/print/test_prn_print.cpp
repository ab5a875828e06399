// Print sheets on their way out: a report sheet printed through a real CUPS spooler, automatic
// printing asking about each sheet, and a word-processor sheet filled from the case and
// rendered by LibreOffice.
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "cups_server.h"
#include "docx_fixture.h"
#include "platform/office/office_renderer.h"
#include "print/prn_sel_ver_form.h"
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
        // The base suite is set up first. The scheduler is built over the temporary folder, so the
        // folder has to exist before it.
        PrnFixture::SetUpTestSuite();
        CupsFolder = new TTempFolder;
        CupsServer = new TCupsServer(*CupsFolder);
    }
    static void TearDownTestSuite() {
        // Teardown runs in reverse order: the server goes before the folder it was built in, and
        // the base suite goes last.
        delete CupsServer;
        delete CupsFolder;
        PrnFixture::TearDownTestSuite();
    }
    static TCupsServer& Cups() { return *CupsServer; }
    static inline TTempFolder* CupsFolder = nullptr;
    static inline TCupsServer* CupsServer = nullptr;
    // Each report is named 表<id>, is drawn from kParcelPages and is sent to the test scheduler's
    // printer.
    void AddReport(int id, int order) {
        PrnFixture::AddReport(id, QStringLiteral("表%1").arg(id), kParcelPages, order,
                              TCupsServer::kPrinter);
    }
    // A boundary-point sheet of the test's own: the markers in a paragraph, then a table of
    // the points' names.
    void AddPointSheet(int id, const QStringList& markers) {
        // Every marker goes into a run of its own with strike-through. A struck run is what the
        // sheet fills, and the filled value shows without the line.
        const QString strike = QStringLiteral("<w:r><w:rPr><w:strike/></w:rPr><w:t>%1</w:t></w:r>");
        QString body = QStringLiteral("<w:p>");
        for (const QString& m : markers)
            body += strike.arg(m);
        // After the marker paragraph comes a one-column, one-row table whose cell holds the
        // point-number marker, then an empty closing paragraph.
        body += QStringLiteral(
                    "</w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
                    "<w:p>") +
                strike.arg("界址点号(JZDH||VU,)") +
                QStringLiteral("</w:p></w:tc></w:tr></w:tbl><w:p/>");
        AddSheet(id, QStringLiteral("表%1").arg(id), 5, MakeDocx(body), 1, QString(), "1013",
                 QVariant());
    }
    // The print window on the case, showing its word-processor sheet.
    TWordPrnSheet* OpenWordSheet(std::unique_ptr<TPrnSheetForm>& form) {
        // EXPECT is used here and not ASSERT, because this helper returns a value. The cast yields
        // nullptr when the current sheet is not a word-processor sheet, and every caller checks
        // that with ASSERT_NE.
        form = Open(kActPrint);
        EXPECT_EQ(Result, 0);
        return dynamic_cast<TWordPrnSheet*>(form->Controller().Current());
    }
};

// The fixture's case has three parcels and kParcelPages gives each one a 250-high detail band, so
// the three pages checked below are one per parcel.
TEST_F(PrnPrintTest, AReportSheetPrintsThroughTheSpoolerAsPreviewed) {
    TCupsServer& cups = Cups();
    // When the scheduler could not be started, its problem text is reported as the reason for the
    // skip.
    if (!cups.Problem().isEmpty())
        GTEST_SKIP() << cups.Problem().toStdString();
    AddReport(9201, 1);
    auto form = Open(kActPrint);
    ASSERT_EQ(Result, 0);
    form->Action("PrintBtn")->trigger();
    // A print that succeeds raises no prompt. Any prompt texts that do appear are joined into the
    // failure message.
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join(' ').toStdString();
    // Exactly one output file is expected for report 9201.
    const QStringList printed = cups.Printed(1, 30, "9201");
    ASSERT_EQ(printed.size(), 1);
    // The spooler's PDF printer draws the glyphs as shapes: the pages are what can be checked.
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(printed[0]), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 3);
    // A page that the filters could not make comes out white.
    const QImage page = pdf.render(0, QSize(210, 297));
    EXPECT_FALSE(page.isNull());
    // The scan stops at the first pixel darker than mid-grey. One such pixel is enough to show
    // that the page was drawn.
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
    // Answers are consumed in prompt order: "no" goes to the first report, 9201, and "yes" to the
    // second, 9202.
    Prompts->Answers = QStringList{"no", "yes"};
    auto form = Open(kActAutoPrint);
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Prompts->Texts(), (QStringList{"报表\"表9201\"没有设置为自动打印，是否打印?",
                                             "报表\"表9202\"没有设置为自动打印，是否打印?"}));
    // The declined sheet stays inactive and the agreed one is active.
    EXPECT_FALSE(form->Controller().Sheet(0)->Active());
    EXPECT_TRUE(form->Controller().Sheet(1)->Active());
    const QStringList printed = cups.Printed(1, 30, "9202");
    ASSERT_EQ(printed.size(), 1);
    // Report 9201 was declined, so it must have produced no output.
    EXPECT_TRUE(cups.Printed(1, 0, "9201").isEmpty());
    for (const QString& f : printed)
        QFile::remove(f);
}

TEST_F(PrnPrintTest, AWordSheetIsFilledFromTheCaseAndRendered) {
    // The case has two parcels, DetailNum1 1 and 2, each with its own coordinate system.
    Rec->ExecuteNative(
        "insert into toSheetJZD (RecID, DetailNum1, ZBX) values "
        "(1, 1, '1980西安坐标系'), (1, 2, '2000国家大地坐标系')");
    // SeniorDetailNum ties each point to its parcel: A1 belongs to parcel 1, and J1 to J3 belong
    // to parcel 2.
    Rec->ExecuteNative(
        "insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, JZDH) "
        "values (1, 1, 1, 'A1'), (1, 2, 2, 'J1'), (1, 3, 2, 'J2'), (1, 4, 2, 'J3')");
    AddPointSheet(9203, {"坐标系(ZBX|)"});
    std::unique_ptr<TPrnSheetForm> form;
    TWordPrnSheet* sheet = OpenWordSheet(form);
    ASSERT_NE(sheet, nullptr);
    // A word-processor sheet hides the report preview bar.
    EXPECT_TRUE(form->PreviewBar()->isHidden());
    if (!TOfficeRenderer::Available()) {
        // The missing-renderer prompt is checked before the skip, so this branch still tests
        // something when LibreOffice is absent.
        EXPECT_EQ(Prompts->Texts(), QStringList{"您尚未安装Word或Wps软件！"});
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    // The last parcel and its points; the marker's own text is gone.
    const QString text = CompactPdfText(sheet->PdfFile());
    // A null text means the text extractor is missing, not that the PDF is empty.
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text.contains("2000国家大地坐标系")) << text.toStdString();
    EXPECT_TRUE(text.contains("J1J2J3")) << text.toStdString();
    // A1 belongs to the first parcel, so it must not appear. ZBX must be gone because the marker
    // was replaced by its value.
    EXPECT_FALSE(text.contains("A1"));
    EXPECT_FALSE(text.contains("ZBX"));
}

// Chosen in the version dialog, both parcels print, each on a page of its own with its own
// coordinate system and its own points in the order of their numbers.
TEST_F(PrnPrintTest, AWordSheetPrintsEveryParcelTickedWithItsOwnPoints) {
    if (!TOfficeRenderer::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    Rec->ExecuteNative(
        "insert into toSheetJZD (RecID, DetailNum1, ZBX, TYDH) values "
        "(1, 1, '1980西安坐标系', 38), (1, 2, '2000国家大地坐标系', 39)");
    // Stored out of their order.
    Rec->ExecuteNative(
        "insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, XH, JZDH) values "
        "(1, 1, 1, 2, 'A2'), (1, 2, 2, 3, 'J3'), (1, 3, 1, 1, 'A1'), (1, 4, 2, 1, 'J1'), "
        "(1, 5, 2, 2, 'J2')");
    // The two markers sit side by side in one paragraph, so a page reads as the coordinate system
    // followed directly by the zone number, e.g. 1980西安坐标系38.
    AddPointSheet(9203, {"坐标系(ZBX|)", "投影带号(TYDH|)"});
    std::unique_ptr<TPrnSheetForm> form;
    TWordPrnSheet* sheet = OpenWordSheet(form);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    QStringList parcels;
    // The runner in place before is kept so it can be restored after the dialog has run.
    const TVersionDialogRunner previous = SetVersionDialogRunner([&](TPrnSelVerForm& dialog) {
        // The zero-delay timer fires only once exec() has started its event loop. By then the tree
        // is filled, so its parcels can be read before All and OK are clicked.
        QTimer::singleShot(0, &dialog, [&] {
            for (int r = 0; r < dialog.Tree()->topLevelItemCount(); ++r) {
                QTreeWidgetItem* root = dialog.Tree()->topLevelItem(r);
                if (root->text(0) != QStringLiteral("界址点成果表"))
                    continue;
                for (int i = 0; i < root->childCount(); ++i)
                    parcels << root->child(i)->text(0);
            }
            dialog.AllButton()->click();
            dialog.OkButton()->click();
        });
        // exec() blocks here, and the queued lambda runs inside its loop. The runner reports
        // whether OK closed the dialog.
        return dialog.exec() == QDialog::Accepted;
    });
    form->Action("SheetSetupBtn")->trigger();
    SetVersionDialogRunner(previous);
    EXPECT_EQ(parcels, (QStringList{"和平里一号", "和平里二号"}));
    const QString text = CompactPdfText(sheet->PdfFile());
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The text extractor separates pages with form feeds. SkipEmptyParts drops the empty piece
    // after the last one.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains("1980西安坐标系38")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("A1A2")) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains("J1"));
    EXPECT_TRUE(pages[1].contains("2000国家大地坐标系39")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("J1J2J3")) << pages[1].toStdString();
    EXPECT_FALSE(pages[1].contains("A1"));
}

// A marker struck through by its character style (one based on a struck style) is filled; its
// value shows without the line.
TEST_F(PrnPrintTest, AMarkerStruckThroughByItsCharacterStyleIsFilled) {
    if (!TOfficeRenderer::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    Rec->ExecuteNative(
        "insert into toSheetJZD (RecID, DetailNum1, ZBX) values (1, 1, '独立坐标系')");
    // The Marker style carries no strike of its own. The strike reaches it only through basedOn
    // from Struck, which adds bold on top.
    const QString styles =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:styles %1>"
            "<w:style w:type=\"character\" w:styleId=\"Struck\"><w:rPr><w:strike/></w:rPr>"
            "</w:style><w:style w:type=\"character\" w:styleId=\"Marker\"><w:basedOn "
            "w:val=\"Struck\"/><w:rPr><w:b/></w:rPr></w:style></w:styles>")
            .arg(QString::fromLatin1(WordNs()));
    // The styles part is added to the package next to the body, which runs the label and then the
    // Marker-styled marker.
    const QByteArray docx = MakeDocx(
        "<w:p><w:r><w:t>坐标系：</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Marker\"/></w:rPr>"
        "<w:t>坐标系(ZBX|)</w:t></w:r></w:p>",
        QString(), {{"word/styles.xml", styles.toUtf8()}});
    AddSheet(9204, QStringLiteral("表9204"), 5, docx, 1, QString(), "1013", QVariant());
    std::unique_ptr<TPrnSheetForm> form;
    TWordPrnSheet* sheet = OpenWordSheet(form);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    const QString text = CompactPdfText(sheet->PdfFile());
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The label run and the filled value join into one string.
    EXPECT_TRUE(text.contains("坐标系：独立坐标系")) << text.toStdString();
    EXPECT_FALSE(text.contains("ZBX"));
}

}  // namespace
