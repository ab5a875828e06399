/*
 * Tests the sheet helper dialogs. These are the search form that steps a TClientDataSet to
 * matching rows, the field tree loaded from an XML definition with tick and read helpers, the
 * record-name prompt, and the level-numbered tree with its node-text modes. The search fixture
 * fills a small dataset and opens the single shared search form on it. The other tests drive free
 * functions directly, with prompts recorded by TScopedPrompts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/db/client_data_set.h"
#include "platform/ui/prompts.h"
#include "test_support.h"
#include "workspace/sheet_dialogs.h"

namespace {

// The dataset has two text fields. Only JZDH gets a Tag and a caption, so the search form offers
// that field alone. Its rows J1, ABC, xJ1x, abc and J1 are record numbers 1 to 5.
class SearchDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        Ds.CreateDataSet({{"JZDH", {adVarWChar, 10, 0, 0}}, {"Hidden", {adVarWChar, 10, 0, 0}}});
        Ds.FieldByName("JZDH")->Tag = 1;
        Ds.FieldByName("JZDH")->DisplayLabel = "界址点号";
        for (const char* v : {"J1", "ABC", "xJ1x", "abc", "J1"}) {
            Ds.Append();
            Ds.FieldByName("JZDH")->SetValue(QString::fromUtf8(v));
            Ds.Post();
        }
        Ds.First();
        ShowSheetSearch(&Ds);
        Form = SheetSearchForm();
    }
    void TearDown() override { CloseSheetSearch(); }
    // Writes the search edit only when its text differs, then runs one search from the form's
    // current position.
    void Find(const QString& text, bool whole) {
        Form->FieldBox()->setCurrentIndex(0);
        Form->WholeWord()->setChecked(whole);
        if (Form->SearchEdit()->text() != text)
            Form->SearchEdit()->setText(text);
        Form->Search();
    }
    TScopedPrompts Prompts;
    TClientDataSet Ds;
    TSheetSearchForm* Form = nullptr;
};

TEST_F(SearchDialog, RepeatedSearchesWalkOnAndStopAtTheEnd) {
    ASSERT_TRUE(Form);
    ASSERT_EQ(Form->FieldBox()->count(), 1);  // only the columns a field gave its caption
    EXPECT_EQ(Form->FieldBox()->itemText(0), "界址点号");
    // A search without a chosen field prompts first. With a field but no text, it prompts for the
    // text.
    Form->Search();
    EXPECT_EQ(Prompts->Texts().last(), "请选择查找的字段");
    Form->FieldBox()->setCurrentIndex(0);
    Form->Search();
    EXPECT_EQ(Prompts->Texts().last(), "请填写查找的字符");
    Find("J1", false);
    EXPECT_EQ(Ds.RecNo(), 1);  // the first search starts at the current row
    Find("J1", false);
    // A partial match finds J1 inside xJ1x at row 3 and then row 5. The next search reports the
    // end and leaves row 5 current.
    EXPECT_EQ(Ds.RecNo(), 3);
    Find("J1", false);
    EXPECT_EQ(Ds.RecNo(), 5);
    Prompts->Records.clear();
    Find("J1", false);
    EXPECT_EQ(Prompts->Texts(), QStringList({"查找结束"}));
    EXPECT_EQ(Ds.RecNo(), 5);
}

TEST_F(SearchDialog, WholeWordAndCase) {
    Find("abc", true);
    // Whole-word "abc" skips "ABC" at row 2 and stops at row 4, so matching respects case.
    EXPECT_EQ(Ds.RecNo(), 4);
    Ds.First();
    Prompts->Records.clear();
    Find("AB", true);
    EXPECT_EQ(Prompts->Texts(), QStringList({"未找到匹配的字符"}));
    // A failed search leaves the current row unchanged.
    EXPECT_EQ(Ds.RecNo(), 1);
    Find("AB", false);
    EXPECT_EQ(Ds.RecNo(), 2);
    // Opening another closes this one.
    ShowSheetSearch(&Ds);
    EXPECT_NE(SheetSearchForm(), nullptr);
}

TEST(DetailColumns, TreeFromTheDefinitionFile) {
    TTempFolder t;
    t.Write(
        "101306.xml",
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fields title=\"界址点显示列\"><group title=\"坐标\">"
            "<f title=\"X坐标\" fieldID=\"101303\"/><f title=\"Y坐标\" fieldID=\"101304\"/></group>"
            "<f title=\"界标类型\" fieldID=\"101305\"/></fields>"));
    QTreeWidget tree;
    QString title, error;
    // The group of two fields and the loose field give two top-level items.
    ASSERT_TRUE(LoadDetailFieldTree(t.Path("101306.xml"), &tree, title, error))
        << error.toStdString();
    EXPECT_EQ(title, "界址点显示列");
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    // A heading never comes back, even when "0" is in the list.
    TickFields(&tree, {"0", "101304", "101305"});
    EXPECT_EQ(TickedFields(&tree), "101304,101305");
    TickFields(&tree, {});
    EXPECT_EQ(TickedFields(&tree), "");
    // An unclosed f element makes loading fail with an error message.
    t.Write("bad.xml", "<fields title=\"x\"><f></fields>");
    QTreeWidget bad;
    EXPECT_FALSE(LoadDetailFieldTree(t.Path("bad.xml"), &bad, title, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RecordName, TrimmedAndNeverBlank) {
    TScopedPrompts prompts;
    // A blank answer is rejected with a message and asked again. The accepted name is trimmed.
    prompts->Answers = {"   ", "  宗地甲  "};
    EXPECT_EQ(AskRecordName("请填写宗地的名称:  "), "宗地甲");
    EXPECT_EQ(prompts->Texts(), QStringList({"请填写宗地的名称:  ", "记录名称不能为空，请重新填写!",
                                             "请填写宗地的名称:  "}));
    prompts->Answers = {"cancel"};
    // Cancelling returns an empty string.
    EXPECT_EQ(AskRecordName("x"), "");
}

TEST(FieldSelection, LevelsMakeTheTreeAndModesTheText) {
    QList<TColumnInfo> cols = {{"iLevel", {adInteger, 4, 10, 0}},
                               {"ItemText", {adVarWChar, 50, 0, 0}},
                               {"ItemID", {adInteger, 4, 10, 0}}};
    // Rows are level, text and ID. Level-2 rows nest under the preceding level-1 row, so 岳麓区 and
    // 天心区 fall under 长沙市.
    std::vector<QVariant> cells = {1, "长沙市", 1, 2, "岳麓区", 2, 2, "天心区", 3, 1, "株洲市", 4};
    const TRecordSet rows(cols, cells);
    QTreeWidget tree;
    BuildLevelTree(&tree, rows);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    QTreeWidgetItem* second = tree.topLevelItem(0)->child(1);
    // Mode 1 joins the node with its parents using ";", and mode 2 gives the node's own text. A
    // null node gives an empty string.
    EXPECT_EQ(LevelNodeText(second, 1), "天心区;长沙市");
    EXPECT_EQ(LevelNodeText(second, 2), "天心区");
    EXPECT_EQ(LevelNodeText(nullptr, 1), "");
}

}  // namespace
