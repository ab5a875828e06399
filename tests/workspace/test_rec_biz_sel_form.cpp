/*
 * Tests the business-selection dialog TRecBizSelForm and the SelectBusiness helper that wraps it.
 * Small helpers build in-memory group and group-business record sets, and turn the dialog's tree
 * into one compact string so a whole layout can be checked in a single assertion. Each test fills
 * the dialog through BuildView or Prepare, then drives check states, buttons and the documents
 * panel, and reads back the chosen ID and name, the geometry and the recorded prompts.
 * TScopedPrompts records message boxes instead of showing them. SelectBusiness tests queue a
 * zero-delay timer, so they can act on the modal dialog once its event loop is running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "platform/ui/prompts.h"
#include "workspace/rec_biz_sel_form.h"
#include "workspace_fixture.h"

namespace {

// Builds a record set whose columns carry only a name. The rows are flattened row by row into one
// cell vector, so every row must hold exactly one value per column: 3 columns and 4 rows give 12
// cells.
TRecordSet Rows(const QStringList& columns, const QList<QVariantList>& rows) {
    QList<TColumnInfo> cols;
    for (const QString& c : columns) {
        TColumnInfo info;
        info.Name = c;
        cols << info;
    }
    std::vector<QVariant> cells;
    for (const QVariantList& r : rows)
        cells.insert(cells.end(), r.begin(), r.end());
    return TRecordSet(cols, cells);
}

// Each group row has an id, a name and a nesting level. The tests show that the tree shape comes
// from these levels taken in row order.
TRecordSet Groups(const QList<QVariantList>& rows) {
    return Rows({"GroupID", "GroupName", "GroupLevel"}, rows);
}
// Each row links a group to a business with a display order. A GroupID of -1 puts the business at
// the top level, as the first test checks.
TRecordSet GroupBizs(const QList<QVariantList>& rows) {
    return Rows({"GroupID", "BizID", "BizName", "displayorder"}, rows);
}

// The tree as text: "node(child,child),node".
QString Dump(QTreeWidgetItem* node) {
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << Dump(node->child(i));
    // Leaves print their bare text. Only nodes with children get a bracketed list, so "a(b,c)" is
    // node a with two children.
    return node->text(0) + (children.isEmpty() ? QString() : "(" + children.join(",") + ")");
}
// Joins the top-level items with commas, the same form used for a node's children.
QString Dump(const TRecBizSelForm& form) {
    QStringList roots;
    for (int i = 0; i < form.GroupBizTree()->topLevelItemCount(); ++i)
        roots << Dump(form.GroupBizTree()->topLevelItem(i));
    return roots.join(",");
}

// Searches every depth of the tree for an exact text match and returns the first hit, or null when
// none matches.
QTreeWidgetItem* Node(const TRecBizSelForm& form, const QString& text) {
    const auto found = form.GroupBizTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Collects only the non-empty text blocks of the documents panel, so blank separator lines are not
// counted. An empty result means nothing is listed.
QStringList DocLines(const TRecBizSelForm& form) {
    QStringList lines;
    for (QTextBlock b = form.ImpDocList()->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            lines << b.text();
    return lines;
}

// The second program's ID is two past the base, and the tree test reads it back as 100000003.
const QList<TOutReportProgram> kPrograms = {{"国土部报盘", "/opt/x/report", kOutProgramBaseID},
                                            {"测绘报盘", "/opt/y/report", kOutProgramBaseID + 2}};

TEST(RecBizSelForm, GroupLevelsBuildTheTree) {
    TRecBizSelForm form;
    // Levels 1, 2, 3 chain 甲 over 乙 over 丙, and 丁 at level 1 starts a new root. Businesses 102 and
    // 103 arrive out of order but are shown by display order. Business 104 (group -1) sits at the
    // top level, and the programs go under one extra node at the end.
    form.BuildView(Groups({{1, "甲", 1}, {2, "乙", 2}, {3, "丙", 3}, {4, "丁", 1}}),
                   GroupBizs({{3, 101, "业务一", 1},
                              {4, 103, "业务三", 2},
                              {4, 102, "业务二", 1},
                              {-1, 104, "业务四", 1}}),
                   kPrograms);
    EXPECT_TRUE(form.TreeMode());
    EXPECT_EQ(
        Dump(form),
        "甲(乙(丙(业务一))),丁(业务二,业务三),业务四,部下发电子报盘系统(国土部报盘,测绘报盘)");
    EXPECT_EQ(Node(form, "测绘报盘")->data(0, TRecBizSelForm::kIdRole).toInt(), 100000003);
    // Group nodes cannot be ticked. Only business and program leaves carry a check box.
    EXPECT_FALSE(Node(form, "甲")->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(Node(form, "业务一")->flags() & Qt::ItemIsUserCheckable);
}

TEST(RecBizSelForm, GroupsLeftEmptyAreRemovedUpwards) {
    TRecBizSelForm form;
    // A group's businesses come before its subgroups; a deeper jump goes below the row before.
    form.BuildView(Groups({{1, "土地", 1},
                           {2, "首次", 2},
                           {3, "转移", 2},
                           {4, "他项", 1},
                           {5, "抵押", 2},
                           {6, "查封", 1},
                           {7, "预告", 3}}),
                   GroupBizs({{2, 101, "业务一", 1}, {1, 105, "业务五", 1}, {7, 106, "业务六", 1}}),
                   {});
    // 转移, 他项 and 抵押 hold no businesses and are dropped. 预告 (level 3) follows level-1 查封 and hangs
    // directly under it.
    EXPECT_EQ(Dump(form), "土地(业务五,首次(业务一)),查封(预告(业务六))");
}

TEST(RecBizSelForm, WithoutGroupsTheDialogIsAPlainList) {
    TRecBizSelForm form;
    form.Prepare({{"业务一", 101}, {"业务二", 102}}, "电子报件数据类型", kPrograms);
    // An empty group record set switches the dialog to list mode, and the program entries are not
    // shown in it.
    form.BuildView(TRecordSet(), GroupBizs({}), kPrograms);
    EXPECT_FALSE(form.TreeMode());
    EXPECT_TRUE(form.BizList()->isVisibleTo(&form));
    EXPECT_FALSE(form.GroupBizTree()->isVisibleTo(&form));
    EXPECT_FALSE(form.ImpDocBtn()->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), "电子报件数据类型");
    EXPECT_EQ(form.TitleLabel()->text(), "请选择电子报件数据类型");
    // Width 343 with the buttons at 97 and 191 is the closed layout. The same width comes back
    // when the documents panel is closed again.
    EXPECT_EQ(form.width(), 343);
    EXPECT_EQ(form.OkBtn()->x(), 97);
    EXPECT_EQ(form.CancelBtn()->x(), 191);
}

TEST(RecBizSelForm, OnlyOneEntryStaysTicked) {
    TScopedPrompts prompts;
    TRecBizSelForm list;
    list.Prepare({{"业务一", 101}, {"业务二", 102}}, "电子报件数据类型", {});
    // Pressing OK with nothing ticked raises a prompt and leaves the dialog unaccepted.
    list.OkBtn()->click();
    EXPECT_EQ(prompts->Texts(), QStringList{"未选择电子报件数据类型！"});
    EXPECT_NE(list.result(), QDialog::Accepted);
    list.BizList()->item(0)->setCheckState(Qt::Checked);
    // Ticking a second entry unticks the first, so SelCount never goes above one.
    list.BizList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(list.BizList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.ChosenID(), 102);
    list.BizList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list.SelCount(), 0);

    // In tree mode the single-tick rule spans businesses and program entries alike.
    TRecBizSelForm tree;
    tree.BuildView(Groups({{1, "甲", 1}}),
                   GroupBizs({{1, 101, "业务一", 1}, {1, 102, "业务二", 2}}), kPrograms);
    Node(tree, "业务一")->setCheckState(0, Qt::Checked);
    Node(tree, "测绘报盘")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Node(tree, "业务一")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree.ChosenID(), kOutProgramBaseID + 2);
    Node(tree, "业务二")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Node(tree, "测绘报盘")->checkState(0), Qt::Unchecked);
    tree.OkBtn()->click();
    EXPECT_EQ(tree.result(), QDialog::Accepted);
    EXPECT_EQ(tree.ChosenID(), 102);
    EXPECT_EQ(tree.ChosenName(), "业务二");
}

TEST(RecBizSelForm, AnEmptyListShowsNoDialog) {
    TScopedPrompts prompts;
    int id = 5;
    QString name;
    // An empty list returns -1 without opening a dialog, and id keeps its old value of 5.
    EXPECT_EQ(SelectBusiness({}, "电子报件数据类型", kPrograms, id, name), -1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(prompts->Texts(), QStringList{"没有电子报件数据类型"});
}

TEST(RecBizSelForm, SelectBusinessReturnsTheConfirmedChoice) {
    TProgramFolder folder;
    TScopedPrompts prompts;
    // The timer fires once the modal loop of SelectBusiness has started, so activeModalWidget is
    // the dialog. Inside the program folder the dialog shows a tree, so the entry is ticked as a
    // tree node.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TRecBizSelForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        Node(*form, "土地抵押权登记")->setCheckState(0, Qt::Checked);
        form->OkBtn()->click();
    });
    int id = 0;
    QString name;
    EXPECT_EQ(SelectBusiness({{"国有建设用地使用权首次登记", 101}, {"土地抵押权登记", 102}},
                             "电子报件数据类型", {}, id, name),
              0);
    EXPECT_EQ(id, 102);
    EXPECT_EQ(name, "土地抵押权登记");

    // Cancelled; shown centred on the window it was asked from.
    QWidget main;
    main.setGeometry(150, 120, 1000, 700);
    main.show();
    QPoint shownAt;
    QTimer::singleShot(0, [&] {
        QWidget* form = QApplication::activeModalWidget();
        shownAt = form->geometry().center();
        form->close();
    });
    // Closing the dialog without OK returns -1.
    EXPECT_EQ(SelectBusiness({{"土地抵押权登记", 102}}, "电子报件数据类型", {}, id, name, &main),
              -1);
    // Within what Qt allows for the frames a window manager adds.
    EXPECT_LE((shownAt - main.geometry().center()).manhattanLength(), 60)
        << shownAt.x() << "," << shownAt.y();
}

TEST(RecBizSelForm, SampleGroupsAndTheDocumentPanel) {
    TProgramFolder folder;
    TRecBizSelForm form;
    // Inside the program folder, Prepare groups the plain list by the sample groups. 104 belongs
    // to none of them and stays at the top level.
    form.Prepare({{"国有建设用地使用权首次登记", 101},
                  {"土地抵押权登记", 102},
                  {"土地用途变更登记", 103},
                  {"土地登记资料查询申请", 104}},
                 "电子报件数据类型", {});
    EXPECT_EQ(Dump(form),
              "土地登记(首次登记(国有建设用地使用权首次登记),变更登记(土地用途变更登记)),"
              "他项权利登记(抵押权登记(土地抵押权登记)),土地登记资料查询申请");

    Node(form, "土地用途变更登记")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(DocLines(form).isEmpty());  // the panel is closed
    form.ImpDocBtn()->click();
    // Opening the panel widens the dialog to 779, moves the buttons to 377 and 516, and flips the
    // arrow on the button.
    EXPECT_EQ(form.ImpDocBtn()->text(), "要件列表   <<");
    EXPECT_EQ(form.width(), 779);
    EXPECT_EQ(form.OkBtn()->x(), 377);
    EXPECT_EQ(form.CancelBtn()->x(), 516);
    EXPECT_EQ(DocLines(form), QStringList({"土地用途变更登记申请书（原件）",
                                           "规划变更批准文件（复印件）", "出让合同补充协议（原件）",
                                           "补缴土地出让价款凭证（复印件）", "原土地权属证书"}));
    Node(form, "国有建设用地使用权首次登记")->setCheckState(0, Qt::Checked);
    // Ticking the second business unticks the first, so the panel now shows the 8 documents of
    // business 101. Unticking that one empties the panel.
    EXPECT_EQ(DocLines(form).size(), 8);
    Node(form, "国有建设用地使用权首次登记")->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(DocLines(form).isEmpty());
    EXPECT_EQ(form.SelCount(), 0);
    form.ImpDocBtn()->click();
    EXPECT_EQ(form.width(), 343);
    EXPECT_EQ(form.ImpDocBtn()->text(), "要件列表   >>");

    // An alias that names a document group lists only that group's documents.
    const TRecordSet docs = TRecBizSelForm::QueryImpDocs(101, "国有建设用地使用权首次登记（划拨）");
    QList<int> ids;
    for (int r = 0; r < docs.RowCount(); ++r)
        ids << docs.Value(r, "ImpDocID").toInt();
    EXPECT_EQ(ids, QList<int>({10101, 10102, 10105, 10106, 10107}));
}

}  // namespace
