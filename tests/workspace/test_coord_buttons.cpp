/*
 * Drives the boundary-point sheet of one parcel inside an input window that sits in a real
 * QMainWindow MDI area. It clicks the coordinate-check, preview and linkage buttons, then reads
 * back the point rows, the single-value fields, the embedded GIS map and the separate preview
 * window. SetUp installs the GIS controls, opens business 101, adds a parcel, shows its sheet 1013
 * and finds the point data by its name. TearDown deletes the preview window and the main window
 * before uninstalling the GIS controls. SetSingle and AddPoint write through each dataset's
 * edit/append and post steps, so the buttons read values already posted.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTreeWidget>

#include "controls/qx_db_buttons.h"
#include "data/data_main.h"
#include "gis/gis_control.h"
#include "gis/land_actions.h"
#include "gis/preview_land_form.h"
#include "in_sheet_window_fixture.h"
#include "sheets/sheet_data.h"
#include "workspace/in_sheet_edit_form.h"

namespace {

// The boundary-point sheet of a parcel in the input window, its buttons clicked as a clerk
// clicks them.
class CoordButtons : public InSheetWindowFixture {
  protected:
    void SetUp() override {
        InSheetWindowFixture::SetUp();
        // Installed before the window opens and removed only after the windows are deleted in
        // TearDown, so the sheet built on opening can hold the map control.
        InstallGisControls(SheetControllerOf);
        // Placed as the program places it: in the main window's MDI area.
        Main = new QMainWindow;
        auto* area = new QMdiArea(Main);
        Main->setCentralWidget(area);
        // The form is added to the MDI area and shown. The panel test depends on this, since it
        // asserts the map is visible.
        OpenWindow(101, [&](TInSheetEditForm* form) {
            area->addSubWindow(form);
            Main->show();
            form->show();
        });
        AddRecords("宗地", {QStringLiteral("宗地甲")});
        ShowSheetOf("宗地甲", "界址点成果表");
        ASSERT_EQ(Sheet()->InSheetID, 1013);
        // The point grid's data is found by looking up the index of its data name; the ASSERT
        // stops the test if it is absent.
        Points =
            Form->Controller()->Data(Form->Controller()->IndexOfDataUpper("TOSHEETJZDD101306"));
        ASSERT_TRUE(Points);
        // Prompts raised while setting up are dropped, so each test sees only what its clicks
        // produce.
        Prompts->Records.clear();
    }
    void TearDown() override {
        if (TPreviewLandForm* preview = PreviewLandWindow())
            delete preview;
        delete Main;
        InstallGisControls(nullptr);
        InSheetWindowFixture::TearDown();
    }
    TInSheet* Sheet() const { return Current(); }
    TqxButton* Button(TqxClickStyle style) const {
        // Returns the first button on the sheet with the given click style, or null if there is
        // none.
        return SheetButton<TqxButton>([style](TqxButton* b) { return b->ClickStyle == style; });
    }
    TField* Column(int fieldID) const { return Sheet()->FieldByID(fieldID)->OwnColumn(); }
    // Edit, set and post, so the button reads a committed value rather than a pending edit.
    void SetSingle(int fieldID, const QVariant& value) {
        TField* f = Column(fieldID);
        f->DataSet()->Edit();
        f->SetValue(value);
        f->DataSet()->Post();
    }
    void AddPoint(const QString& name, const QVariant& x, const QVariant& y,
                  const QString& marker = QString()) {
        // Each point is appended and posted. The marker column is written only when a marker is
        // given; in the preview test a "+" on J3 ends the first ring.
        Points->DataSet.Append();
        Points->DataSet.FieldByName("JZDH")->SetValue(name);
        Points->DataSet.FieldByName("XZB")->SetValue(x);
        Points->DataSet.FieldByName("YZB")->SetValue(y);
        if (!marker.isEmpty())
            Points->DataSet.FieldByName("QJSBZ")->SetValue(marker);
        Points->DataSet.Post();
    }
    // Walks every row from first to end, leaving the cursor at Eof. An empty coordinate reads as
    // 0.
    QList<double> Values(const char* name) {
        QList<double> values;
        for (Points->DataSet.First(); !Points->DataSet.Eof(); Points->DataSet.Next())
            values << Points->DataSet.FieldByName(name)->AsFloat();
        return values;
    }

    QMainWindow* Main = nullptr;
    TSheetData* Points = nullptr;
};

TEST_F(CoordButtons, TheDesignsButtonsAndMapAreBuiltWithTheirStyles) {
    ASSERT_TRUE(Button(TqxClickStyle::qxCheckCoord));
    ASSERT_TRUE(Button(TqxClickStyle::qxPreviewLand));
    EXPECT_TRUE(TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>());
}

// The coordinate system is set, along with an offset of 600000 in field 101304. Answering yes adds
// the offset to each X: 12345 becomes 612345 and 12400.5 becomes 612400.5. Y is unchanged, and
// fields 101304 and 101305 drop to 0. A second check then has nothing to convert.
TEST_F(CoordButtons, CheckConvertsRelativeCoordinatesOnYes) {
    SetSingle(101302, QStringLiteral("1954北京坐标系"));
    SetSingle(101304, 600000);
    AddPoint("J1", 12345, 2600000);
    AddPoint("J2", 12400.5, 2600100);
    Prompts->Answers = {"yes"};
    Button(TqxClickStyle::qxCheckCoord)->click();
    EXPECT_EQ(Prompts->Texts(),
              QStringList({"坐标检查通过，系统将自动把相对坐标转换为绝对坐标，\r\n是否继续？"}));
    EXPECT_EQ(Values("XZB"), QList<double>({612345, 612400.5}));
    EXPECT_EQ(Values("YZB"), QList<double>({2600000, 2600100}));
    EXPECT_EQ(Column(101304)->AsFloat(), 0);
    EXPECT_EQ(Column(101305)->AsFloat(), 0);

    // Now absolute, a second check only says it passed.
    Prompts->Records.clear();
    Button(TqxClickStyle::qxCheckCoord)->click();
    EXPECT_EQ(Prompts->Texts(), QStringList({"坐标检查通过"}));
}

// J1's out-of-range X and J2's empty X are joined with "\r" into one error prompt. Nothing is
// converted: X keeps 123456, 0 and 100, and the offset stays 600000.
TEST_F(CoordButtons, CheckReportsEveryFailingRowAndChangesNothing) {
    SetSingle(101302, QStringLiteral("1954北京坐标系"));
    SetSingle(101304, 600000);
    AddPoint("J1", 123456, 2600000);
    AddPoint("J2", QVariant(), 2600000);
    AddPoint("J3", 100, 2600000);
    Button(TqxClickStyle::qxCheckCoord)->click();
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Prompts->Records[0].Kind, "error");
    EXPECT_EQ(
        Prompts->Texts()[0],
        "明细表中第 1 行坐标字段内容(123456.00, 2600000.00)不正确\r明细表中第2行坐标字段为空");
    EXPECT_EQ(Values("XZB"), QList<double>({123456, 0, 100}));
    EXPECT_EQ(Column(101304)->AsFloat(), 600000);
}

// The marker on J3 splits six points into rings starting at 0 and 3, drawn as one polyline in one
// layer. Area: the triangles (0,0),(10,0),(10,10) and (20,20),(30,20),(30,30) are 50 each, so the
// total is 100.
TEST_F(CoordButtons, PreviewDrawsTheRingsIntoTheEmbeddedMap) {
    AddPoint("J1", 0, 0);
    AddPoint("J2", 10, 0);
    AddPoint("J3", 10, 10, "+");
    AddPoint("J4", 20, 20);
    AddPoint("J5", 30, 20);
    AddPoint("J6", 30, 30);
    Button(TqxClickStyle::qxPreviewLand)->click();
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join('|').toStdString();
    auto* map = TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Layers().size(), 1u);
    ASSERT_EQ(map->Layers()[0]->Elements.size(), 1u);
    auto* line = dynamic_cast<TqxPLine*>(map->Layers()[0]->Elements[0].get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Rings.RingStarts, QVector<int>({0, 3}));
    EXPECT_EQ(line->Rings.Points[3].Name, "J4");
    EXPECT_EQ(map->StatusBar()->findChildren<QLabel*>()[1]->text(), "面积：100平方米");
    EXPECT_EQ(map->Layers()[0]->PenColor, QColor(0, 0, 200));
    EXPECT_FALSE(PreviewLandWindow()) << "the embedded map is drawn into, no window opens";
}

// The map on the sheet is 260 pixels wide: once the pointer moves over the parcel, the
// position panel and the area panel stay apart, each text whole.
TEST_F(CoordButtons, TheMapsPositionAndAreaPanelsStayReadableWhenThePointerMoves) {
    AddPoint("J1", 3512345.125, 40512345.5);
    AddPoint("J2", 3512445.125, 40512345.5);
    AddPoint("J3", 3512445.125, 40512445.5);
    AddPoint("J4", 3512345.125, 40512445.5);
    Button(TqxClickStyle::qxPreviewLand)->click();
    auto* map = TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>();
    ASSERT_TRUE(map && map->isVisible());
    QWidget* box = map->PaintBox();
    // The event is sent synchronously, and pending events are then processed, so the status bar
    // has laid out its new texts before the labels are read.
    const QPoint at(40, 40);
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QApplication::processEvents();
    // Two labels: the pointer position first, then the area. The 100 by 100 square gives 10000.
    const auto panels = map->StatusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    ASSERT_TRUE(panels[0]->text().startsWith("35123")) << panels[0]->text().toStdString();
    EXPECT_EQ(panels[1]->text(), "面积：10000平方米");
    QString shown;
    // The text, place, size and needed width of each label, printed with any failed layout check.
    for (const QLabel* p : panels)
        shown += QString("[%1 at %2,%3 %4x%5 needs %6]")
                     .arg(p->text())
                     .arg(p->geometry().x())
                     .arg(p->geometry().y())
                     .arg(p->width())
                     .arg(p->height())
                     .arg(p->fontMetrics().horizontalAdvance(p->text()));
    shown += QString(" bar %1x%2 map %3x%4")
                 .arg(map->StatusBar()->width())
                 .arg(map->StatusBar()->height())
                 .arg(map->width())
                 .arg(map->height());
    // The labels must not overlap, the bar must fit in the map, and each label must be wide enough
    // for its whole text while staying inside the bar.
    EXPECT_FALSE(panels[0]->geometry().intersects(panels[1]->geometry())) << shown.toStdString();
    EXPECT_TRUE(map->rect().contains(map->StatusBar()->geometry())) << shown.toStdString();
    for (const QLabel* p : panels) {
        EXPECT_GE(p->contentsRect().width(), p->fontMetrics().horizontalAdvance(p->text()))
            << shown.toStdString();
        EXPECT_TRUE(map->StatusBar()->rect().contains(p->geometry())) << shown.toStdString();
    }
}

// Two points are refused for being fewer than three. After a third point with an empty X, the
// empty-coordinate message is shown and the map layer is left with no element.
TEST_F(CoordButtons, PreviewRefusesTooFewOrEmptyPoints) {
    AddPoint("J1", 0, 0);
    AddPoint("J2", 10, 0);
    Button(TqxClickStyle::qxPreviewLand)->click();
    EXPECT_EQ(Prompts->Texts(), QStringList({"点数小于３，无法生成面状图形"}));
    Prompts->Records.clear();
    // An empty coordinate stops the drawing: the map is left empty.
    AddPoint("J3", QVariant(), 10);
    Button(TqxClickStyle::qxPreviewLand)->click();
    EXPECT_EQ(Prompts->Texts(), QStringList({"明细表中坐标字段为空!请检查重试。"}));
    auto* map = TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>();
    EXPECT_EQ(map->Layers()[0]->Elements.size(), 0u);
}

TEST_F(CoordButtons, WithoutAnEmbeddedMapThePreviewWindowShowsTheParcel) {
    // Deleting the embedded map makes the button fall back to the preview window. The 2 by 2
    // square gives area 4.
    delete TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>();
    AddPoint("J1", 0, 0);
    AddPoint("J2", 2, 0);
    AddPoint("J3", 2, 2);
    AddPoint("J4", 0, 2);
    Button(TqxClickStyle::qxPreviewLand)->click();
    TPreviewLandForm* preview = PreviewLandWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), "坐标画图预览");
    EXPECT_EQ(preview->Map()->TotalArea(), 4);
    EXPECT_FALSE(preview->DrawingShown()) << "no drawing file";
    // A second click reuses the window.
    Button(TqxClickStyle::qxPreviewLand)->click();
    EXPECT_EQ(PreviewLandWindow(), preview);
    // A second draw replaces the layer instead of adding one.
    EXPECT_EQ(preview->Map()->Layers().size(), 1u);
}

TEST_F(CoordButtons, LinkageSelectionFillsTheCantonListFromTheTopLevelDown) {
    // The binder's field-selection hook is replaced, so the test can see the mode and table asked
    // for and supply the answer.
    auto* binder = dynamic_cast<TSheetBinder*>(Form->Controller()->View());
    ASSERT_TRUE(binder);
    QString askedTable;
    int askedMode = 0;
    QString answer = QStringLiteral("38;1954北京坐标系");
    binder->OnSelectField = [&](int mode, const QString& table, QString& text) {
        askedMode = mode;
        askedTable = table;
        text = answer;
        return true;
    };
    auto* button = new TqxButton(TSheetBinder::ContainerOf(*Sheet()));
    button->ClickStyle = TqxClickStyle::qxBsCustomClick;
    button->CantonInfo.TypeName = QStringLiteral("LinkageEditBtn");
    button->CantonInfo.CantonList = QStringLiteral("ZBX;TYDH");
    // The table comes from the srctab entry among the &-separated parameters, here "tcCanton".
    button->CantonInfo.Param = QStringLiteral("a=1&srctab=tcCanton&b=2");
    button->click();
    EXPECT_EQ(askedMode, 1);
    EXPECT_EQ(askedTable, "tcCanton");
    // The answer's ";"-separated parts are assigned in order along the two-entry list: "38" lands
    // in 101303 and the system name in 101302.
    EXPECT_EQ(Column(101302)->AsString(), "1954北京坐标系");
    EXPECT_EQ(Column(101303)->AsInteger(), 38);
    // A result of another length than the list changes nothing.
    answer = QStringLiteral("1980西安坐标系");
    button->click();
    EXPECT_EQ(Column(101302)->AsString(), "1954北京坐标系");
    // Another canton type is an ordinary button.
    button->CantonInfo.TypeName = QStringLiteral("Other");
    askedMode = 0;
    button->click();
    EXPECT_EQ(askedMode, 0);
}

}  // namespace

namespace {

// Two parcels: each sheet of a parcel shows that parcel's values, however the clerk went from
// one to the other, and the map shows the parcel of the sheet shown.
TEST_F(CoordButtons, EachParcelsSheetShowsItsOwnValuesAndDrawing) {
    // A second parcel, so the sheets of two records can be compared.
    AddRecords("宗地", {QStringLiteral("宗地乙")});
    // Points go into the point data of the parcel whose sheet was shown last. Side 10 gives area
    // 100, and side 20 gives 400.
    const auto square = [&](double side) {
        AddPoint("J1", 0, 0);
        AddPoint("J2", side, 0);
        AddPoint("J3", side, side);
        AddPoint("J4", 0, side);
    };
    // Writes the text into field 101201 on the named parcel's basic-information sheet.
    const auto code = [&](const char* parcel, const char* value) {
        ShowSheetOf(QString::fromUtf8(parcel), "宗地基本信息");
        Current()->FieldByID(101201)->WriteText(value);
    };
    // Reads field 101301's line edit on the current sheet; the placeholder text makes a missing
    // edit show up in the comparison.
    const auto shownCode = [&] {
        auto* edit =
            qobject_cast<QLineEdit*>(TSheetBinder::ControlOf(*Current()->FieldByID(101301)));
        return edit ? edit->text() : QString("<no edit>");
    };
    const auto area = [&] {
        QApplication::processEvents();  // the window has done its move
        auto* map = TSheetBinder::ContainerOf(*Sheet())->findChild<TQXGISControl*>();
        return map ? map->StatusBar()->findChildren<QLabel*>()[1]->text() : QString("<no map>");
    };
    ShowSheetOf("宗地甲", "界址点成果表");
    square(10);
    ShowSheetOf("宗地乙", "界址点成果表");
    square(20);
    code("宗地甲", "430104001001GB00001");
    code("宗地乙", "430104001001GB00002");
    ShowSheetOf("宗地乙", "界址点成果表");
    EXPECT_EQ(shownCode(), "430104001001GB00002");
    Button(TqxClickStyle::qxPreviewLand)->click();
    EXPECT_EQ(area(), "面积：400平方米");
    // Typed into the second parcel last, the first parcel's sheet shows the first parcel.
    code("宗地乙", "430104001001GB00003");
    ShowSheetOf("宗地甲", "界址点成果表");
    EXPECT_EQ(shownCode(), "430104001001GB00001");
    EXPECT_EQ(area(), "面积：100平方米");
    ShowSheetOf("宗地乙", "界址点成果表");
    EXPECT_EQ(shownCode(), "430104001001GB00003");
    EXPECT_EQ(area(), "面积：400平方米");
}

}  // namespace
