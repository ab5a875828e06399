// The pictures of the scan-and-bind window: their numbers, one-sided and two-sided, the
// folder's files, and the PDF of the checked ones.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>

#include "impdoc/scan_bind.h"
#include "test_support.h"

namespace {

// Draws `fronts` numbers from a numbering that starts after `last`, turns it over once, then draws
// `backs` more, keeping the order in which Next gave them.
QList<int> Numbers(int last, bool twoSided, int fronts, int backs) {
    TScanNumbering numbering(last, twoSided);
    QList<int> out;
    for (int i = 0; i < fronts; ++i)
        out << numbering.Next();
    numbering.TurnOver();
    for (int i = 0; i < backs; ++i)
        out << numbering.Next();
    return out;
}

// File names only, in the order Images() lists them, so the expectations hold whatever the
// temporary folder is.
QStringList Names(const TScanBindPages& pages) {
    QStringList out;
    for (const auto& image : pages.Images())
        out << QFileInfo(image.Path).fileName();
    return out;
}

}  // namespace

// With two sides, fronts skip a number to leave room for their backs, and the turned stack comes
// back last sheet first, so backs count down. Three sheets from 0 give fronts 1, 3, 5 and backs 6,
// 4, 2. One-sided numbers follow the last one: 4 gives 5, 6, 7.
TEST(ScanNumbering, FrontsEveryOtherAndTheTurnedStackCountingDown) {
    const struct {
        const char* Case;
        int Last;
        bool TwoSided;
        int Fronts, Backs;
        QList<int> Expected;
    } cases[] = {
        {"one-sided after four pictures", 4, false, 3, 0, {5, 6, 7}},
        // The turn-over of a one-sided scan changes nothing.
        {"one-sided, turned over", 0, false, 1, 2, {1, 2, 3}},
        {"three sheets, both sides", 0, true, 3, 3, {1, 3, 5, 6, 4, 2}},
        {"continued after six", 6, true, 2, 2, {7, 9, 10, 8}},
        {"a back missing", 0, true, 3, 2, {1, 3, 5, 6, 4}},
        // A back more than the fronts cannot go between them: it follows.
        {"a back too many", 0, true, 2, 3, {1, 3, 4, 2, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbers(c.Last, c.TwoSided, c.Fronts, c.Backs), c.Expected) << c.Case;
}

TEST(ScanBindPages, PicturesAreListedByNumberAndANewStartRemovesOnlyPicturesAndPdf) {
    TTempFolder temp;
    TScanBindPages pages(temp.Path("RecJpgPdf/2"), "土地登记申请书");
    ASSERT_TRUE(pages.FolderReady());
    // CaseFolder must name the same folder from the home and the case number 2.
    EXPECT_EQ(TScanBindPages::CaseFolder(temp.Path(), 2), pages.Folder());
    EXPECT_FALSE(pages.HasFiles());

    QImage page(60, 80, QImage::Format_Grayscale8);
    page.fill(200);
    // Saved out of order; each file is named after the document, an underscore and the number,
    // with .jpg.
    for (int n : {2, 10, 1})
        ASSERT_FALSE(pages.SaveScanned(page, n).isEmpty());
    temp.Write("photo.JPG", "jpeg from a camera");
    temp.Write("map.png", "png");
    // An appended file takes the number after the highest, so 10 gives 11. It is named
    // number_number and keeps its own extension, case and all.
    EXPECT_TRUE(pages.Append(temp.Path("photo.JPG")).endsWith("/11_11.JPG"));
    EXPECT_TRUE(pages.Append(temp.Path("map.png")).endsWith("/12_12.png"));
    temp.Write("RecJpgPdf/2/readme.txt", "kept");
    temp.Write("RecJpgPdf/2/土地登记申请书.pdf", "old");
    // Number order, not name order: 10 after 2.
    EXPECT_EQ(Names(pages), QStringList({"土地登记申请书_1.jpg", "土地登记申请书_2.jpg",
                                         "土地登记申请书_10.jpg", "11_11.JPG", "12_12.png"}));
    EXPECT_EQ(pages.LastNumber(), 12);
    EXPECT_EQ(QImage(pages.Images()[0].Path).size(), QSize(60, 80));

    EXPECT_TRUE(pages.HasFiles());
    // Clear removes the JPG pictures, both scanned and appended, and the PDF. The PNG and the text
    // file stay, and the highest number is still 12 while 12_12.png remains.
    pages.Clear();
    EXPECT_EQ(QDir(pages.Folder()).entryList(QDir::Files),
              QStringList({"12_12.png", "readme.txt"}));
    EXPECT_EQ(pages.LastNumber(), 12);

    // Only the prefix and the length of 19 characters are checked.
    EXPECT_TRUE(TScanBindPages::TempBaseName().startsWith("Temp_"));
    EXPECT_EQ(TScanBindPages::TempBaseName().size(), 19);
}

TEST(ScanBindPages, TheCheckedPicturesAreBoundAndWhatIsNoJpgIsTold) {
    TTempFolder temp;
    TScanBindPages pages(temp.Path("pics"), "宗地图");
    QImage page(100, 50, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QString one = pages.SaveScanned(page, 1);
    const QString two = pages.SaveScanned(page, 2);
    temp.Write("scan.bmp", "bmp");
    const QString bmp = pages.Append(temp.Path("scan.bmp"));

    // When given nothing, PdfName uses the document name. It trims spaces, keeps a .pdf ending in
    // any case or adds one, and turns a slash into an underscore.
    EXPECT_EQ(pages.PdfName(QString()), "宗地图.pdf");
    EXPECT_EQ(pages.PdfName("  第二册 "), "第二册.pdf");
    EXPECT_EQ(pages.PdfName("第二册.PDF"), "第二册.PDF");
    EXPECT_EQ(pages.PdfName("../第二册"), ".._第二册.pdf");

    // The checked files may come in any order. The BMP is not bound but is reported in Skipped,
    // and the two JPGs make a two-page PDF in the pictures' folder.
    const TJpegPdfResult result = pages.Bind({two, bmp, one}, pages.PdfName(QString()));
    ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
    EXPECT_EQ(result.Pages, 2);
    EXPECT_EQ(result.Skipped, QStringList{bmp});
    EXPECT_TRUE(QFile::exists(temp.Path("pics/宗地图.pdf")));
    EXPECT_EQ(TScanBindPages::SkippedText({"/a/b.bmp", "/a/c.png"}),
              "  生成PDF时，源文件中包含有非JPG格式的文件：\r    /a/b.bmp\r    /a/c.png\r"
              "  本次操作所生成的PDF文件已经忽略了这些文件。");
}
