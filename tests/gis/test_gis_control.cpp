/*
 * Tests the map control and the parcel preview window built on it. The view is Scale (map units
 * per pixel) plus X0/Y0, the map point at the paint box's lower-left corner, with screen y growing
 * downward. Tools react to a press and release on the paint box: zoom in or out by rectangle or
 * click, and pan by drag. The status bar holds a position label and an area label, the latter
 * summed over closed polylines with holes cut out. Painting, export to SVG/PNG and the layout on a
 * shown window are checked by reading pixels and geometry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

#include "gis/gis_control.h"
#include "gis/preview_land_form.h"
#include "test_support.h"

namespace {

// The first point also carries a third value and a label; the other three corners give only x and
// y.
std::unique_ptr<TqxPLine> Square(double side, double x = 0, double y = 0) {
    auto line = std::make_unique<TqxPLine>();
    line->Rings.Points = {{x, y, 0, "J1"}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    line->Rings.RingStarts = {0};
    return line;
}

// A map whose paint box is 220 × 170 pixels, holding the square (0,0)-(100,100).
class MapControl : public ::testing::Test {
  protected:
    // The paint box is sized before FullExtent, because fitting the drawing depends on the box's
    // pixel size.
    void SetUp() override {
        Map.PaintBox()->resize(220, 170);
        Map.AddPreviewLayer()->Add(Square(100));
        Map.FullExtent();
    }
    TQXGISControl Map;
};

TEST_F(MapControl, FullExtentFitsTheDrawingWithATenPixelMargin) {
    // The height limits: 100 map units over 150 pixels.
    EXPECT_DOUBLE_EQ(Map.Scale, 100.0 / 150);
    // With height limiting, 220 − 20 pixels would allow 0.5 units per pixel, but 150 pixels need
    // 0.667. The drawing is therefore 150 pixels wide and keeps a 10-pixel left margin rather than
    // being centred.
    EXPECT_DOUBLE_EQ(Map.X0, -10 * Map.Scale);
    EXPECT_DOUBLE_EQ(Map.Y0, -10 * Map.Scale);
    // Map y = 0 lands 10 pixels above the bottom of the 170-pixel box.
    EXPECT_EQ(Map.MapToScreen(0, 0), QPoint(10, 160));
    EXPECT_EQ(Map.MapToScreen(100, 100), QPoint(160, 10));
}

// Integer pixels survive screen→map→screen exactly, even outside the box. A map point survives
// map→screen→map only within half a pixel, because screen positions are rounded.
TEST_F(MapControl, MapToScreenAndBackRoundTrip) {
    Map.SetView(512345.5, 3012345.25, 0.37);
    for (const QPoint s : {QPoint(0, 0), QPoint(17, 150), QPoint(219, 3), QPoint(-40, 400)}) {
        const QPointF m = Map.ScreenToMap(s.x(), s.y());
        EXPECT_EQ(Map.MapToScreen(m.x(), m.y()), s);
    }
    const QPointF m(512400.3, 3012390.8);
    const QPoint s = Map.MapToScreen(m.x(), m.y());
    const QPointF back = Map.ScreenToMap(s.x(), s.y());
    EXPECT_NEAR(back.x(), m.x(), Map.Scale / 2);
    EXPECT_NEAR(back.y(), m.y(), Map.Scale / 2);
}

TEST_F(MapControl, ZoomInByRectangleFillsTheViewWithIt) {
    Map.SetTool(TGisTool::ZoomIn);
    const double scale = Map.Scale;
    // Taken before the zoom: the drag runs from (10, 10) to (110, 60), so (10, 60) is its
    // lower-left corner.
    const QPointF lowerLeft = Map.ScreenToMap(10, 60);
    QTest::mousePress(Map.PaintBox(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(Map.PaintBox(), Qt::LeftButton, {}, QPoint(110, 60));
    // Ratios 220/100 and 170/50: the smaller one keeps the whole rectangle in view.
    EXPECT_DOUBLE_EQ(Map.Scale, scale / 2.2);
    EXPECT_NEAR(Map.X0, lowerLeft.x(), 1e-9);
    EXPECT_NEAR(Map.Y0, lowerLeft.y(), 1e-9);
    EXPECT_EQ(Map.MapToScreen(lowerLeft.x(), lowerLeft.y()), QPoint(0, 170));
}

TEST_F(MapControl, ZoomOutByRectangleCentresOnIt) {
    Map.SetTool(TGisTool::ZoomOut);
    const double scale = Map.Scale;
    const QPointF centre = Map.ScreenToMap(60, 35);
    QTest::mousePress(Map.PaintBox(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(Map.PaintBox(), Qt::LeftButton, {}, QPoint(110, 60));
    // Zooming out multiplies by the larger ratio, 170/50 = 3.4. The rectangle's centre (60, 35)
    // moves to the box centre (110, 85).
    EXPECT_DOUBLE_EQ(Map.Scale, scale * 3.4);
    const QPointF now = Map.ScreenToMap(110, 85);
    EXPECT_NEAR(now.x(), centre.x(), 1e-6);
    EXPECT_NEAR(now.y(), centre.y(), 1e-6);
}

// Each case starts from FullExtent. A release at the press point, or a rectangle only 2 pixels
// wide, counts as a click: the scale changes by 0.8 or 1.2 and the map point under the box centre
// (110, 85) stays put.
TEST_F(MapControl, AClickOrASmallRectangleZoomsAboutTheCentre) {
    const struct {
        TGisTool Tool;
        QPoint Release;
        double Factor;
    } cases[] = {{TGisTool::ZoomIn, QPoint(50, 50), 0.8},
                 {TGisTool::ZoomOut, QPoint(50, 50), 1.2},
                 {TGisTool::ZoomIn, QPoint(52, 80), 0.8}};  // 2 pixels wide: a click
    for (const auto& c : cases) {
        Map.FullExtent();
        Map.SetTool(c.Tool);
        const double scale = Map.Scale;
        const QPointF centre = Map.ScreenToMap(110, 85);
        QTest::mousePress(Map.PaintBox(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(Map.PaintBox(), Qt::LeftButton, {}, c.Release);
        EXPECT_DOUBLE_EQ(Map.Scale, scale * c.Factor);
        const QPointF now = Map.ScreenToMap(110, 85);
        EXPECT_NEAR(now.x(), centre.x(), 1e-9);
        EXPECT_NEAR(now.y(), centre.y(), 1e-9);
    }
}

TEST_F(MapControl, PanMovesTheDrawingWithThePointer) {
    Map.SetTool(TGisTool::Pan);
    const QPoint before = Map.MapToScreen(50, 50);
    QTest::mousePress(Map.PaintBox(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(Map.PaintBox(), Qt::LeftButton, {}, QPoint(70, 25));
    // Dragging from (40, 40) to (70, 25) moves the drawing the same (30, −15) pixels on screen.
    EXPECT_EQ(Map.MapToScreen(50, 50), before + QPoint(30, -15));
    // Without a tool a press does nothing.
    Map.SetTool(TGisTool::None);
    QTest::mousePress(Map.PaintBox(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(Map.PaintBox(), Qt::LeftButton, {}, QPoint(90, 90));
    EXPECT_EQ(Map.MapToScreen(50, 50), before + QPoint(30, -15));
}

// Label 0 shows the position and label 1 the area; the area label is refreshed whenever a polyline
// is added to a layer.
TEST_F(MapControl, StatusBarShowsTheAreaAndThePosition) {
    TQXGISControl unit;
    unit.AddPreviewLayer()->Add(Square(1));
    auto labels = unit.StatusBar()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1]->text(), "面积：1平方米");
    // A hole is cut out; an open line adds nothing.
    auto holed = Square(10);
    holed->Rings.Points += Square(2, 4, 4)->Rings.Points;
    // The hole's points begin at index 4, after the outer square's four, so its start is stored as
    // −4.
    holed->Rings.RingStarts.append(-4);
    unit.AddLayer(Qt::red, 1, Qt::SolidLine, Qt::green)->Add(std::move(holed));
    auto open = Square(5);
    open->Closed = false;
    unit.Layers().back()->Add(std::move(open));
    // 1 from the first layer plus 10 × 10 − 2 × 2 = 96, and the open square adds 0.
    EXPECT_EQ(unit.TotalArea(), 97);
    EXPECT_EQ(labels[1]->text(), "面积：97平方米");

    // At scale 1 with origin 0, pixel (20, 70) in the 170-pixel-high box is map (20, 170 − 70 =
    // 100), printed with six decimals.
    Map.SetView(0, 0, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 70),
                     Map.PaintBox()->mapToGlobal(QPointF(20, 70)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Map.PaintBox(), &move);
    EXPECT_EQ(Map.StatusBar()->findChildren<QLabel*>()[0]->text(), "20.000000,100.000000");
    EXPECT_EQ(Map.PositionText(), "20.000000,100.000000");
    Map.ClearLayers();
    EXPECT_TRUE(Map.Layers().empty());
    EXPECT_EQ(Map.TotalArea(), 0);
}

// A 100 × 100 parcel with a 40 × 40 hole from (30, 30) to (70, 70), rendered into 220 × 220. The
// three pixels sample the fill, the hole's centre and the corner margin.
TEST_F(MapControl, PaintingFillsTheParcelAndLeavesHolesWhite) {
    auto holed = Square(100);
    holed->Rings.Points += Square(40, 30, 30)->Rings.Points;
    holed->Rings.RingStarts.append(-4);
    Map.ClearLayers();
    Map.AddPreviewLayer()->Add(std::move(holed));
    const QImage image = Map.RenderImage(QSize(220, 220));
    const QColor fill(255, 255, 200);
    EXPECT_EQ(image.pixelColor(30, 190), fill);  // inside the parcel, outside the hole
    EXPECT_EQ(image.pixelColor(110, 110), QColor(Qt::white));  // the hole
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));      // outside
}

// A sheet places the map while it is hidden; once shown, the drawing covers all of it.
TEST(MapOnASheet, ThePaintBoxCoversTheMapPlacedBeforeItWasShown) {
    QWidget sheet;
    // The sheet owns the map; its geometry is set while the sheet is still hidden.
    auto* map = new TQXGISControl(&sheet);
    map->setGeometry(10, 10, 260, 220);
    map->AddPreviewLayer()->Add(Square(100));
    sheet.resize(300, 260);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    map->FullExtent();
    const QSize box = map->PaintBox()->size();
    // The paint box must have grown to nearly the map's 260 × 220 once the sheet was shown and
    // FullExtent ran.
    EXPECT_GE(box.width(), 240);
    EXPECT_GE(box.height(), 160);
}

TEST(PreviewLandWindow, ExportsSvgAndPngAndShowsAnExistingDrawingFile) {
    TTempFolder temp;
    // Allocated on the heap, because closing the form deletes it.
    auto* form = new TPreviewLandForm;
    form->Map()->AddPreviewLayer()->Add(Square(100));
    form->SetDrawingFile(temp.Path("missing.dwg"));
    form->show();
    EXPECT_FALSE(form->DrawingShown());
    // Any file at the drawing path is enough to show it; a path that does not exist shows nothing.
    QFile dwg(temp.Path("宗地图.dwg"));
    ASSERT_TRUE(dwg.open(QIODevice::WriteOnly));
    dwg.write("AC1018");
    dwg.close();
    form->SetDrawingFile(temp.Path("宗地图.dwg"));
    EXPECT_TRUE(form->DrawingShown());

    QString error;
    ASSERT_TRUE(form->ExportTo(temp.Path("p.svg"), error)) << error.toStdString();
    QFile svg(temp.Path("p.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
    // #ffffc8 is the same fill (255, 255, 200) that the PNG check reads at the image centre.
    EXPECT_TRUE(text.contains("#ffffc8")) << "the parcel's fill";
    ASSERT_TRUE(form->ExportTo(temp.Path("p.png"), error)) << error.toStdString();
    const QImage png(temp.Path("p.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.pixelColor(png.width() / 2, png.height() / 2), QColor(255, 255, 200));
    // The format is chosen by extension, and only .svg and .png are accepted. A folder that does
    // not exist also fails.
    EXPECT_FALSE(form->ExportTo(temp.Path("p.bmp"), error));
    EXPECT_EQ(error, "只能导出为SVG或PNG文件");
    EXPECT_FALSE(form->ExportTo(temp.Path("no/such/folder/p.png"), error));
    // Its tools drive the map.
    form->Action("平移")->trigger();
    EXPECT_EQ(form->Map()->Tool, TGisTool::Pan);
    form->close();  // frees itself
}

}  // namespace

// The preview window as the clerk sees it, a parcel in real coordinates: once the pointer
// moves over the map, the position and the area panels stay apart, each text whole.
TEST(PreviewLandWindow, ThePositionAndAreaPanelsStayApartAndReadableWhenThePointerMoves) {
    // The parcel lies at large real coordinates, so the position text is long. The test checks
    // that the labels do not overlap, are visible, are wide enough for their text and lie within
    // the status bar.
    TPreviewLandForm form;
    form.Map()->AddPreviewLayer()->Add(Square(100, 3512345.125, 40512345.5));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Map()->FullExtent();
    QWidget* box = form.Map()->PaintBox();
    const QPoint at(box->width() / 2, box->height() / 2);
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QApplication::processEvents();
    const auto labels = form.Map()->StatusBar()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* position = labels[0];
    QLabel* area = labels[1];
    // The centre of a square starting at x = 3512345.125 is near 3512395, so the text begins with
    // "3512".
    ASSERT_TRUE(position->text().startsWith("3512"));
    EXPECT_EQ(area->text(), "面积：10000平方米");
    const auto where = [](const QLabel* l) {
        const QRect g = l->geometry();
        return QString("%1 at %2..%3 needs %4")
            .arg(l->text())
            .arg(g.left())
            .arg(g.right())
            .arg(l->fontMetrics().horizontalAdvance(l->text()));
    };
    const QString shown = where(position) + " | " + where(area);
    EXPECT_FALSE(position->geometry().intersects(area->geometry())) << shown.toStdString();
    for (const QLabel* l : {position, area}) {
        EXPECT_TRUE(l->isVisible()) << shown.toStdString();
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
            << shown.toStdString();
        EXPECT_TRUE(form.Map()->StatusBar()->rect().contains(l->geometry())) << shown.toStdString();
    }
}
