/*
 * Tests the widget layer: TWidgetBuilder turning a parsed form design into Qt widgets, the helpers
 * that translate design colours and edit masks, the data-aware controls, the prompt boxes and the
 * application look. Builder tests parse kDesign with ReadFormStream, build it and look widgets up
 * by design name through Named(). Data-control tests bind each control to a TDataSource over a
 * small TClientDataSet, drive it with simulated keys, clicks and focus moves inside an active
 * window, then check field values, the dataset's state and cursor, and the prompts raised. Several
 * tests rely on focus leaving a control being what writes typed text into the record.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <tuple>

#include "platform/db/client_data_set.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/app_look.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/vcl_values.h"
#include "platform/widgets/widget_builder.h"

namespace {

// A design in the text form format: one scroll box holding a label with font settings, a data edit
// with tag and field, a memo, a hidden disabled edit, a two-column radio group, a page control
// with two sheets, a grid with two columns, a non-visual scripter, a class the builder does not
// know and a top-aligned panel; Memo1's TabOrder 0 and Edit1's 1 drive the focus test.
const char* const kDesign = R"(object DesBox: TScrollBox
  Left = 0
  Top = 0
  Width = 600
  Height = 400
  Color = clBtnFace
  PixelsPerInch = 96
  object Label1: TLabel
    Left = 8
    Top = 10
    Width = 60
    Height = 13
    Caption = '宗地&&面积'
    Font.Color = clRed
    Font.Height = -14
    Font.Name = '宋体'
    Font.Style = [fsBold]
  end
  object Edit1: TDBEdit
    Tag = 1001
    Left = 80
    Top = 8
    Width = 121
    Height = 21
    DataField = 'ZDMJ'
    TabOrder = 1
  end
  object Memo1: TMemo
    Left = 8
    Top = 40
    Width = 185
    Height = 50
    Lines.Strings = (
      '第一行'
      '第二行')
    TabOrder = 0
  end
  object Hidden: TEdit
    Left = 8
    Top = 100
    Width = 10
    Height = 10
    Visible = False
    Enabled = False
  end
  object Group: TRadioGroup
    Left = 220
    Top = 8
    Width = 185
    Height = 60
    Caption = '权利性质'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      '出让'
      '划拨'
      '租赁')
  end
  object Pages: TPageControl
    Left = 220
    Top = 80
    Width = 300
    Height = 150
    object Sheet1: TTabSheet
      Caption = '基本情况'
      object Inner: TLabel
        Left = 4
        Top = 4
        Width = 40
        Height = 13
        Caption = '内页'
      end
    end
    object Sheet2: TTabSheet
      Caption = '界址'
    end
  end
  object Grid: TDBGrid
    Tag = 1
    Left = 8
    Top = 240
    Width = 400
    Height = 120
    Options = [dgTitles, dgColumnResize, dgRowSelect]
    Columns = <
      item
        FieldName = 'JZDH'
        Title.Caption = '界址点号'
        Width = 80
      end
      item
        FieldName = 'X'
        ReadOnly = True
        Visible = False
      end>
  end
  object Scripter1: TDCScripter
  end
  object Odd: TMysteryControl
    Left = 420
    Top = 240
    Width = 100
    Height = 40
  end
  object Top1: TPanel
    Left = 0
    Top = 0
    Width = 50
    Height = 30
    Align = alTop
    Caption = '标题'
  end
end
)";

// Builds kDesign once per test with no parent, so the scroll box becomes a top-level widget owned
// by Root.
class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const TFormReadResult r = ReadFormStream(QByteArray(kDesign));
        ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
        // The design has exactly one top-level object, the scroll box.
        ASSERT_EQ(r.Roots.size(), 1);
        Root.reset(Builder.Build(r.Roots[0], nullptr));
        ASSERT_TRUE(Root);
    }
    template <typename T>
    T* Named(const QString& name) {
        // qobject_cast yields null both when the name is missing and when the widget is of another
        // class, so one ASSERT_TRUE covers both.
        return qobject_cast<T*>(Builder.Named().value(name));
    }
    // Named() points into the tree Root owns; those widgets go when Root is deleted.
    TWidgetBuilder Builder;
    std::unique_ptr<QWidget> Root;
};

TEST_F(BuilderTest, StandardClassesWithTheirProperties) {
    auto* label = Named<QLabel>("Label1");
    ASSERT_TRUE(label);
    // A doubled ampersand in the design stands for one literal ampersand in the label text.
    EXPECT_EQ(label->text(), "宗地&面积");
    EXPECT_EQ(label->pos(), QPoint(8, 10));
    // An auto-sized label grows to show its whole caption.
    EXPECT_GE(label->width(), label->sizeHint().width());
    // The designed width of 60 is kept as a minimum.
    EXPECT_GE(label->width(), 60);
    // A negative Font.Height of -14 becomes a pixel size of 14.
    EXPECT_EQ(label->font().pixelSize(), 14);
    EXPECT_TRUE(label->font().bold());
    // Font.Color sets the palette's WindowText role, here clRed giving pure red.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));

    auto* edit = dynamic_cast<TDBEdit*>(Builder.Named().value("Edit1"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->DataField(), "ZDMJ");
    // The design's Tag and class name stay readable on the built widget.
    EXPECT_EQ(WidgetTag(edit), 1001);
    EXPECT_EQ(WidgetClass(edit), "TDBEdit");

    auto* memo = Named<QPlainTextEdit>("Memo1");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->toPlainText(), "第一行\n第二行");

    auto* hidden = Named<QLineEdit>("Hidden");
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(hidden->isEnabled());

    auto* group = Named<QGroupBox>("Group");
    ASSERT_TRUE(group);
    const auto radios = group->findChildren<QRadioButton*>();
    // The three Items.Strings become three radio buttons, and ItemIndex 1 checks the second.
    ASSERT_EQ(radios.size(), 3);
    EXPECT_EQ(radios[1]->text(), "划拨");
    EXPECT_TRUE(radios[1]->isChecked());
    // A row-by-row layout would put item 2 under item 0, so a differing x shows the items fill
    // each column first.
    EXPECT_NE(radios[0]->x(), radios[2]->x());  // two columns

    auto* pages = Named<QTabWidget>("Pages");
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "基本情况");
    // A sheet's children are placed on that sheet's page widget.
    EXPECT_TRUE(Builder.Named().value("Inner")->parentWidget() == pages->widget(0));

    auto* grid = dynamic_cast<TDBGrid*>(Builder.Named().value("Grid"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->Columns().size(), 2);
    EXPECT_EQ(grid->Columns()[0].Title, "界址点号");
    EXPECT_TRUE(grid->Columns()[1].ReadOnly);
    EXPECT_FALSE(grid->Columns()[1].Visible);
    // The dgRowSelect option turns into whole-row selection.
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);

    // The scripter is read and not built; an unknown class still shows, naming itself.
    EXPECT_FALSE(Builder.Named().contains("Scripter1"));
    QWidget* odd = Builder.Named().value("Odd");
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->isHidden());
    EXPECT_EQ(odd->toolTip(), "TMysteryControl");

    // Children go into the scroll box's page.
    auto* box = qobject_cast<QScrollArea*>(Root.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(label->parentWidget(), box->widget());
}

TEST(Builder, ControlsBuiltIntoAShownParentAreShown) {
    // A sheet is built into the page that is on screen when it is the first one shown.
    QWidget host;
    host.resize(700, 500);
    host.show();
    const TFormReadResult r = ReadFormStream(QByteArray(kDesign));
    ASSERT_TRUE(r.Ok());
    TWidgetBuilder builder;
    // Each child of the root is built on its own with the host as parent, so the scroll box itself
    // is never created.
    for (const TComponentNode& root : r.Roots[0].Children)
        builder.Build(root, &host);
    for (const char* name : {"Label1", "Edit1", "Memo1", "Group", "Pages", "Inner", "Grid"}) {
        QWidget* w = builder.Named().value(name);
        ASSERT_TRUE(w) << name;
        // isVisible holds only when the widget and all its ancestors are shown, so this checks
        // each was really shown and not merely left unhidden.
        EXPECT_TRUE(w->isVisible()) << name;
    }
    // A control designed with Visible = False stays hidden even inside a shown parent.
    EXPECT_TRUE(builder.Named().value("Hidden")->isHidden());
    // The tab control shows its current page only.
    auto* pages = qobject_cast<QTabWidget*>(builder.Named().value("Pages"));
    ASSERT_TRUE(pages);
    EXPECT_FALSE(pages->widget(1)->isVisible());
    // What is shown makes up the design's extent, which the sheet's size is taken from.
    EXPECT_GE(host.childrenRect().right(), 400);
}

TEST_F(BuilderTest, AlignedPanelsFollowTheirParent) {
    QWidget* panel = Builder.Named().value("Top1");
    ASSERT_TRUE(panel);
    Root->show();
    // The panel's parent is the scroll box's page; widening it to 700 must stretch the top-aligned
    // panel across it.
    panel->parentWidget()->resize(700, 500);
    // Lets the resize events reach the panel before its geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(panel->width(), 700);
    EXPECT_EQ(panel->y(), 0);
}

TEST_F(BuilderTest, TabOrderFollowsTheDesign) {
    // Memo1 has TabOrder 0, Edit1 TabOrder 1: the next designed control after the memo (and
    // the memo's own inner widgets) is the edit.
    const QList<QWidget*> designed = Builder.Named().values();
    QWidget* w = Named<QPlainTextEdit>("Memo1")->nextInFocusChain();
    // A null result would mean the chain ran out before reaching another designed control.
    while (w && !designed.contains(w))
        w = w->nextInFocusChain();
    EXPECT_EQ(w, Builder.Named().value("Edit1"));
}

TEST(Builder, DesignsAtOtherResolutionsAreScaled) {
    const TFormReadResult r = ReadFormStream(
        "object L: TLabel\n Left = 120\n Top = 24\n Width = 240\n Height = 24\nend\n");
    ASSERT_TRUE(r.Ok());
    TWidgetBuilder b(120);
    std::unique_ptr<QWidget> w(b.Build(r.Roots[0], nullptr));
    // Every number is scaled by 0.8: Left 120 to 96, Width 240 to 192, and Top and Height 24 to
    // 19.2, kept as 19.
    EXPECT_EQ(w->geometry(), QRect(96, 19, 192, 19));
}

TEST(VclValues, Colors) {
    // Design colours are stored as blue, green, red from the high byte down: 0x0000FF is red, and
    // 0xFF8000 gives red 0x00, green 0x80, blue 0xFF.
    EXPECT_EQ(VclColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(VclColor(0xFF8000), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(VclColorByName("clBtnFace"), QApplication::palette().color(QPalette::Button));
    // 0xFF00000F must give the same colour as clBtnFace, and so must -16777201, which is those
    // same 32 bits read as signed (0xFF00000F minus 2^32).
    EXPECT_EQ(VclColor(0xFF00000F), VclColorByName("clBtnFace"));
    EXPECT_EQ(VclColor(static_cast<qint64>(-16777201)), VclColorByName("clBtnFace"));
    bool ok = true;
    // An unknown name sets ok to false instead of throwing.
    VclColorByName("clNoSuch", &ok);
    EXPECT_FALSE(ok);
}

TEST(VclValues, EditMasks) {
    // Each design mask has three ';' fields and becomes Qt's mask;blank: the middle field and a
    // leading ! are dropped, 0 and 9 swap, L and l become A and a, case marks and escaped literals
    // stay, and an empty mask stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"9999-99-99;1;_", "0000-00-00;_"},
        {"0000-00-00;0;*", "9999-99-99;*"},
        {"!L00;1; ", "A99; "},
        {">LL<ll;1;_", ">AA<aa;_"},
        {"\\(000\\)0000;1;_", "\\(999\\)9999;_"},
        {"", ""},
    };
    for (const auto& [vcl, qt] : cases)
        EXPECT_EQ(QtInputMask(vcl), QString(qt)) << vcl;
}

// ---- data-aware widgets
// ------------------------------------------------------------------------------------

class DataControlTest : public ::testing::Test {
  protected:
    // Widgets made after the window is shown must be shown themselves to take keys.
    template <typename T>
    static T* Shown(T* w) {
        w->show();
        return w;
    }
    void SetUp() override {
        // Columns of text, double, date, integer and single type; only Name and Area are filled
        // below.
        Ds.CreateDataSet({{"Name", {adVarWChar, 20, 0, 0}},
                          {"Area", {adDouble, 8, 15, 0}},
                          {"Flag", {adVarWChar, 2, 0, 0}},
                          {"Code", {adVarWChar, 6, 0, 0}},
                          {"Born", {adDate, 8, 0, 0}},
                          {"Count", {adInteger, 4, 10, 0}},
                          {"Ratio", {adSingle, 4, 7, 0}}});
        // Three records: Name 宗地1 to 宗地3, Area 1.5, 3.0 and 4.5; the other fields are left unset.
        for (int i = 1; i <= 3; ++i) {
            Ds.Append();
            Ds.FieldByName("Name")->SetValue(QString("宗地%1").arg(i));
            Ds.FieldByName("Area")->SetValue(i * 1.5);
            Ds.Post();
        }
        // The cursor starts on record 1 before the source is attached, so a control bound later
        // shows 宗地1.
        Ds.First();
        Source.SetDataSet(&Ds);
        Window.resize(400, 300);
        Window.show();
        // Focus events reach widgets only in the active window, and the tests depend on focus
        // leaving an edit to write it back.
        QApplication::setActiveWindow(&Window);
    }
    // Collects the prompts raised during a test in Records, each with a kind and a text, for the
    // tests to inspect.
    TScopedPrompts Prompts;
    QWidget Window;
    TClientDataSet Ds;
    TDataSource Source;
};

TEST_F(DataControlTest, EditFollowsTheCursorAndWritesOnLeaving) {
    auto* edit = Shown(new TDBEdit(&Window));
    auto* other = Shown(new QLineEdit(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Name");
    EXPECT_EQ(edit->text(), "宗地1");
    Ds.Next();
    // Moving the cursor refreshes the edit with the new record's value.
    EXPECT_EQ(edit->text(), "宗地2");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "ZD-7");
    // The first key puts the dataset into Edit state at once.
    EXPECT_EQ(Ds.State(), TDataSetState::Edit);
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "宗地2");  // not yet written
    other->setFocus();
    // Losing focus writes the typed text into the field.
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "ZD-7");
    // Escape throws typed text away.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "drop");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape brings back the field's current value, the one written above.
    EXPECT_EQ(edit->text(), "ZD-7");
    // A post asks the control for what it holds.
    edit->selectAll();
    QTest::keyClicks(edit, "ZD-8");
    Ds.Post();
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "ZD-8");
}

TEST_F(DataControlTest, ReadOnlyFieldsTakeNoTyping) {
    auto* edit = Shown(new TDBEdit(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Name");
    Ds.FieldByName("Name")->ReadOnly = true;
    // The flag is changed and then the cursor moves; the control shows the flag after that move.
    Ds.First();
    EXPECT_TRUE(edit->isReadOnly());
    edit->setFocus();
    QTest::keyClicks(edit, "x");
    // Typing into the read-only edit leaves the dataset browsing.
    EXPECT_EQ(Ds.State(), TDataSetState::Browse);
    Ds.FieldByName("Name")->ReadOnly = false;
    // Clearing the flag and moving to another record makes the edit writable again.
    Ds.Next();
    EXPECT_FALSE(edit->isReadOnly());
}

TEST_F(DataControlTest, RefusedValuesAreReportedAndLeaveTheFieldAsItWas) {
    auto* edit = Shown(new TDBEdit(&Window));
    auto* other = Shown(new QLineEdit(&Window));
    edit->SetDataSource(&Source);
    // Record 2 is used, so Area starts at 3.0.
    Ds.Next();
    const struct {
        const char *Column, *Typed, *Message, *Good;
    } cases[] = {
        {"Area", "abc", "“abc”不是字段“Area”的有效数值", "2.25"},
        {"Count", "7x", "“7x”不是字段“Count”的有效整数值", "7"},
        {"Born", "someday", "“someday”不是字段“Born”的有效日期值", "2024-03-01"},
    };
    // For each column, bad text raises one error prompt and leaves field and edit as they were;
    // good text then goes in without a new prompt.
    for (const auto& c : cases) {
        // Records is cleared per case so the count checks only this column's prompts.
        Prompts->Records.clear();
        edit->SetDataField(c.Column);
        const QVariant before = Ds.FieldByName(c.Column)->Value();
        const QString shown = edit->text();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.Typed);
        other->setFocus();
        ASSERT_EQ(Prompts->Records.size(), 1) << c.Column;
        EXPECT_EQ(Prompts->Records[0].Kind, "error");
        EXPECT_EQ(Prompts->Records[0].Text, QString::fromUtf8(c.Message));
        EXPECT_EQ(Ds.FieldByName(c.Column)->Value(), before) << c.Column;
        EXPECT_EQ(edit->text(), shown) << c.Column;
        // What is typed next is taken.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.Good);
        other->setFocus();
        EXPECT_EQ(Ds.FieldByName(c.Column)->AsString(), c.Good);
        // Still one prompt: the accepted value raised none.
        EXPECT_EQ(Prompts->Records.size(), 1) << c.Column;
    }
}

// An input emptied or left blank is no value, in a text column as in any other.
TEST_F(DataControlTest, AnEmptiedInputIsNoValue) {
    auto* edit = Shown(new TDBEdit(&Window));
    auto* other = Shown(new QLineEdit(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Name");
    Ds.Next();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    other->setFocus();
    // An emptied text field becomes null, not an empty string.
    EXPECT_TRUE(Ds.FieldByName("Name")->IsNull());
    Ds.Post();
    auto* grid = Shown(new TDBGrid(&Window));
    grid->SetColumns(
        {{"Name", "名称", 100, {}, false, true}, {"Area", "面积", 60, {}, false, true}});
    grid->SetDataSource(&Source);
    TDataSetModel* m = grid->Model();
    // Spaces alone in the text column and an empty string in the number column both store null.
    for (const auto& [column, text] : {std::pair{0, "   "}, std::pair{1, ""}}) {
        EXPECT_TRUE(m->setData(m->index(2, column), text, Qt::EditRole));
        EXPECT_TRUE(m->FieldOf(column)->IsNull()) << column;
    }
    // setData on row 2 moves the cursor to that row's record, number 3.
    EXPECT_EQ(Ds.RecNo(), 3);
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join(' ').toStdString();
}

TEST_F(DataControlTest, MaskedDateEdit) {
    auto* edit = Shown(new TDBEdit(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Born");
    edit->SetEditMask("9999-99-99;1;_");
    edit->setFocus();
    // The cursor goes to the start so the eight digits fill the mask's slots and skip its dashes.
    edit->home(false);
    QTest::keyClicks(edit, "20240301");
    EXPECT_EQ(edit->text(), "2024-03-01");
    // Post converts the masked text to a date without raising a prompt.
    Ds.Post();
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join(' ').toStdString();
    EXPECT_EQ(Ds.FieldByName("Born")->AsDateTime().date(), QDate(2024, 3, 1));
}

TEST_F(DataControlTest, CheckBoxWritesItsValuePair) {
    auto* box = Shown(new TDBCheckBox(&Window));
    // ValueChecked lists values separated by ';': the first is written when checked, and any of
    // them reads as checked, as Y does below.
    box->ValueChecked = "是;Y";
    box->ValueUnchecked = "否";
    box->SetDataSource(&Source);
    box->SetDataField("Flag");
    // With Flag not yet set, the box shows unchecked.
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(Ds.FieldByName("Flag")->AsString(), "是");
    box->click();
    EXPECT_EQ(Ds.FieldByName("Flag")->AsString(), "否");
    Ds.FieldByName("Flag")->SetValue("Y");
    EXPECT_TRUE(box->isChecked());
}

TEST_F(DataControlTest, LookupWritesTheKeyAndDelClears) {
    TClientDataSet codes;
    codes.CreateDataSet({{"DM", {adVarWChar, 6, 0, 0}}, {"MC", {adVarWChar, 20, 0, 0}}});
    for (const auto& [dm, mc] : {std::pair{"071", "城镇住宅用地"}, std::pair{"061", "工业用地"}}) {
        codes.Append();
        codes.FieldByName("DM")->SetValue(dm);
        codes.FieldByName("MC")->SetValue(QString::fromUtf8(mc));
        codes.Post();
    }
    TDataSource list(&codes);
    auto* lookup = Shown(new TDBLookupComboBox(&Window));
    // The combo lists MC then DM from the code set and writes the chosen row's DM into Code.
    lookup->KeyField = "DM";
    lookup->ListField = "MC;DM";
    lookup->SetListSource(&list);
    lookup->SetDataSource(&Source);
    lookup->SetDataField("Code");
    ASSERT_EQ(lookup->count(), 2);
    EXPECT_TRUE(lookup->itemText(1).startsWith("工业用地"));
    // Code is unset, so no item is current.
    EXPECT_EQ(lookup->currentIndex(), -1);
    // Emitting activated acts as the user choosing item 1, 工业用地, whose key is 061.
    lookup->activated(1);
    EXPECT_EQ(Ds.FieldByName("Code")->AsString(), "061");
    EXPECT_EQ(lookup->currentIndex(), 1);
    lookup->setFocus();
    // Delete clears the key field to null and the selection with it.
    QTest::keyClick(lookup, Qt::Key_Delete);
    EXPECT_TRUE(Ds.FieldByName("Code")->IsNull());
    EXPECT_EQ(lookup->currentIndex(), -1);
}

TEST_F(DataControlTest, GridShowsRowsAndEditsCells) {
    auto* grid = Shown(new TDBGrid(&Window));
    // The fifth member set to true makes the Area column read-only.
    grid->SetColumns({{"Name", "名称", 100, {}, false, true},
                      {"Area", "面积", 60, {}, true, true},
                      {"Flag", "标志", 40, {"是", "否"}, false, true}});
    grid->SetDataSource(&Source);
    TDataSetModel* m = grid->Model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_TRUE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "名称");
    // Row 2 is record 3, whose Area is 3 × 1.5 = 4.5.
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), "4.5");
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // read-only column
    // Editing a cell in row 1 moves the cursor to record 2 and changes the field there.
    EXPECT_TRUE(m->setData(m->index(1, 0), "改名", Qt::EditRole));
    EXPECT_EQ(Ds.RecNo(), 2);
    Ds.Post();
    EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString(), "改名");
    // The current row follows the cursor.
    Ds.Last();
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(m->index(0, 0));
    // Choosing a row in the grid moves the cursor to its record.
    EXPECT_EQ(Ds.RecNo(), 1);
    grid->SetReadOnly(true);
    // SetReadOnly on the grid removes editing from every column.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
}

// An area shown with three decimals.
class DisplayFormatTest : public DataControlTest {
  protected:
    void SetUp() override {
        DataControlTest::SetUp();
        Ds.FieldByName("Area")->DisplayFormat = "0.000";
    }
};

TEST_F(DisplayFormatTest, ControlsShowTheFormatAndTheRawValueWhileTyping) {
    auto* edit = Shown(new TDBEdit(&Window));
    auto* other = Shown(new QLineEdit(&Window));
    auto* label = Shown(new TDBText(&Window));
    auto* grid = Shown(new TDBGrid(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Area");
    label->SetDataSource(&Source);
    label->SetDataField("Area");
    grid->SetColumns(
        {{"Name", "名称", 100, {}, false, true}, {"Area", "面积", 60, {}, false, true}});
    grid->SetDataSource(&Source);
    TDataSetModel* m = grid->Model();
    const auto cell = [m](int row, int role = Qt::DisplayRole) {
        return m->data(m->index(row, 1), role).toString();
    };
    EXPECT_EQ(edit->text(), "1.500");
    EXPECT_EQ(label->text(), "1.500");
    EXPECT_EQ(cell(0), "1.500");
    EXPECT_EQ(cell(2), "4.500");
    // The display role shows the format; the edit role gives the raw value.
    EXPECT_EQ(cell(2, Qt::EditRole), "4.5");
    edit->setFocus();
    // Taking focus switches the edit to the raw value for typing.
    EXPECT_EQ(edit->text(), "1.5");
    edit->selectAll();
    QTest::keyClicks(edit, "2.25");
    other->setFocus();
    // After focus leaves, the new value is shown formatted again.
    EXPECT_EQ(edit->text(), "2.250");
    EXPECT_EQ(cell(0), "2.250");  // the row being edited
    Ds.Next();
    // Next moves to record 2, Area 3.0, while row 0 keeps the value typed for it.
    EXPECT_EQ(edit->text(), "3.000");
    EXPECT_EQ(cell(0), "2.250");
    // A text under a format string; one the value does not fit shows the value as it is.
    edit->SetDataField("Name");
    Ds.FieldByName("Name")->DisplayFormat = "第%s号";
    Ds.Last();
    // The text format puts the value where %s stands, so 宗地3 gives 第宗地3号.
    EXPECT_EQ(edit->text(), "第宗地3号");
    Ds.FieldByName("Name")->DisplayFormat = "%s-%s";
    Ds.Prior();
    EXPECT_EQ(edit->text(), "宗地2");
}

TEST_F(DisplayFormatTest, ASingleColumnShowsSevenDigits) {
    auto* edit = Shown(new TDBEdit(&Window));
    auto* grid = Shown(new TDBGrid(&Window));
    edit->SetDataSource(&Source);
    edit->SetDataField("Ratio");
    grid->SetColumns({{"Ratio", "比例", 80, {}, false, true}});
    grid->SetDataSource(&Source);
    // Writes one value into record 1 and the other into record 2, posting each and moving on.
    for (const double v : {39.9800099950025, 0.5}) {
        Ds.FieldByName("Ratio")->SetValue(v);
        Ds.Post();
        Ds.Next();
    }
    Ds.First();
    // Seven significant digits: 39.9800099950025 shows as 39.98001, and 0.5 shows with no padding
    // zeros.
    EXPECT_EQ(edit->text(), "39.98001");
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(0, 0), Qt::DisplayRole), "39.98001");
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(1, 0), Qt::DisplayRole), "0.5");
}

TEST_F(DataControlTest, ALongTextShowsItsBeginningUntilTypedIn) {
    auto* edit = Shown(new TDBEdit(&Window));
    edit->resize(60, 20);
    edit->SetDataSource(&Source);
    edit->SetDataField("Name");
    Ds.FieldByName("Name")->SetValue("2026-12-13 11:17:29");
    Ds.Post();
    // Once the value is shown the cursor stands at the start, so the narrow edit shows the
    // beginning of the text.
    EXPECT_EQ(edit->cursorPosition(), 0);
    Ds.Next();
    Ds.Prior();
    EXPECT_EQ(edit->text(), "2026-12-13 11:17:29");
    // Leaving the record and coming back must again put the cursor at 0.
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_F(DataControlTest, GridCellsTakeTheFieldsEditMask) {
    auto* grid = Shown(new TDBGrid(&Window));
    grid->SetColumns(
        {{"Name", "名称", 100, {}, false, true}, {"Born", "日期", 100, {}, false, true}});
    grid->SetDataSource(&Source);
    // The mask is set on the field after the grid is bound; the cell editor has it when opened.
    Ds.FieldByName("Born")->EditMask = "9999-99-99";
    // A date typed into the mask, then the cell emptied: its literals alone are no date.
    for (const auto& [row, typed, stored] :
         {std::tuple{1, "20240301", QDate(2024, 3, 1)},
          std::tuple{2, "20231231", QDate(2023, 12, 31)}, std::tuple{1, "", QDate()}}) {
        grid->setFocus();
        grid->setCurrentIndex(grid->Model()->index(row, 1));
        // edit() opens the cell editor, which then holds focus.
        grid->edit(grid->currentIndex());
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->inputMask().isEmpty());
        cell->selectAll();
        // The old text is cleared first so only the typed digits remain.
        QTest::keyClick(cell, Qt::Key_Delete);
        cell->home(false);
        QTest::keyClicks(cell, typed);
        // Leaving the cell (Enter would go on to the next one) gives the record its text.
        grid->setFocus();
        // Lets the closing editor hand its text to the model before Post.
        QCoreApplication::processEvents();
        Ds.Post();
        // The cursor is on the edited row's record.
        EXPECT_EQ(Ds.RecNo(), row + 1);
        EXPECT_EQ(Ds.FieldByName("Born")->AsDateTime().date(), stored) << typed;
    }
    // Row 2 keeps its date, shown in the mask's form.
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(2, 1), Qt::DisplayRole), "2023-12-31");
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join(' ').toStdString();
}

// While a record is inserted into the rows of a grid, each row shows its own record, the new
// one standing where it will be, and a click on another row keeps the column.
TEST_F(DataControlTest, ANewRowStandsApartFromTheRowsAroundIt) {
    auto* grid = Shown(new TDBGrid(&Window));
    grid->SetColumns(
        {{"Name", "名称", 100, {}, false, true}, {"Code", "代码", 60, {}, false, true}});
    grid->SetDataSource(&Source);
    TDataSetModel* m = grid->Model();
    const auto names = [m] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0), Qt::DisplayRole).toString();
        return out;
    };
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        // Record 2 is current, so Insert puts the new row before it at row 1 and Append puts it at
        // the end, row 3.
        Ds.SetRecNo(2);
        append ? Ds.Append() : Ds.Insert();
        const int at = append ? 3 : 1;
        EXPECT_EQ(grid->currentIndex().row(), at);
        // The clerk types the code first: the name stays empty.
        EXPECT_TRUE(m->setData(m->index(at, 1), "C1", Qt::EditRole));
        EXPECT_EQ(Ds.State(), TDataSetState::Insert);
        QStringList expected = {"宗地1", "宗地2", "宗地3"};
        expected.insert(at, "");
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(m->data(m->index(at, 1), Qt::DisplayRole), "C1");
        // The row after the new one, or the one before it when the new row is last, shows its own
        // empty Code, not C1.
        EXPECT_EQ(m->data(m->index(at + 1 < 4 ? at + 1 : at - 1, 1), Qt::DisplayRole), "");
        EXPECT_TRUE(m->setData(m->index(at, 0), "新", Qt::EditRole));
        // Another row: the new record is posted and that row becomes current.
        grid->setCurrentIndex(m->index(0, 1));
        EXPECT_EQ(Ds.State(), TDataSetState::Browse);
        EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "宗地1");
        EXPECT_EQ(grid->currentIndex().column(), 1);
        expected[at] = "新";
        EXPECT_EQ(names(), expected);
        // After posting, the new record is number at + 1, 2 when inserted and 4 when appended;
        // deleting it restores three records for the next pass.
        Ds.SetRecNo(at + 1);
        Ds.Delete();
    }
}

TEST_F(DataControlTest, NavigatorButtonsOnAnEmptySet) {
    TClientDataSet empty;
    empty.CreateDataSet({{"Name", {adVarWChar, 20, 0, 0}}});
    TDataSource src(&empty);
    auto* nav = Shown(new TDBNavigator(&Window));
    nav->SetDataSource(&src);
    // With no records, moving and deleting are disabled but inserting is allowed.
    EXPECT_FALSE(nav->Button(TNavigateButton::First)->isEnabled());
    EXPECT_FALSE(nav->Button(TNavigateButton::Delete)->isEnabled());
    EXPECT_TRUE(nav->Button(TNavigateButton::Insert)->isEnabled());
    nav->Click(TNavigateButton::Insert);
    EXPECT_EQ(empty.State(), TDataSetState::Insert);
    // Once inserting, Post becomes available.
    EXPECT_TRUE(nav->Button(TNavigateButton::Post)->isEnabled());
}

TEST_F(DataControlTest, PictureAsksBeforePasting) {
    TClientDataSet pics;
    pics.CreateDataSet({{"Pic", {adLongVarBinary, 0, 0, 0}}});
    TDataSource src(&pics);
    auto* image = Shown(new TDBImage(&Window));
    image->SetDataSource(&src);
    image->SetDataField("Pic");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QApplication::clipboard()->setImage(red);
    bool asked = false;
    // The handler sees the paste first and refuses it by setting allow to false.
    image->OnPasteQuery = [&](TDBImage*, bool& allow) {
        asked = true;
        allow = false;
    };
    image->PasteFromClipboard();
    EXPECT_TRUE(asked);
    // A refused paste leaves the set without records.
    EXPECT_TRUE(pics.IsEmpty());
    image->OnPasteQuery = nullptr;
    // With no handler the paste goes ahead and starts a record on the empty set, which Post then
    // stores.
    image->PasteFromClipboard();
    pics.Post();
    ASSERT_EQ(pics.RecordCount(), 1);
    QImage back;
    // The stored bytes load back as a 4 × 4 image.
    EXPECT_TRUE(back.loadFromData(pics.FieldByName("Pic")->Value().toByteArray()));
    EXPECT_EQ(back.size(), QSize(4, 4));
}

}  // namespace

// Messages written for the Windows boxes break their lines at "\r\n", "\n\r" or a lone "\r";
// the boxes break them there too, in a message and in a question.
TEST(WidgetPrompts, LinesBreakWhereAWindowsMessageBreaksThem) {
    QStringList shown;
    // Reads the text of the box on screen and closes it, letting the blocking call return.
    const auto read = [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->close();
        }
    };
    // A zero timer fires once the box's own event loop runs, after the box is shown.
    QTimer::singleShot(0, read);
    Prompts().Message(TPromptKind::Information, "一\r二\r\n三\n\r四");
    QTimer::singleShot(0, read);
    Prompts().Ask(TPromptKind::Confirmation, "五\r    六", TPromptButtons::YesNo);
    // Each of the three break forms becomes one newline, and the indent after the lone carriage
    // return is kept.
    EXPECT_EQ(shown, QStringList({"一\n二\n三\n四", "五\n    六"}));
}

// Qt's own dialogs and buttons speak Chinese once the translations are loaded.
TEST(AppLook, QtsOwnButtonsSpeakChinese) {
    // An empty path is passed; without the translations the test is skipped, not failed.
    if (!InstallChineseTranslations(QString()))
        GTEST_SKIP() << "Qt's Chinese translations are not installed (qt6-translations-l10n; "
                        "scripts/install-deps.sh installs it)";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "取消");
    // Yes gets its translation together with the mnemonic Y.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), "是(&Y)");
}

// A dialog has a title and a close button, no minimise or maximise buttons.
TEST(AppLook, DialogsHaveNoMinimiseOrMaximiseButtons) {
    // Applies the dialog frame rules to the application, which the dialogs below then use.
    UseDialogFrames(*qApp);
    QDialog dialog;
    dialog.show();
    // The native window exists only after show, and its flags are the ones checked.
    ASSERT_TRUE(dialog.windowHandle());
    EXPECT_TRUE(dialog.isVisible());
    const Qt::WindowFlags flags = dialog.windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    dialog.hide();

    // One that belongs to no window is centred on the window in use, not on the screen; one
    // the program has placed stays where it was put.
    QWidget main;
    main.setGeometry(40, 30, 500, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    QDialog loose;
    loose.resize(200, 100);
    loose.show();
    // Within the frame, which is not known before the window is on the screen.
    EXPECT_LE((loose.geometry().center() - main.geometry().center()).manhattanLength(), 6);
    QDialog placed;
    placed.setGeometry(600, 500, 200, 100);
    placed.show();
    EXPECT_EQ(placed.geometry().topLeft(), QPoint(600, 500));
}
