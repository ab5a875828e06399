// What a clerk meets in the controls of a sheet: values shown in their display formats, the keys
// of edits, memos and grid cells, and a decimal input that is not a number.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"

namespace {

// One parcel, as the window makes it, chosen in the tree; the sheets are shown on screen so
// that their controls take the focus and the keys.
class FieldControls : public SheetFixture {
  protected:
    void SetUp() override {
        SheetFixture::SetUp();
        Load(101);
        Parcels = Ctrl->Group(11);
        ASSERT_EQ(Ctrl->AddGroupRecord(Parcels, 0, "宗地甲"), 1);
    }
    TInSheet* OnScreen(int sheetID) {
        if (Parcels->DetailOfSheet(sheetID))
            EXPECT_TRUE(Ctrl->LocateDetailRecord(Parcels->DetailOfSheet(sheetID), 1));
        TInSheet* s = Show(sheetID);
        QWidget* window = TSheetBinder::ContainerOf(*s)->window();
        window->show();
        QApplication::setActiveWindow(window);
        return s;
    }
    template <typename T>
    static T* ControlOf(TInSheet* s, int fieldID) {
        TCustomField* f = s->FieldByID(fieldID);
        return f ? dynamic_cast<T*>(TSheetBinder::ControlOf(*f)) : nullptr;
    }
    // Types into an edit as a clerk does: click, replace what it holds, Tab away.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // Opens the editor of a grid cell, emptied.
    static QLineEdit* OpenCell(TDBGrid* grid, int row, int column) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        grid->edit(grid->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (editor)
            editor->clear();
        return editor;
    }
    static void Commit(QWidget* editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Boundary points of the parcel, added as the window's grid adds them.
    void AddPoints(const QList<std::pair<QString, double>>& points) {
        TSheetData* d = DataOf("toSheetJZDD101306");
        for (const auto& [name, x] : points) {
            d->DataSet.Append();
            d->DataSet.FieldByName("JZDH")->SetValue(name);
            d->DataSet.FieldByName("XZB")->SetValue(x);
            d->DataSet.FieldByName("YZB")->SetValue(x / 10);
            d->DataSet.Post();
        }
    }
    QString Shown(TDBGrid* grid, int row, int column, int role = Qt::DisplayRole) {
        return grid->model()->data(grid->model()->index(row, column), role).toString();
    }
    TInsheetGroup* Parcels = nullptr;
};

constexpr int kName = 1, kX = 2, kY = 3;  // columns of the boundary-point grid

TEST_F(FieldControls, NumbersShowTheirDecimalsAndTheRawValueWhileTyped) {
    TInSheet* s = OnScreen(1012);
    auto* area = ControlOf<TDBEdit>(s, 101208);     // decimal(12,2), fixed-point field
    auto* built = ControlOf<TDBEdit>(s, 101218);    // double, floating-point field
    auto* density = ControlOf<TDBEdit>(s, 101219);  // single, computed from the two
    ASSERT_TRUE(area && built && density);
    TypeInto(area, "2001");
    TypeInto(built, "800");
    EXPECT_EQ(area->text(), "2001.00");
    EXPECT_EQ(built->text(), "800");
    EXPECT_EQ(density->text(), "39.98001");  // not 39.9800099950025
    area->setFocus();
    EXPECT_EQ(area->text(), "2001");
    // A second value is rounded to the column and shown the same way.
    TypeInto(area, "1999.456");
    EXPECT_EQ(s->MainData()->DataSet.FieldByName("ZDMJ")->AsFloat(), 1999.46);
    EXPECT_EQ(area->text(), "1999.46");
    EXPECT_EQ(density->text(), "40.0108");
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join(' ').toStdString();
}

TEST_F(FieldControls, ASavedValueKeepsItsDisplayFormat) {
    // A sheet of one record: its table is read again after the save.
    TInSheet* s = OnScreen(1015);
    auto* price = ControlOf<TDBEdit>(s, 101503);  // fixed-point, four decimals
    auto* payee = ControlOf<QLineEdit>(s, 101510);
    ASSERT_TRUE(price && payee);
    TypeInto(price, "1500.5");
    EXPECT_EQ(price->text(), "1500.5000");
    payee->setFocus();
    ASSERT_TRUE(s->Save().Ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(price->text(), "1500.5000");
}

// Showing a sheet again prepares its grids, also those inside panels, and leaves the controls
// bound as they were: a control inside a group box is not bound a second time.
TEST_F(FieldControls, ShowingASheetAgainKeepsItsBindings) {
    TInSheet* s = OnScreen(1012);
    TCustomField* east = s->FieldByID(101214);  // 东至, in the group box 宗地四至
    ASSERT_TRUE(east && east->Control);
    // The binding of the control is the same object before and after.
    const QPointer<QObject> bound = dynamic_cast<QObject*>(east->Control.get());
    ASSERT_TRUE(bound);
    QWidget* container = TSheetBinder::ContainerOf(*s);
    Binder->PrepareGrids(*s, container);
    Binder->PrepareGrids(*s, container);
    EXPECT_TRUE(bound);
    EXPECT_EQ(dynamic_cast<QObject*>(east->Control.get()), bound.data());
    TypeInto(ControlOf<QLineEdit>(s, 101214), "Road 1");
    EXPECT_EQ(s->MainData()->DataSet.FieldByName("SZD")->AsString(), "Road 1");
}

TEST_F(FieldControls, CoordinatesShowThreeDecimalsOnEveryRow) {
    TInSheet* s = OnScreen(1013);
    AddPoints({{"J1", 3456789.1}, {"J2", 3456790.25}, {"J3", 3456791}});
    auto* grid = ControlOf<TDBGrid>(s, 101306);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    const char* const xs[] = {"3456789.100", "3456790.250", "3456791.000"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Shown(grid, row, kX), xs[row]) << row;
    EXPECT_EQ(Shown(grid, 1, kY), "345679.025");
    EXPECT_EQ(Shown(grid, 1, kX, Qt::EditRole), "3456790.25");
    // The computed maximum beside the grid shows them the same way.
    EXPECT_EQ(ControlOf<TDBEdit>(s, 101318)->text(), "3456791.000");
    // A coordinate typed into a cell.
    QLineEdit* cell = OpenCell(grid, 0, kX);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, "3456788.4");
    Commit(cell);
    EXPECT_EQ(Shown(grid, 0, kX), "3456788.400");
    EXPECT_EQ(Shown(grid, 1, kX), "3456790.250");
}

TEST_F(FieldControls, ADateShowsItsFormatFromItsBeginning) {
    TInSheet* s = OnScreen(1016);
    auto* date = ControlOf<TDBEdit>(s, 101603);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(date->cursorPosition(), 0);
    EXPECT_LT(date->fontMetrics().horizontalAdvance(date->text()), date->width());
}

TEST_F(FieldControls, ADecimalThatIsNoNumberIsRefusedAndTheRecordKeepsItsValue) {
    TInSheet* s = OnScreen(1012);
    const struct {
        int FieldID;
        const char* Column;
    } cases[] = {{101208, "ZDMJ"}, {101218, "JZZDMJ"}};
    for (const auto& c : cases) {
        auto* edit = ControlOf<TDBEdit>(s, c.FieldID);
        ASSERT_TRUE(edit);
        TField* column = s->MainData()->DataSet.FieldByName(c.Column);
        TypeInto(edit, "12");
        Prompts->Records.clear();
        TypeInto(edit, "12a");
        ASSERT_EQ(Prompts->Records.size(), 1) << c.Column;
        EXPECT_EQ(Prompts->Records[0].Kind, "error");
        EXPECT_EQ(Prompts->Records[0].Text, "输入的浮点数不正确，请重新输入。");
        EXPECT_EQ(column->AsFloat(), 12) << c.Column;
        EXPECT_EQ(edit->text(), FieldText(*column, true)) << c.Column;
        EXPECT_EQ(QApplication::focusWidget(), edit) << c.Column;
        // The clerk types again.
        TypeInto(edit, "7.5");
        EXPECT_EQ(column->AsFloat(), 7.5);
        EXPECT_EQ(Prompts->Records.size(), 1);
    }
}

TEST_F(FieldControls, AGridCellRefusesADecimalThatIsNoNumber) {
    TInSheet* s = OnScreen(1013);
    AddPoints({{"J1", 1.5}, {"J2", 2.5}});
    auto* grid = ControlOf<TDBGrid>(s, 101306);
    QLineEdit* cell = OpenCell(grid, 1, kX);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, "x1");
    Commit(cell);
    EXPECT_EQ(Prompts->Texts(), QStringList{"输入的浮点数不正确，请重新输入。"});
    EXPECT_EQ(Shown(grid, 1, kX), "2.500");
    EXPECT_EQ(Shown(grid, 0, kX), "1.500");
    EXPECT_EQ(DataOf("toSheetJZDD101306")->DataSet.FieldByName("XZB")->AsFloat(), 2.5);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(FieldControls, GridCellsOfTextTakeChineseNumerals) {
    TInSheet* s = OnScreen(1013);
    AddPoints({{"J1", 1}, {"J2", 2}});
    auto* grid = ControlOf<TDBGrid>(s, 101306);
    TSheetData* d = DataOf("toSheetJZDD101306");
    QLineEdit* cell = OpenCell(grid, 1, kName);
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, "J");
    QTest::keyClick(cell, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(cell, Qt::Key_Period, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(cell->text(), "J三Ⅱ点七");
    Commit(cell);
    d->DataSet.Post();
    EXPECT_EQ(Shown(grid, 1, kName), "J三Ⅱ点七");
    EXPECT_EQ(Shown(grid, 0, kName), "J1");
    // A number column takes no numerals, and a closed cell takes nothing.
    cell = OpenCell(grid, 0, kX);
    ASSERT_TRUE(cell);
    QTest::keyClick(cell, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), "");
    QTest::keyClick(cell, Qt::Key_Escape);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(d->DataSet.State(), TDataSetState::Browse);
    EXPECT_EQ(Shown(grid, 0, kName), "J1");
}

TEST_F(FieldControls, EnterLeavesAMemoAndCtrlEnterBreaksItsLine) {
    TInSheet* s = OnScreen(1016);
    auto* memo = ControlOf<QTextEdit>(s, 101601);
    auto* result = ControlOf<QComboBox>(s, 101604);
    ASSERT_TRUE(memo && result);
    memo->setFocus();
    QTest::keyClicks(memo, "ok");
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, "then");
    EXPECT_EQ(QApplication::focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "ok\nthen");
    EXPECT_EQ(QApplication::focusWidget(), result);
    EXPECT_EQ(s->MainData()->DataSet.FieldByName("SHYJ")->AsString(), "ok\nthen");
}

}  // namespace
