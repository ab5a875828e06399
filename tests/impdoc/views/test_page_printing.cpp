/*
 * Tests PrintImagePages, which sends each picture to the printer as a job of its own after
 * checking the list for missing and unsupported files. The fixture replaces the printer dialog for
 * each test with one that counts its calls, writes PDF into a temp folder and accepts or cancels.
 * It restores the previous dialog afterwards. Each printed PDF is loaded again with QPdfDocument
 * to count pages or sample pixels. Prompts are recorded by TScopedPrompts, and the progress window
 * is checked to be gone after each run. A last test prints through a CUPS scheduler of its own and
 * is skipped when that cannot start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QScreen>

#include "cups_server.h"
#include "impdoc/views/page_printing.h"
#include "impdoc/views/progress_form.h"
#include "platform/ui/prompts.h"
#include "test_support.h"

namespace {

QImage Filled(int width, int height, Qt::GlobalColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Rendering rounds colours a little; a blank spot is white or transparent.
bool Near(const QColor& c, Qt::GlobalColor expected) {
    const QColor e(expected);
    // Each channel may be off by up to 7 and the pixel must be nearly opaque, which absorbs the
    // rounding of PDF rendering at page edges.
    return c.alpha() > 250 && std::abs(c.red() - e.red()) < 8 &&
           std::abs(c.green() - e.green()) < 8 && std::abs(c.blue() - e.blue()) < 8;
}
bool Blank(const QColor& c) {
    return c.alpha() < 5 || Near(c, Qt::white);
}

class PagePrintingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(Temp.Path("pages"));
        QDir().mkpath(Temp.Path("out"));
        Previous = SetPrinterDialog([this](QPrinter& printer) {
            ++Dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Output);
            // Zero margins and 300 dpi let pixel checks on the rendered page count from the page
            // corner, with a known number of dots for each screen pixel.
            printer.setResolution(300);
            printer.setPageMargins(QMarginsF(0, 0, 0, 0));
            return AcceptDialog;
        });
    }
    void TearDown() override { SetPrinterDialog(std::move(Previous)); }

    // The second part is the display name, which is what appears in prompt texts.
    TPrintPage Page(const QString& name) { return {Temp.Path("pages/" + name), name}; }
    void Picture(const QString& name, const QImage& image) {
        ASSERT_TRUE(image.save(Temp.Path("pages/" + name)));
    }
    // QDir sorts by name by default, so "pages-2.pdf" comes before "pages.pdf" because '-' sorts
    // before '.'.
    QStringList Printed() const { return QDir(Temp.Path("out")).entryList(QDir::Files); }
    // The first page of a printed file, one pixel a point.
    QImage Render(const QString& name) const {
        QPdfDocument pdf;
        if (pdf.load(Temp.Path("out/" + name)) != QPdfDocument::Error::None)
            return QImage();
        // Rendering at the page's size in points gives one pixel a point, 72 an inch, which is
        // what the coordinates in the tests assume.
        return pdf.render(0, pdf.pagePointSize(0).toSize());
    }
    // On a load failure pageCount is 0, so a broken file fails the check that follows.
    int PageCount(const QString& name) const {
        QPdfDocument pdf;
        pdf.load(Temp.Path("out/" + name));
        return pdf.pageCount();
    }

    TTempFolder Temp;
    TScopedPrompts Prompts;
    // Temp is declared above, so it is constructed before this initializer uses it.
    QString Output = Temp.Path("out/pages.pdf");
    bool AcceptDialog = true;
    int Dialogs = 0;
    TPrinterDialog Previous;
};

TEST_F(PagePrintingTest, EachPictureIsAPrintJobOfItsOwn) {
    Picture("a.bmp", Filled(200, 100, Qt::red));
    Picture("b.tif", Filled(30, 30, Qt::blue));
    Picture("c.jpg", Filled(30, 30, Qt::green));
    EXPECT_EQ(PrintImagePages({Page("a.bmp"), Page("b.tif"), Page("c.jpg")}),
              TPrintOutcome::Printed);
    // One dialog serves all three jobs: the first writes Output itself and the later ones get
    // numbered names beside it.
    EXPECT_EQ(Printed(), QStringList({"pages-2.pdf", "pages-3.pdf", "pages.pdf"}));
    for (const QString& file : Printed())
        EXPECT_EQ(PageCount(file), 1) << file.toStdString();
    EXPECT_EQ(Dialogs, 1);
    EXPECT_TRUE(Prompts->Records.isEmpty());
    EXPECT_EQ(TProgressForm::Current(), nullptr);
}

TEST_F(PagePrintingTest, APictureTakesWholePrinterDotsForEachScreenPixel) {
    // 300 dpi over the screen's 96: 3 dots a pixel (not 3.125), so 200 × 100 pixels take
    // 2 × 1 inches, 144 × 72 points.
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 96);
    Picture("a.bmp", Filled(200, 100, Qt::red));
    ASSERT_EQ(PrintImagePages({Page("a.bmp")}), TPrintOutcome::Printed);
    const QImage page = Render("pages.pdf");
    ASSERT_FALSE(page.isNull());
    // Red covers points 0–144 by 0–72. The samples sit 2–3 points inside that block or just
    // outside it. At 3.125 dots a pixel the width would be 200 × 3.125 / 300 inch = 150 points,
    // and (147, 36) would then be red, not blank.
    EXPECT_TRUE(Near(page.pixelColor(2, 2), Qt::red));
    EXPECT_TRUE(Near(page.pixelColor(141, 69), Qt::red));
    EXPECT_TRUE(Blank(page.pixelColor(147, 36)));
    EXPECT_TRUE(Blank(page.pixelColor(70, 74)));

    // Wider than the page: squeezed into its width.
    Picture("wide.bmp", Filled(3000, 20, Qt::blue));
    Output = Temp.Path("out/wide.pdf");
    ASSERT_EQ(PrintImagePages({Page("wide.bmp")}), TPrintOutcome::Printed);
    const QImage wide = Render("wide.pdf");
    EXPECT_TRUE(Near(wide.pixelColor(wide.width() - 3, 10), Qt::blue));
    EXPECT_TRUE(Blank(wide.pixelColor(wide.width() / 2, 60)));
}

TEST_F(PagePrintingTest, MissingAndUnsupportedPagesAreNamedBeforeAsking) {
    Picture("a.bmp", Filled(20, 20, Qt::red));
    Temp.Write("pages/合同.pdf", "%PDF-1.4");
    Temp.Write("pages/说明.doc", "x");
    const QList<TPrintPage> pages = {Page("a.bmp"), Page("合同.pdf"), Page("gone.jpg"),
                                     Page("说明.doc"), Page("gone.tif")};
    // Missing names come first, then unsupported ones, each group in list order. Each heading is
    // followed by "\n\r", names are joined by a full-width comma and "\n\r", and the question ends
    // the text.
    const QString expected =
        "以下文件不存在：\n\rgone.jpg，\n\rgone.tif\n\r以下格式的文件不支持打印：\n\r合同.pdf，\n\r"
        "说明.doc\n\r是否继续？";

    // Answering no stops before the printer dialog; answering yes prints only the one printable
    // picture.
    Prompts->Answers = QStringList{"no"};
    EXPECT_EQ(PrintImagePages(pages), TPrintOutcome::Cancelled);
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Prompts->Records[0].Kind, "confirm");
    EXPECT_EQ(Prompts->Records[0].Text, expected);
    EXPECT_EQ(Dialogs, 0);
    EXPECT_TRUE(Printed().isEmpty());

    Prompts->Answers = QStringList{"yes"};
    EXPECT_EQ(PrintImagePages(pages), TPrintOutcome::Printed);
    EXPECT_EQ(Printed(), QStringList{"pages.pdf"});
}

TEST_F(PagePrintingTest, WithNothingPrintableTheListIsAllThatIsShown) {
    Temp.Write("pages/合同.pdf", "%PDF-1.4");
    // When nothing can be printed, each call shows an info prompt with just its list and no
    // question, and never opens the dialog.
    EXPECT_EQ(PrintImagePages({Page("合同.pdf")}), TPrintOutcome::NothingPrintable);
    EXPECT_EQ(PrintImagePages({Page("gone.jpg")}), TPrintOutcome::NothingPrintable);
    EXPECT_EQ(Prompts->Texts(), QStringList({"以下格式的文件不支持打印：\n\r合同.pdf",
                                             "以下文件不存在：\n\rgone.jpg"}));
    EXPECT_EQ(Prompts->Records[0].Kind, "info");
    EXPECT_EQ(Dialogs, 0);
}

TEST(PrintCheckText, BothPartsJoinedOnlyWhenBothExist) {
    // An empty pair gives an empty text; a single part has no trailing question.
    EXPECT_EQ(PrintCheckText({}, {}), "");
    EXPECT_EQ(PrintCheckText({"a", "b"}, {}), "以下文件不存在：\n\ra，\n\rb");
    EXPECT_EQ(PrintCheckText({}, {"c"}), "以下格式的文件不支持打印：\n\rc");
}

TEST_F(PagePrintingTest, ACancelledPrinterDialogPrintsNothing) {
    Picture("a.bmp", Filled(20, 20, Qt::red));
    AcceptDialog = false;
    // A dialog returning false ends with Cancelled, no file and no prompt.
    EXPECT_EQ(PrintImagePages({Page("a.bmp")}), TPrintOutcome::Cancelled);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_TRUE(Printed().isEmpty());
    EXPECT_TRUE(Prompts->Records.isEmpty());
}

TEST_F(PagePrintingTest, AnErrorStopsPrintingClosesTheBusyWindowAndIsReported) {
    Picture("a.bmp", Filled(20, 20, Qt::red));
    Temp.Write("pages/broken.jpg", "not a picture");
    Picture("c.bmp", Filled(20, 20, Qt::red));
    // The failure on the second page stops the run: a.bmp was already written and c.bmp is never
    // printed.
    EXPECT_EQ(PrintImagePages({Page("a.bmp"), Page("broken.jpg"), Page("c.bmp")}),
              TPrintOutcome::Failed);
    EXPECT_EQ(Printed(), QStringList{"pages.pdf"});
    EXPECT_EQ(Prompts->Texts(), QStringList{"打印不正确，请检查打印机！"});
    EXPECT_EQ(Prompts->Records[0].Kind, "info");
    EXPECT_EQ(TProgressForm::Current(), nullptr);

    // A printer that cannot start the job.
    Output = Temp.Path("no/such/folder/out.pdf");
    EXPECT_EQ(PrintImagePages({Page("a.bmp")}), TPrintOutcome::Failed);
    EXPECT_EQ(Prompts->Texts().size(), 2);
    EXPECT_EQ(TProgressForm::Current(), nullptr);
}

}  // namespace

namespace {

// Through the system's spooler: a scheduler of the test's own with a cups-pdf queue.
TEST(PagePrintingCups, EachPictureReachesTheQueueAsAJobOfItsOwn) {
    TTempFolder temp;
    TCupsServer cups(temp);
    if (!cups.Problem().isEmpty())
        GTEST_SKIP() << cups.Problem().toStdString();
    QDir().mkpath(temp.Path("pages"));
    Filled(300, 200, Qt::red).save(temp.Path("pages/a.jpg"));
    Filled(200, 300, Qt::blue).save(temp.Path("pages/b.bmp"));
    // Accepts only when the named queue exists and Qt prints to it natively, so a fallback to PDF
    // output does not count as a pass.
    const TPrinterDialog previous = SetPrinterDialog([](QPrinter& printer) {
        printer.setPrinterName(TCupsServer::kPrinter);
        return printer.isValid() && printer.outputFormat() == QPrinter::NativeFormat;
    });
    TScopedPrompts prompts;
    const TPrintOutcome outcome =
        PrintImagePages({{temp.Path("pages/a.jpg"), "a.jpg"}, {temp.Path("pages/b.bmp"), "b.bmp"}});
    SetPrinterDialog(previous);
    ASSERT_EQ(outcome, TPrintOutcome::Printed) << prompts->Texts().join(" ").toStdString();
    const QStringList printed = cups.Printed(2);
    EXPECT_EQ(printed.size(), 2);
    for (const QString& f : printed) {
        QPdfDocument pdf;
        pdf.load(f);
        EXPECT_EQ(pdf.pageCount(), 1) << f.toStdString();
        // The spooler's output files are removed so later runs of the queue start clean.
        QFile::remove(f);
    }
}

}  // namespace
