#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "data/data_main.h"
#include "in_sheet_window_fixture.h"
#include "platform/widgets/db_controls.h"
#include "sheets/binding/file_preview.h"
#include "sheets/file_field.h"
#include "workspace/in_sheet_edit_form.h"

// Two parcels, typed into through the window as a clerk types.
class TwoParcelWindow : public InSheetWindowFixture {
  protected:
    void SetUp() override {
        InSheetWindowFixture::SetUp();
        OpenWindow(101);
        for (const char* name : {"宗地甲", "宗地乙"}) {
            Form->Tree()->setCurrentItem(Find("宗地"));
            Prompts->Answers = {QString::fromUtf8(name)};
            Form->AddRec();
        }
    }
    QTreeWidgetItem* SheetUnder(const QString& parcel, const QString& sheet) {
        QTreeWidgetItem* record = Find(parcel);
        for (int i = 0; record && i < record->childCount(); ++i)
            if (record->child(i)->text(0) == sheet)
                return record->child(i);
        return nullptr;
    }
    // Types into the control of a field of the sheet shown.
    void Type(int fieldID, const QString& text) {
        auto* edit =
            qobject_cast<QLineEdit*>(TSheetBinder::ControlOf(*Current()->FieldByID(fieldID)));
        ASSERT_TRUE(edit) << fieldID;
        Form->activateWindow();
        QApplication::setActiveWindow(Form);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Chinese arrives from the input method as committed text, the rest as keys.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(edit, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(edit, &commit);
            }
        }
    }
    QString Shown(int fieldID) const {
        auto* edit =
            qobject_cast<QLineEdit*>(TSheetBinder::ControlOf(*Current()->FieldByID(fieldID)));
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }
    // Keys as the clerk presses them, each to the widget that has the focus then: text
    // character by character, "\t" Tab, "\x1b" Esc, "\n" Enter.
    void Keys(const QString& keys) {
        Form->activateWindow();
        QApplication::setActiveWindow(Form);
        for (const QChar c : keys) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_TRUE(to) << "nothing has the focus";
            if (c == u'\t')
                QTest::keyClick(to, Qt::Key_Tab);
            else if (c == u'\x1b')
                QTest::keyClick(to, Qt::Key_Escape);
            else if (c == u'\n')
                QTest::keyClick(to, Qt::Key_Return);
            else
                QTest::keyClick(to, c.toLatin1());
            QApplication::processEvents();
        }
    }
    TDBGrid* Grid() const {
        return SheetButton<TDBGrid>([](TDBGrid*) { return true; });
    }
    TDBNavigator* Navigator() const {
        return SheetButton<TDBNavigator>([](TDBNavigator*) { return true; });
    }
    // Clicks a cell of the grid as the mouse does.
    void ClickCell(int row, int column) {
        TDBGrid* g = Grid();
        const QRect r = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    // The grid's rows as shown: 序号/界址点号 of each.
    // The row the grid highlights, and the row of the record the data set stands on (the new
    // record while one is inserted): they must be one.
    int HighlightedRow() const {
        const QModelIndexList selected = Grid()->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? selected.first().row() : -1;
    }
    // The row that shows the record the data set stands on (the new record while inserting).
    int DataSetRow() const {
        const int insert = Grid()->Model()->InsertRow();
        return insert >= 0 ? insert : Grid()->Link().DataSet()->RecNo() - 1;
    }
    // The point number of the record being typed into, as the data set holds it.
    QString RecordTypedInto() const {
        return Grid()->Link().DataSet()->FieldByName("JZDH")->AsString();
    }
    QStringList GridRows() const {
        QStringList out;
        const QAbstractItemModel* m = Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + "/" + m->index(r, 1).data().toString();
        return out;
    }
    // A value of the report file as another program reads it: what was last saved.
    QVariant Stored(const QString& sql) {
        const TRecordSet rows =
            TDatabase::Open(Temp.Path("case.mdb"), TDatabase::TOpenMode::ReadOnly)->Query(sql);
        return rows.RowCount() ? rows.Value(0, 0) : QVariant();
    }
    // A value as the window's connection reads it, with what the window wrote unsaved.
    QVariant Written(const QString& sql) {
        const TRecordSet rows = Data->RecConn()->Query(sql);
        return rows.RowCount() ? rows.Value(0, 0) : QVariant();
    }
};

TEST_F(TwoParcelWindow, TheFirstParcelIsShownTypedIntoAndSavedWhereItIs) {
    QTreeWidgetItem* node = SheetUnder("宗地甲", "宗地基本信息");
    ASSERT_TRUE(node);
    Form->Tree()->setCurrentItem(node);
    EXPECT_EQ(Shown(101202), "宗地甲");
    Type(101201, "430104001001GB00001");
    Type(101204, "岳麓区甲路1号");
    Type(101208, "800");
    Current()->FieldByID(101205)->WriteText("071");
    ASSERT_TRUE(Form->Action("SaveBtn")->isEnabled());
    Form->Action("SaveBtn")->trigger();
    EXPECT_EQ(Stored("select ZL from toSheetZDJBXX where DetailNum1 = 1").toString(),
              "岳麓区甲路1号")
        << Prompts->Texts().join("|").toStdString();
    EXPECT_TRUE(Stored("select ZL from toSheetZDJBXX where DetailNum1 = 2").isNull());
    // The window stays on the parcel that was saved.
    EXPECT_EQ(Form->Tree()->currentItem(), node);
    EXPECT_EQ(Shown(101202), "宗地甲");
    EXPECT_EQ(Shown(101204), "岳麓区甲路1号");
    // The second parcel shows its own row, and a click back shows the first again.
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "宗地基本信息"));
    EXPECT_EQ(Shown(101202), "宗地乙");
    EXPECT_EQ(Shown(101204), "");
    Form->Tree()->setCurrentItem(node);
    EXPECT_EQ(Shown(101204), "岳麓区甲路1号");
}

TEST_F(TwoParcelWindow, DeletingTheFirstParcelKeepsTheSecondAndItsButtons) {
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "宗地基本信息"));
    Type(101204, "岳麓区乙路2号");
    Form->Tree()->setCurrentItem(Find("宗地甲"));
    Prompts->Answers = {"yes"};
    Form->DelRec();
    EXPECT_FALSE(Find("宗地甲"));
    EXPECT_EQ(Written("select count(*) from toSheetZDJBXX").toInt(), 1);
    EXPECT_EQ(Written("select ZL from toSheetZDJBXX where DetailNum1 = 2").toString(),
              "岳麓区乙路2号");
    // The node selected now is the group: its buttons, not those of a record.
    QTreeWidgetItem* now = Form->Tree()->currentItem();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->text(0), "宗地");
    EXPECT_TRUE(Form->Action("AddRecBtn")->isVisible());
    EXPECT_FALSE(Form->Action("DelRecBtn")->isVisible());
}

TEST_F(TwoParcelWindow, TheFileCommandsAddAndClearThePictureOfTheSecondParcel) {
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "界址点成果表"));
    TInSheet* sheet = Current();
    ASSERT_EQ(sheet->InSheetID, 1013);
    auto* field = dynamic_cast<TFileField*>(sheet->FieldByID(101320));
    ASSERT_TRUE(field);
    auto* preview = qobject_cast<TFilePreview*>(TSheetBinder::ControlOf(*field));
    ASSERT_TRUE(preview);
    QAction* add = Form->Action("FileBtn");
    QAction* clear = Form->Action("FileClearBtn");
    // The items show themselves once the window's events have run.
    const auto settle = [] { QApplication::processEvents(); };
    settle();
    EXPECT_FALSE(add->isEnabled());
    Form->activateWindow();
    QApplication::setActiveWindow(Form);
    preview->setFocus();
    settle();
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear yet";

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(Temp.Path("宗地图.jpg"), "JPG"));
    Prompts->Answers = {Temp.Path("宗地图.jpg")};
    add->trigger();
    settle();
    const int parcel = sheet->MainData()->CurDetailNum;
    EXPECT_GT(parcel, 1) << "the second parcel's row";
    const QString name = QString("F1_101320_%1_宗地图.jpg").arg(parcel);
    EXPECT_EQ(field->OwnColumn()->AsString(), name) << Prompts->Texts().join('|').toStdString();
    EXPECT_EQ(preview->Shown(), TFilePreview::TShown::Picture);
    EXPECT_TRUE(clear->isEnabled());

    // A boundary point, which the sheet requires, then 存盘.
    TSheetData* points =
        Form->Controller()->Data(Form->Controller()->IndexOfDataUpper("toSheetJZDD101306"));
    points->DataSet.Append();
    points->DataSet.FieldByName("JZDH")->SetValue("J1");
    points->DataSet.FieldByName("XZB")->SetValue(3100000.5);
    points->DataSet.FieldByName("YZB")->SetValue(38500000.5);
    points->DataSet.Post();
    Form->Action("SaveBtn")->trigger();
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/" + name)))
        << Prompts->Texts().join('|').toStdString();
    EXPECT_EQ(
        Stored(QString("select ZDT from toSheetJZD where DetailNum1 = %1").arg(parcel)).toString(),
        name);

    // Leaving the field turns both commands off; entering it again on.
    TSheetBinder::ControlOf(*sheet->FieldByID(101303))->setFocus();
    settle();
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    preview->setFocus();
    settle();
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    settle();
    EXPECT_TRUE(field->OwnColumn()->IsNull());
    EXPECT_EQ(preview->Shown(), TFilePreview::TShown::Nothing);
    EXPECT_FALSE(clear->isEnabled());
    Form->Action("SaveBtn")->trigger();
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/" + name)));
}

// What leaving a sheet writes is not saved: closing with 否 leaves the file as the last save
// left it, whatever the sheet switches wrote meanwhile.
TEST_F(TwoParcelWindow, ClosingWithoutSavingKeepsWhatWasSavedLast) {
    QTreeWidgetItem* node = SheetUnder("宗地甲", "宗地基本信息");
    Form->Tree()->setCurrentItem(node);
    Type(101201, "430104001001GB00001");
    Type(101204, "岳麓区甲路1号");
    Type(101208, "800");
    Current()->FieldByID(101205)->WriteText("071");
    Form->Action("SaveBtn")->trigger();
    ASSERT_EQ(Stored("select ZL from toSheetZDJBXX where DetailNum1 = 1").toString(),
              "岳麓区甲路1号")
        << Prompts->Texts().join("|").toStdString();
    // The clerk erases the address and the name; the name is required, so 存盘 is refused.
    Type(101204, "");
    Type(101202, "");
    Form->Tree()->setCurrentItem(SheetUnder("宗地甲", "界址点成果表"));
    Form->Tree()->setCurrentItem(node);
    Prompts->Records.clear();
    Form->Action("SaveBtn")->trigger();
    ASSERT_TRUE(Prompts->Texts().join("|").contains("不能为空"))
        << Prompts->Texts().join("|").toStdString();
    EXPECT_TRUE(Written("select ZL from toSheetZDJBXX where DetailNum1 = 1").isNull());
    Prompts->Answers = {"no"};
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Prompts->Texts().last(), "是否保存当前案卷数据？");
    EXPECT_EQ(Stored("select ZL from toSheetZDJBXX where DetailNum1 = 1").toString(),
              "岳麓区甲路1号");
    EXPECT_EQ(Stored("select ZDMC from toSheetZDJBXX where DetailNum1 = 1").toString(), "宗地甲");
}

namespace {

// Qt's warnings of a cell edit that went wrong ("edit: index was invalid").
QStringList gEditWarnings;
void CatchEditWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.startsWith("edit:"))
        gEditWarnings << text;
}

}  // namespace

// The boundary points of a parcel typed into the grid as a clerk types them: the row highlighted
// is always the row typed into, whatever "+", Esc and a click did before.
TEST_F(TwoParcelWindow, ThePointGridTypesIntoTheRowItHighlights) {
    gEditWarnings.clear();
    const QtMessageHandler was = qInstallMessageHandler(CatchEditWarnings);
    Form->Tree()->setCurrentItem(SheetUnder("宗地甲", "界址点成果表"));
    ASSERT_TRUE(Grid() && Navigator());
    const auto plus = [&] { Navigator()->Button(TNavigateButton::Insert)->click(); };
    plus();
    Keys("1\tJ1\t3100000.5\t38500000.5\t\x1b");
    plus();
    Keys("2\tJ2\t3100010.5\t38500010.5\t\x1b");
    plus();
    // The new record stands between J1 and J2, where "+" put it, and has the cursor.
    EXPECT_EQ(GridRows(), QStringList({"1/J1", "/", "2/J2"}));
    EXPECT_EQ(HighlightedRow(), 1);
    EXPECT_EQ(DataSetRow(), 1);
    // A click on the top row's 序号: the empty new record goes, and J1 is highlighted and typed.
    ClickCell(0, 0);
    EXPECT_EQ(GridRows(), QStringList({"1/J1", "2/J2"}));
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(DataSetRow(), 0);
    EXPECT_EQ(RecordTypedInto(), "J1");
    Keys("3\tJ3\t");
    // Typed into the highlighted record; it takes its place by 序号 once it is posted.
    EXPECT_EQ(GridRows(), QStringList({"3/J3", "2/J2"}));
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(DataSetRow(), 0);
    EXPECT_EQ(RecordTypedInto(), "J3");
    EXPECT_EQ(Grid()->currentIndex().column(), 2) << "on to X坐标 of the same record";
    qInstallMessageHandler(was);
    EXPECT_TRUE(gEditWarnings.isEmpty()) << gEditWarnings.join('|').toStdString();
    Form->Action("SaveBtn")->trigger();
    EXPECT_EQ(Stored("select count(*) from toSheetJZDD101306").toInt(), 2)
        << Prompts->Texts().join('|').toStdString();
    EXPECT_EQ(Stored("select JZDH from toSheetJZDD101306 where XH = 2").toString(), "J2");
    EXPECT_EQ(Stored("select XZB from toSheetJZDD101306 where XH = 3").toDouble(), 3100000.5);
}

// "+" and then a click elsewhere, with nothing typed: no empty point is kept or saved.
TEST_F(TwoParcelWindow, ANewPointNothingWasTypedIntoIsDropped) {
    Form->Tree()->setCurrentItem(SheetUnder("宗地甲", "界址点成果表"));
    Navigator()->Button(TNavigateButton::Insert)->click();
    Keys("1\tJ1\t3100000.5\t38500000.5\t");
    Navigator()->Button(TNavigateButton::Insert)->click();
    EXPECT_EQ(Grid()->model()->rowCount(), 2);
    ClickCell(1, 1);
    EXPECT_EQ(GridRows(), QStringList({"1/J1"}));
    // Leaving the sheet drops an empty new point too.
    Navigator()->Button(TNavigateButton::Insert)->click();
    Form->Tree()->setCurrentItem(SheetUnder("宗地甲", "宗地基本信息"));
    Form->Tree()->setCurrentItem(SheetUnder("宗地甲", "界址点成果表"));
    EXPECT_EQ(GridRows(), QStringList({"1/J1"}));
    EXPECT_EQ(Written("select count(*) from toSheetJZDD101306").toInt(), 1);
    EXPECT_EQ(Written("select count(*) from toSheetJZDD101306 where JZDH is null").toInt(), 0);
}

// Many points from the keyboard alone: the new record has the cursor, Tab and Enter go from
// cell to cell and on into a new record after the last, Down on the last row opens one too.
TEST_F(TwoParcelWindow, PointsAreEnteredFromTheKeyboardAlone) {
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "界址点成果表"));
    Form->activateWindow();
    QApplication::setActiveWindow(Form);
    Navigator()->Button(TNavigateButton::Insert)->click();
    EXPECT_EQ(QApplication::focusWidget(), Grid()) << "the new record has the cursor";
    EXPECT_EQ(Grid()->currentIndex().column(), 0);
    // The last cell that takes input is 圈结束标志; past it comes the next point.
    Keys("1\tJ1\n3100000.5\n38500000.5\n\t");
    Keys("2\tJ2\t3100010.5\t38500000.5\t\t");
    EXPECT_EQ(Grid()->model()->rowCount(), 3);
    EXPECT_EQ(DataSetRow(), 2);
    EXPECT_EQ(Grid()->currentIndex().column(), 0);
    Keys("3\tJ3\t3100010.5\t38500010.5\x1b");
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    EXPECT_EQ(DataSetRow(), 3);
    // Down again on the empty new record opens no other.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    // Past the last cell a new point opens, its first cell in an editor; the clerk then goes
    // to another control: the untouched cell gives the new point nothing, and it is dropped.
    Keys("4\tJ4\t3100000.5\t38500010.5\t\t");
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    Prompts->Records.clear();
    TSheetBinder::ControlOf(*Current()->FieldByID(101303))->setFocus();
    QApplication::processEvents();
    Form->Action("SaveBtn")->trigger();
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join('|').toStdString();
    EXPECT_EQ(Stored("select count(*) from toSheetJZDD101306").toInt(), 4)
        << Prompts->Texts().join('|').toStdString();
    EXPECT_EQ(Stored("select JZDH from toSheetJZDD101306 where XH = 3").toString(), "J3");
    EXPECT_EQ(Stored("select YZB from toSheetJZDD101306 where XH = 4").toDouble(), 38500010.5);
}

// A number the record cannot take: after the message the field shows what the record holds,
// and what is computed from it (容积率 from 宗地面积) agrees with that.
TEST_F(TwoParcelWindow, ARefusedNumberLeavesTheFieldAndItsDependantsAgreeing) {
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "宗地基本信息"));
    Type(101209, "2401");
    Type(101208, "1200.50");
    Type(101204, "岳麓区乙路2号");  // leaves the area: it is written
    TClientDataSet& parcels = Current()->MainData()->DataSet;
    ASSERT_DOUBLE_EQ(parcels.FieldByName("ZDMJ")->AsFloat(), 1200.5);
    const double ratio = parcels.FieldByName("RJL")->AsFloat();
    EXPECT_NEAR(ratio, 2401 / 1200.5, 0.01);
    Prompts->Records.clear();
    Type(101208, "12OO.5");
    Type(101204, "岳麓区乙路2号");
    EXPECT_EQ(Prompts->Texts(), QStringList{"输入的浮点数不正确，请重新输入。"});
    EXPECT_DOUBLE_EQ(parcels.FieldByName("ZDMJ")->AsFloat(), 1200.5);
    EXPECT_TRUE(Shown(101208).startsWith("1200.5")) << Shown(101208).toStdString();
    EXPECT_EQ(parcels.FieldByName("RJL")->AsFloat(), ratio);
}

// 全部存盘 refused for a parcel without boundary points says which parcel lacks them.
TEST_F(TwoParcelWindow, ARequiredInputMessageNamesTheParcel) {
    for (const char* parcel : {"宗地甲", "宗地乙"}) {
        Form->Tree()->setCurrentItem(SheetUnder(parcel, "宗地基本信息"));
        Type(101201, "430104001001GB0000" + QString::number(parcel == QString("宗地甲") ? 1 : 2));
        Type(101208, "800");
        Current()->FieldByID(101205)->WriteText("071");
    }
    Form->Tree()->setCurrentItem(SheetUnder("宗地乙", "界址点成果表"));
    Prompts->Records.clear();
    Form->Action("SaveAllBtn")->trigger();
    const QString said = Prompts->Texts().join('|');
    EXPECT_TRUE(said.contains("表单[界址点成果表]（宗地乙）的字段：“")) << said.toStdString();
    EXPECT_FALSE(said.contains("表单[界址点成果表]的字段")) << said.toStdString();
}

// 出让面积 of the case is the parcels' areas together, whichever parcel was shown last; it
// follows an area changed later, and 出让价款 is computed from it.
TEST_F(TwoParcelWindow, TheAreaOfTheCaseIsTheParcelsAreasTogether) {
    const auto area = [&](const char* parcel, const char* value) {
        Form->Tree()->setCurrentItem(SheetUnder(parcel, "宗地基本信息"));
        Type(101208, value);
        Type(101204, "岳麓区");
    };
    area("宗地甲", "850.25");
    area("宗地乙", "1200.5");
    const auto shownOnTheCaseSheet = [&] {
        Form->Tree()->setCurrentItem(Find("出让及审核"));
        EXPECT_EQ(Current()->InSheetID, 1015);
        return Current()->MainData()->DataSet.FieldByName("CRMJ")->AsFloat();
    };
    EXPECT_DOUBLE_EQ(shownOnTheCaseSheet(), 2050.75);
    Type(101503, "100");
    Type(101501, "HT-2026-001");
    EXPECT_DOUBLE_EQ(Current()->MainData()->DataSet.FieldByName("CRJK")->AsFloat(), 205075);
    area("宗地甲", "900");
    EXPECT_DOUBLE_EQ(shownOnTheCaseSheet(), 2100.5);
    EXPECT_DOUBLE_EQ(Current()->MainData()->DataSet.FieldByName("CRJK")->AsFloat(), 210050);
}
