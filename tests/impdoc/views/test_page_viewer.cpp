/*
 * Tests TPageViewer, which shows a page file in one of three views chosen by extension: an image
 * view, a PDF view, or an icon list for other files. It checks zooming limits, the percent box and
 * its signal, fitting to the view, painting at any zoom and a reduced copy for large scans. It
 * also checks replacing the picture and reading the first page of a TIFF, plus the icon cache's
 * one lookup per extension. The fixture shows a 400×300 viewer and writes an 800×600 picture, red
 * on the left and blue on the right, and samples what the image viewport paints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "impdoc/views/file_icon_cache.h"
#include "impdoc/views/image_view.h"
#include "impdoc/views/page_viewer.h"
#include "impdoc/views/viewer_image.h"
#include "test_support.h"

namespace {

using TKind = TPageViewer::TPageKind;

// A picture whose left half is red and right half blue.
QImage Halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Blue is filled first and red painted over columns 0 to width/2, so an odd width gives the
    // extra column to blue.
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

bool IsRed(QRgb c) {
    // Loose limits allow for JPEG artefacts and smoothing when the picture is scaled.
    return qRed(c) > 200 && qBlue(c) < 60;
}
bool IsBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60;
}

// A TIFF file of two grey pages (uncompressed): a black one of `first` and a white one of
// `second` pixels. Qt writes single pages only.
QByteArray TwoPageTiff(QSize first, QSize second) {
    // "II" with 42 is the little-endian TIFF header; the four bytes after it hold the offset of
    // the first directory, patched once it is known.
    QByteArray out("II");
    auto put16 = [&out](quint32 v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    auto put32 = [&out, &put16](quint32 v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    // Every entry has a count of 1. A type 3 (SHORT) value fills the first two bytes of the
    // four-byte value field and is padded with zero; type 4 (LONG) uses all four.
    auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        put16(tag);
        put16(type);
        put32(1);
        if (type == 3) {
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    };
    put16(42);
    // link is the position of the next-directory offset field still to be filled; the last
    // directory's field stays 0, which ends the chain.
    int link = static_cast<int>(out.size());
    put32(0);
    for (const auto& [size, grey] : {std::pair{first, 0}, std::pair{second, 255}}) {
        // Each page's pixels are written before its directory, and their offset is kept for the
        // strip entry. For 40×30 then 20×20: pixels at 8 to 1208, directory at 1208 of 2 + 9 × 12
        // + 4 = 114 bytes, second pixels at 1322, second directory at 1722.
        const int pixels = static_cast<int>(out.size());
        out.append(QByteArray(size.width() * size.height(), char(grey)));
        // Directories must start on an even offset, so an odd pixel count gets one pad byte.
        if (out.size() % 2)
            out.append('\0');
        const quint32 ifd = static_cast<quint32>(out.size());
        for (int i = 0; i < 4; ++i)
            out[link + i] = char((ifd >> (8 * i)) & 0xff);
        // The entry count must equal the nine entry calls below, or readers misparse the
        // directory.
        put16(9);
        entry(256, 3, size.width());
        entry(257, 3, size.height());
        entry(258, 3, 8);
        entry(259, 3, 1);
        entry(262, 3, 1);
        entry(273, 4, pixels);
        entry(277, 3, 1);
        entry(278, 3, size.height());
        entry(279, 4, size.width() * size.height());
        link = static_cast<int>(out.size());
        put32(0);
    }
    return out;
}

// The painter is declared after the writer and so is destroyed first, finishing the PDF while the
// writer still exists. newPage only between pages gives exactly `pages` pages.
void WritePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("第%1页").arg(i + 1));
    }
}

class PageViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Shown and processed first so the viewport has its real size before any picture is fitted
        // or measured.
        Viewer.resize(400, 300);
        Viewer.show();
        QApplication::processEvents();
        ASSERT_TRUE(Halves(800, 600).save(Temp.Path("halves.bmp")));
    }
    // The viewport of the image view as painted.
    QImage Painted() { return Viewer.ImpImage()->viewport()->grab().toImage(); }
    // The views shown: image, PDF, icon list.
    std::tuple<bool, bool, bool> Visible() const {
        // Order matches the tuples in the tests: image, PDF, icon list.
        return {Viewer.ImpImage()->isVisible(), Viewer.ImpPdf()->isVisible(),
                Viewer.ImpList()->isVisible()};
    }

    TTempFolder Temp;
    TPageViewer Viewer;
};

TEST(PageKind, ChosenByTheExtension) {
    const struct {
        const char* Name;
        TKind Kind;
    } cases[] = {
        {"scan.jpg", TKind::Image}, {"scan.JPG", TKind::Image},   {"a.bmp", TKind::Image},
        {"a.ico", TKind::Image},    {"a.tif", TKind::Image},      {"a.Tiff", TKind::Image},
        {"a.pcx", TKind::Image},    {"a.tga", TKind::Image},      {"a.pdf", TKind::Pdf},
        {"a.PDF", TKind::Pdf},      {"a.doc", TKind::Icon},       {"a.jpeg", TKind::Icon},
        {"a.png", TKind::Icon},     {"noextension", TKind::Icon}, {"dir.jpg/file.txt", TKind::Icon},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPageViewer::KindOfFile(QString::fromUtf8(c.Name)), c.Kind) << c.Name;
}

TEST_F(PageViewerTest, EachKindOfFileShowsInItsOwnView) {
    ASSERT_TRUE(Halves(64, 48).save(Temp.Path("page.tif")));
    WritePdf(Temp.Path("contract.PDF"), 2);
    Temp.Write("letter.doc", "not really a letter");

    ASSERT_TRUE(Viewer.Show(Temp.Path("page.tif"), "page.tif"));
    EXPECT_EQ(Viewer.Kind(), TKind::Image);
    EXPECT_EQ(Visible(), std::make_tuple(true, false, false));
    EXPECT_EQ(Viewer.CurrentImage().size(), QSize(64, 48));

    ASSERT_TRUE(Viewer.Show(Temp.Path("contract.PDF"), "contract.PDF"));
    EXPECT_EQ(Viewer.Kind(), TKind::Pdf);
    EXPECT_EQ(Visible(), std::make_tuple(false, true, false));
    // The second page of the PDF shows that the document is loaded whole; a PDF has no
    // CurrentImage.
    EXPECT_EQ(Viewer.ImpPdf()->document()->pageCount(), 2);
    EXPECT_TRUE(Viewer.CurrentImage().isNull());

    ASSERT_TRUE(Viewer.Show(Temp.Path("letter.doc"), "信函.doc"));
    EXPECT_EQ(Viewer.Kind(), TKind::Icon);
    EXPECT_EQ(Visible(), std::make_tuple(false, false, true));
    ASSERT_EQ(Viewer.ImpList()->count(), 1);
    // The item shows the display name passed to Show, not the file's own name.
    EXPECT_EQ(Viewer.ImpList()->item(0)->text(), "信函.doc");
    EXPECT_FALSE(Viewer.ImpList()->item(0)->icon().isNull());
    // The PDF shown before is let go.
    EXPECT_EQ(Viewer.ImpPdf()->document()->pageCount(), 0);

    QSignalSpy open(&Viewer, &TPageViewer::OpenRequested);
    QListWidget* list = Viewer.ImpList();
    QApplication::processEvents();  // the icon view places its items later
    const QPoint icon = list->visualItemRect(list->item(0)).center();
    // A single click must not open; only the double click does, giving exactly one signal carrying
    // the real path.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, icon);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, icon);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open[0][0].toString(), Temp.Path("letter.doc"));
}

TEST_F(PageViewerTest, APageThatCannotBeReadShowsNothingAndTheNextOneShows) {
    Temp.Write("broken.jpg", QByteArray("\xff\xd8 not a picture", 17));
    Temp.Write("broken.pdf", "%PDF-1.4 nothing follows");
    Temp.Write("empty.tga", "");
    for (const char* name : {"missing.jpg", "missing.doc", "broken.jpg", "broken.pdf", "empty.tga",
                             "nofolder/x.bmp"}) {
        // A good picture is shown before each failure, so a failed Show must clear it: Kind None,
        // every view hidden, no current image.
        ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
        EXPECT_FALSE(Viewer.Show(Temp.Path(name), name)) << name;
        EXPECT_EQ(Viewer.Kind(), TKind::None) << name;
        EXPECT_EQ(Visible(), std::make_tuple(false, false, false)) << name;
        Viewer.ZoomIn();  // with nothing shown, harmless
        EXPECT_TRUE(Viewer.CurrentImage().isNull());
    }
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    const QImage painted = Painted();
    // The first quarter of the width falls in the red half once the picture is fitted.
    EXPECT_TRUE(IsRed(painted.pixel(painted.width() / 4, painted.height() / 2)));
}

TEST_F(PageViewerTest, ZoomStepsStayBetweenTenAndThreeHundredPercent) {
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    enum TOp { In, Out };
    const struct {
        double From;
        TOp Op;
        double To;
    } cases[] = {
        {250, In, 250},                       // 312.5 is refused
        {240, In, 300},                       // exactly the limit
        {100, In, 125},       {12, Out, 12},  // 9 is refused
        {13.34, Out, 10.005}, {100, Out, 75},
    };
    // SetPercent sets each starting zoom. Zoom in multiplies by 1.25 and zoom out by 0.75. A
    // result outside 10–300 leaves the zoom unchanged rather than clamping it, as 240 → 300 and
    // 13.34 → 10.005 show.
    for (const auto& c : cases) {
        Viewer.SetPercent(QString::number(c.From));
        ASSERT_DOUBLE_EQ(Viewer.Percent(), c.From);
        c.Op == In ? Viewer.ZoomIn() : Viewer.ZoomOut();
        EXPECT_DOUBLE_EQ(Viewer.Percent(), c.To) << c.From << (c.Op == In ? " in" : " out");
    }
}

TEST_F(PageViewerTest, PercentBoxTextAndSignal) {
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    const struct {
        const char* Text;
        double Percent;
    } cases[] = {{"50", 50}, {" 80 ", 80}, {"abc", 100}, {"", 100}, {"0", 100}, {"-5", 100}};
    for (const auto& c : cases) {
        // Starting from 33 each time makes a fallback to 100 visible rather than a value kept from
        // the case before.
        Viewer.SetPercent("33");
        Viewer.SetPercent(c.Text);
        EXPECT_DOUBLE_EQ(Viewer.Percent(), c.Percent) << '"' << c.Text << '"';
    }
    QSignalSpy spy(&Viewer, &TPageViewer::PercentChanged);
    Viewer.SetPercent("250");
    Viewer.ZoomOut();  // 187.5
    Viewer.ActualSize();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0][0].toInt(), 250);
    // The signal carries a rounded whole number: 187.5 becomes 188.
    EXPECT_EQ(spy[1][0].toInt(), 188);
    EXPECT_EQ(spy[2][0].toInt(), 100);
}

TEST_F(PageViewerTest, AShownPictureIsFittedAndFollowsTheViewsSize) {
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    auto fits = [this] {
        const QSize area = Viewer.ImpImage()->viewport()->size();
        // The scaled 800×600 picture must lie inside the viewport, with at least one side within a
        // pixel of it.
        const double w = 800 * Viewer.Percent() / 100, h = 600 * Viewer.Percent() / 100;
        return w <= area.width() + 1e-6 && h <= area.height() + 1e-6 &&
               (area.width() - w < 1 || area.height() - h < 1);
    };
    EXPECT_TRUE(fits()) << Viewer.Percent();
    EXPECT_FALSE(Viewer.ImpImage()->horizontalScrollBar()->isVisible());
    Viewer.resize(700, 300);
    QApplication::processEvents();
    EXPECT_TRUE(fits()) << Viewer.Percent();
    // A zoom of the user's ends the fitting.
    Viewer.ActualSize();
    Viewer.resize(500, 500);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Viewer.Percent(), 100);
    Viewer.FitPage();
    // Scroll bars left from 100% shrink the viewport until events run; fitting then measures the
    // larger area.
    QApplication::processEvents();  // the scroll bars go
    EXPECT_TRUE(fits()) << Viewer.Percent();
}

TEST_F(PageViewerTest, PaintsThePartInSightAtEveryZoom) {
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    QImage painted = Painted();
    EXPECT_TRUE(IsRed(painted.pixel(painted.width() / 4, painted.height() / 2)));
    EXPECT_TRUE(IsBlue(painted.pixel(painted.width() * 3 / 4, painted.height() / 2)));

    // Enlarged, scrolled to either end: one colour fills the view.
    Viewer.SetPercent("300");
    QScrollBar* bar = Viewer.ImpImage()->horizontalScrollBar();
    // At 300% the picture is 2400 pixels wide, far wider than the view, so it scrolls; each end
    // shows only one half.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    painted = Painted();
    EXPECT_TRUE(IsRed(painted.pixel(5, 5)));
    EXPECT_TRUE(IsRed(painted.pixel(painted.width() - 5, painted.height() - 5)));
    bar->setValue(bar->maximum());
    painted = Painted();
    EXPECT_TRUE(IsBlue(painted.pixel(5, 5)));
    EXPECT_TRUE(IsBlue(painted.pixel(painted.width() - 5, painted.height() - 5)));
}

TEST_F(PageViewerTest, ALargeScanIsShownReducedButHandedOnWhole) {
    ASSERT_TRUE(Halves(2400, 3200).save(Temp.Path("scan.jpg"), "JPG", 90));
    ASSERT_TRUE(Viewer.Show(Temp.Path("scan.jpg"), "scan.jpg"));
    // Painting uses a smaller copy, while ImageSize and CurrentImage still give all 2400×3200
    // pixels.
    EXPECT_TRUE(Viewer.ImpImage()->HoldsReducedCopy());
    EXPECT_EQ(Viewer.ImpImage()->ImageSize(), QSize(2400, 3200));
    const QImage painted = Painted();
    const QRect shown(QPoint(), Viewer.ImpImage()->viewport()->size());
    // The fitted picture is centred, so its red/blue boundary lies at the viewport's centre and 20
    // pixels to either side falls in a single half.
    EXPECT_TRUE(IsRed(painted.pixel(shown.center() - QPoint(20, 0))));
    EXPECT_TRUE(IsBlue(painted.pixel(shown.center() + QPoint(20, 0))));
    // The image operations get every pixel.
    EXPECT_EQ(Viewer.CurrentImage().size(), QSize(2400, 3200));

    ASSERT_TRUE(Viewer.Show(Temp.Path("scan.jpg"), "scan.jpg"));
    ASSERT_TRUE(Viewer.ImpImage()->HoldsReducedCopy());
    // At 100% the full picture is needed, so the reduced copy is dropped.
    Viewer.ActualSize();
    EXPECT_FALSE(Viewer.ImpImage()->HoldsReducedCopy());
}

TEST_F(PageViewerTest, AnEditedPictureReplacesTheShownOne) {
    ASSERT_TRUE(Viewer.Show(Temp.Path("halves.bmp"), "halves.bmp"));
    // Mirrored left to right, the picture's blue half moves to the left, so the painted view must
    // follow SetImage.
    QImage turned = Viewer.CurrentImage().mirrored(true, false);
    Viewer.SetImage(turned);
    EXPECT_EQ(Viewer.CurrentImage(), turned);
    const QImage painted = Painted();
    EXPECT_TRUE(IsBlue(painted.pixel(painted.width() / 4, painted.height() / 2)));
}

TEST_F(PageViewerTest, AMultiPageTiffShowsItsFirstPage) {
    Temp.Write("pages.tif", TwoPageTiff(QSize(40, 30), QSize(20, 20)));
    ASSERT_TRUE(Viewer.Show(Temp.Path("pages.tif"), "pages.tif"));
    const QImage first = Viewer.CurrentImage();
    EXPECT_EQ(first.size(), QSize(40, 30));
    // The black first page, not the white second one, is shown; LoadViewerImage likewise returns
    // the first page.
    EXPECT_EQ(qGray(first.pixel(10, 10)), 0);
    EXPECT_EQ(LoadViewerImage(Temp.Path("pages.tif")).size(), QSize(40, 30));
}

TEST(FileIcons, OneLookUpForEachExtension) {
    TFileIconCache icons;
    const QIcon doc = icons.IconOf("/a/letter.doc");
    EXPECT_FALSE(doc.isNull());
    // Entries are keyed by extension without regard to case, so a different path and ".DOC" reuse
    // the ".doc" icon. No extension and an unknown one each get an icon and an entry, four in all.
    EXPECT_EQ(icons.IconOf("other.DOC").cacheKey(), doc.cacheKey());
    EXPECT_EQ(icons.Size(), 1);
    EXPECT_FALSE(icons.IconOf("table.xls").isNull());
    EXPECT_FALSE(icons.IconOf("no-extension").isNull());
    EXPECT_FALSE(icons.IconOf("odd.zz9").isNull());
    EXPECT_EQ(icons.Size(), 4);
}

}  // namespace
