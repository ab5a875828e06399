// JPEG pictures bound into one PDF as they are: one page each, at the picture's resolution,
// the JPEG data embedded byte for byte; what is no JPEG is left out and told.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/imaging/jpeg_pdf.h"
#include "test_support.h"

namespace {

// A dpi above 0 is stored as dots per metre, dpi / 0.0254, so 200 becomes 7874. At 0 the image
// keeps its default density. The picture is saved at quality 80.
QByteArray Jpeg(int width, int height, QColor colour, double dpi,
                QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    if (dpi > 0) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return data;
}

// A file that cannot be opened reads as an empty array.
QByteArray Read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(JpegPdf, EachPictureBecomesAPageOfItsSizeWithItsDataAsItIs) {
    TTempFolder temp;
    const QByteArray grey = Jpeg(200, 100, QColor(64, 64, 64), 200, QImage::Format_Grayscale8);
    const QByteArray blue = Jpeg(300, 150, Qt::blue, 300);
    // A file that gives no resolution: its JFIF density unit set to "none".
    QByteArray plain = Jpeg(96, 48, Qt::red, 0);
    // Byte 13 is the JFIF density unit: 2 marker bytes, 2 APP0 bytes, 2 length bytes, 5 identifier
    // bytes and 2 version bytes come before it. Setting it to 0 removes the resolution.
    ASSERT_EQ(plain.mid(6, 5), QByteArray("JFIF\0", 5));
    plain[13] = 0;
    temp.Write("grey.jpg", grey);
    temp.Write("blue.jpg", blue);
    temp.Write("plain.jpg", plain);
    temp.Write("note.jpg", "not a picture");

    // The unreadable note sits between real pictures. The three JPEGs still become pages 0 to 2 in
    // their given order, and the note is only listed in Skipped.
    const TJpegPdfResult result = WriteJpegPdf(temp.Path("out.pdf"),
                                               {temp.Path("grey.jpg"), temp.Path("note.jpg"),
                                                temp.Path("blue.jpg"), temp.Path("plain.jpg")},
                                               "宗地图 第1册");
    ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
    EXPECT_EQ(result.Pages, 3);
    EXPECT_EQ(result.Skipped, QStringList{temp.Path("note.jpg")});

    const QByteArray pdf = Read(temp.Path("out.pdf"));
    // Each JPEG must appear byte for byte, and the size bound leaves under 3000 bytes for
    // everything else, so no picture can have been encoded again.
    for (const QByteArray& jpeg : {grey, blue, plain})
        EXPECT_TRUE(pdf.contains(jpeg));
    EXPECT_LT(pdf.size(), grey.size() + blue.size() + plain.size() + 3000);

    QPdfDocument doc;
    ASSERT_EQ(doc.load(temp.Path("out.pdf")), QPdfDocument::Error::None);
    ASSERT_EQ(doc.pageCount(), 3);
    // 200 pixels at 200 dpi are an inch: 72 points; 96 pixels without a resolution are taken
    // at 96 dpi.
    EXPECT_EQ(doc.pagePointSize(0).toSize(), QSize(72, 36));
    EXPECT_EQ(doc.pagePointSize(1).toSize(), QSize(72, 36));
    EXPECT_EQ(doc.pagePointSize(2).toSize(), QSize(72, 36));
    EXPECT_EQ(doc.metaData(QPdfDocument::MetaDataField::Title).toString(), "宗地图 第1册");
    // At 144 x 72 pixels there are two pixels per point, so (72, 36) is the middle of the page.
    const QImage page = doc.render(1, QSize(144, 72));
    const QColor centre = page.pixelColor(72, 36);
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(centre.blue(), 200);
    const QColor dark = doc.render(0, QSize(144, 72)).pixelColor(72, 36);
    // The tolerance of 12 allows for JPEG loss on the grey 64.
    EXPECT_NEAR(dark.red(), 64, 12);

    // A strict reader finds the cross-reference table exact.
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // pdfinfo has to exit with 0, print nothing to stderr and count 3 pages.
    const TProgramRun info = RunProgram("pdfinfo", {temp.Path("out.pdf")});
    EXPECT_EQ(info.Code, 0);
    EXPECT_TRUE(info.Err.isEmpty()) << info.Err.toStdString();
    EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+3\n"))) << info.Out.toStdString();
}

TEST(JpegPdf, WithoutAPictureNothingIsWrittenAndAnOldFileStays) {
    TTempFolder temp;
    temp.Write("out.pdf", "old");
    temp.Write("note.jpg", "not a picture");
    // One file is not a JPEG and the other does not exist. With no page left, the call fails and
    // out.pdf keeps its old bytes.
    const TJpegPdfResult result =
        WriteJpegPdf(temp.Path("out.pdf"), {temp.Path("note.jpg"), temp.Path("gone.jpg")}, "x");
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Pages, 0);
    EXPECT_EQ(result.Skipped.size(), 2);
    EXPECT_EQ(Read(temp.Path("out.pdf")), "old");
}

TEST(JpegPdf, HeadersThatCannotGoIntoAPdfAsTheyAre) {
    const QByteArray good = Jpeg(30, 20, Qt::green, 150);
    const TJpegInfo info = ReadJpegInfo(good);
    ASSERT_TRUE(info.Valid());
    EXPECT_EQ(info.Width, 30);
    EXPECT_EQ(info.Height, 20);
    EXPECT_EQ(info.Components, 3);
    EXPECT_NEAR(info.DpiX, 150, 1);

    // FF C0 starts the baseline frame header. frame + 4 is its sample precision byte, after the 2
    // marker bytes and the 2 length bytes, so writing 12 there makes a 12-bit file.
    const qsizetype frame = good.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    QByteArray twelveBit = good;
    twelveBit[frame + 4] = 12;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    // Each of these inputs must give an invalid result: no data, another format, a frame header
    // cut right after its precision byte, data ending before the frame, and 12-bit samples.
    const struct {
        const char* Case;
        QByteArray Data;
    } cases[] = {
        {"empty", QByteArray()},
        {"PNG", png},
        {"cut inside the header", good.left(frame + 5)},
        {"cut before the frame", good.left(frame)},
        {"12-bit samples", twelveBit},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadJpegInfo(c.Data).Valid()) << c.Case;
}
