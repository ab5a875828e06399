/*
 * Opens the fill-in window through the shared fixture for a given number and checks its tree,
 * tabs, toolbar actions, group records, closing questions, notifications and document panel.
 * Prompts answers every question: tests queue answers and read back the texts shown. Edits go
 * through the window's own connection and reach case.mdb only on a save, so tests that check the
 * file reopen it after one. Find looks up tree items by their caption.
 */
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "data/app_state.h"
#include "data/data_main.h"
#include "impdoc/imp_docs.h"
#include "impdoc/views/page_viewer.h"
#include "in_sheet_window_fixture.h"
#include "sheets/binding/file_preview.h"
#include "sheets/file_field.h"
#include "workspace/imp_doc_panel.h"
#include "workspace/in_sheet_edit_form.h"

namespace {

class InSheetWindow : public InSheetWindowFixture {
  protected:
    TInSheetEditForm* Open(int biz) {
        // OpenWindow sets the fixture's Form, which is returned for convenience.
        OpenWindow(biz);
        return Form;
    }
    QStringList TopCaptions() const {
        QStringList out;
        // Collects the top-level captions in tree order.
        for (int i = 0; i < Form->Tree()->topLevelItemCount(); ++i)
            out << Form->Tree()->topLevelItem(i)->text(0);
        return out;
    }
};

TEST_F(InSheetWindow, TreeShowsGroupsThenSheets) {
    Open(101);
    EXPECT_EQ(Form->windowTitle(), "填表-当前案卷:案卷.mdb");
    EXPECT_EQ(TopCaptions(), QStringList({"宗地", "出让及审核", "土地登记申请书",
                                          "土地出让价款缴纳情况", "审核意见"}));
    // The first selectable node is the tab group: its sheets are the tabs.
    ASSERT_EQ(Form->Tree()->currentItem()->text(0), "出让及审核");
    ASSERT_EQ(Form->Tabs()->count(), 2);
    EXPECT_EQ(Form->Tabs()->tabText(1), "审核意见");
    EXPECT_EQ(Form->Tabs()->currentIndex(), 0);
    // On the first tab the previous-page action is off; after NextPage reaches the last tab, the
    // next-page action is off too.
    EXPECT_FALSE(Form->Action("PrePageBtn")->isEnabled());
    Form->NextPage();
    EXPECT_EQ(Form->Tabs()->currentIndex(), 1);
    EXPECT_FALSE(Form->Action("NextPageBtn")->isEnabled());
    // One case: no case switching.
    EXPECT_FALSE(Form->Action("NextRecBtn")->isVisible());
}

TEST_F(InSheetWindow, AGroupWithoutRecordsGetsOneAndFoldsIt) {
    Open(103);
    EXPECT_EQ(Main->Query("select count(*) from tcBiz").Value(0, 0).toInt() > 0, true);
    // Written through the window's connection; it reaches the file with the next save.
    TDatabase* check = Data->RecConn();
    EXPECT_EQ(
        check->Query("select count(*) from toBiz103GroupInfo where RecID = 1 and GroupID = 31")
            .Value(0, 0)
            .toInt(),
        1);
    QTreeWidgetItem* group = Find("变更宗地");
    ASSERT_TRUE(group);
    // The single record is folded: the sheets hang under the group itself.
    ASSERT_GT(group->childCount(), 0);
    EXPECT_NE(group->child(0)->data(0, Qt::UserRole).toInt(), kNodeGroupRecord);
}

TEST_F(InSheetWindow, GroupRecordsAreAddedRenamedAndDeleted) {
    Open(101);
    QTreeWidgetItem* group = Find("宗地");
    ASSERT_TRUE(group);
    Form->Tree()->setCurrentItem(group);
    EXPECT_TRUE(Form->Action("AddRecBtn")->isVisible());
    Prompts->Answers = {"  宗地甲  "};
    Form->AddRec();
    Prompts->Answers = {"宗地乙"};
    Form->Tree()->setCurrentItem(Find("宗地"));
    Form->AddRec();
    ASSERT_TRUE(Find("宗地甲"));  // the name is trimmed
    ASSERT_TRUE(Find("宗地乙"));
    EXPECT_EQ(Find("宗地甲")->data(0, Qt::UserRole).toInt(), kNodeGroupRecord);
    // The parcel's own sheets and the owner subgroup hang under the record.
    QStringList under;
    for (int i = 0; i < Find("宗地甲")->childCount(); ++i)
        under << Find("宗地甲")->child(i)->text(0);
    EXPECT_EQ(under, QStringList({"宗地基本信息", "界址点成果表", "权利人"}));
    Form->Tree()->setCurrentItem(Find("宗地乙"));
    Prompts->Answers = {"宗地丙"};
    Form->ModRecName();
    ASSERT_TRUE(Find("宗地丙"));
    Form->Tree()->setCurrentItem(Find("宗地丙"));
    // Cancel keeps the record; with no answers left, the following DelRec is taken as OK.
    Prompts->Answers = {"cancel"};
    Form->DelRec();
    EXPECT_TRUE(Find("宗地丙"));
    EXPECT_EQ(Prompts->Texts().last(), "确实要删除\"宗地丙\"节点下所有关联表单吗？");
    Form->DelRec();  // answered OK
    EXPECT_FALSE(Find("宗地丙"));
    auto check = TDatabase::Open(Temp.Path("case.mdb"));
    // After two adds and one delete, one record of group 11 is in case.mdb.
    EXPECT_EQ(check->Query("select count(*) from toBiz101GroupInfo where GroupID = 11")
                  .Value(0, 0)
                  .toInt(),
              1);
}

TEST_F(InSheetWindow, ClosingANewFileAsksAndCancelKeepsIt) {
    Open(101);
    // The new flag makes close ask whether to save; cancel blocks the close and the handler is not
    // called.
    Form->SetNewFlag(true);
    bool closed = false;
    Form->SetCloseHandler([&](TCaseWindow*) { closed = true; });
    Prompts->Answers = {"cancel"};
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(closed);
    EXPECT_EQ(Prompts->Texts().last(), "是否保存当前案卷数据？");
    // Delete-on-close is turned off so the successful close does not free Form under the fixture.
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    // No closes without saving, and the close handler runs.
    Prompts->Answers = {"no"};
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(closed);
}

TEST_F(InSheetWindow, SheetNodesShowTheirSheets) {
    Open(101);
    QTreeWidgetItem* sheet = Find("土地登记申请书");
    ASSERT_TRUE(sheet);
    Form->Tree()->setCurrentItem(sheet);
    EXPECT_TRUE(Form->Action("SaveBtn")->isVisible());
    TInSheetCtrl* c = Form->Controller();
    ASSERT_GE(c->CurrentSheet, 0);
    EXPECT_EQ(c->Sheet(c->CurrentSheet)->InSheetName, "土地登记申请书");
    EXPECT_TRUE(c->Sheet(c->CurrentSheet)->Built);
    EXPECT_FALSE(Form->Tabs()->isVisible());
    // Pictures of the window, for a person to look at.
    if (const QString dir = qEnvironmentVariable("FILORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        Form->resize(1200, 800);
        Form->grab().save(dir + "/window_sheet.png");
        Form->Tree()->setCurrentItem(Find("出让及审核"));
        Form->grab().save(dir + "/window_tabs.png");
    }
}

TEST_F(InSheetWindow, TheSheetShownFirstIsBuiltAtItsDesignSizeWithItsControls) {
    // The first sheet is built into the page that is already on screen.
    const struct {
        int Biz;
        int Sheet;
        int Fields;  // fields with a control of their own in the design
    } cases[] = {{102, 1021, 13}, {104, 1041, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Biz);
        Open(c.Biz);
        TInSheetCtrl* ctrl = Form->Controller();
        ASSERT_GE(ctrl->CurrentSheet, 0);
        TInSheet* sheet = ctrl->Sheet(ctrl->CurrentSheet);
        ASSERT_EQ(sheet->InSheetID, c.Sheet);
        // Both columns of the design and its rows.
        EXPECT_GE(TSheetBinder::ContainerOf(*sheet)->minimumWidth(), 736);
        EXPECT_GE(TSheetBinder::ContainerOf(*sheet)->minimumHeight(), 200);
        EXPECT_EQ(TSheetBinder::ContainerOf(*sheet)->size(),
                  TSheetBinder::ContainerOf(*sheet)->minimumSize());
        int shown = 0;
        for (const auto& f : sheet->Fields)
            if (QWidget* c = TSheetBinder::ControlOf(*f); c && c->isVisible())
                ++shown;
        EXPECT_EQ(shown, c.Fields);
        // The window is freed and nulled before the next case opens another, so the fixture does
        // not free it again.
        delete Form;
        Form = nullptr;
    }
}

TEST_F(InSheetWindow, NotificationsForThisCaseOnly) {
    Open(101);
    TInSheetCtrl* c = Form->Controller();
    Form->Tree()->setCurrentItem(Find("土地登记申请书"));
    TInSheet* sheet = c->Sheet(c->CurrentSheet);
    sheet->FieldByID(101101)->WriteText("甲公司");
    // Another case's message changes nothing.
    Form->Notify(TInSheetEditForm::kSaveAllQuiet, 2);
    EXPECT_GT(c->ModifiedCount, 0);
    // The quiet save for this case writes the edit and clears ModifiedCount.
    Form->Notify(TInSheetEditForm::kSaveAllQuiet, 1);
    EXPECT_EQ(c->ModifiedCount, 0);
    auto check = TDatabase::Open(Temp.Path("case.mdb"));
    EXPECT_EQ(
        check->Query("select SQRMC from toSheetTDDJSQS where RecID = 1").Value(0, 0).toString(),
        "甲公司");
    // The file is changed behind the window, and kReopenAll reloads the sheet from it.
    check->Execute("update toSheetTDDJSQS set SQRMC = '乙公司' where RecID = 1");
    Form->Notify(TInSheetEditForm::kReopenAll, 1);
    EXPECT_EQ(sheet->FieldByID(101101)->GetText(), "乙公司");
    Form->Notify(TInSheetEditForm::kRebuildTree, 1);
    EXPECT_EQ(Form->Tree()->currentItem()->text(0), "土地登记申请书");  // the position is kept
}

TEST_F(InSheetWindow, TheDocumentPanelShowsThePagesInPlaceOfTheSheet) {
    SetCurReportFile(Temp.Path("case.mdb"));
    {
        // The documents are built in a scope so docs is gone before the window opens: two pages
        // for the first, none for the second yet.
        TImpDocCase docs(*Rec, *Main, {1, 101, 0, Temp.Path("case.mdb")});
        ASSERT_EQ(docs.Prepare(), 0);
        docs.Load(TImpDocScope::All());
        QImage page(30, 20, QImage::Format_RGB32);
        page.fill(Qt::gray);
        page.save(Temp.Path("a.jpg"));
        page.save(Temp.Path("b.tif"));
        TImpDoc* id = docs.NewDocument("申请人身份证明");
        docs.AddPage(id, Temp.Path("a.jpg"));
        docs.AddPage(id, Temp.Path("b.tif"));
        docs.NewDocument("授权委托书");
        ASSERT_TRUE(docs.Save());
        // Removing the working copies makes the window fetch the pages itself.
        docs.RemoveWorkingCopies();
    }
    // A page kept by a file server cannot be fetched here.
    Rec->Execute(
        "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocSaveType, "
        "ImpDocStorageLoc, ImpDocContentID) values (1, 2, 1, 1, 'case\\R1_2_1_x.jpg', 9)");
    // prompts records this test's prompts; the checks below read it.
    TScopedPrompts prompts;
    Open(101);
    TImpDocPanel* panel = Form->DocPanel();
    ASSERT_TRUE(panel->TreePart()->isVisible());
    ASSERT_EQ(panel->Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(panel->Tree()->topLevelItem(0)->text(0), "申请人身份证明(2)");
    EXPECT_EQ(panel->Tree()->topLevelItem(1)->text(0), "授权委托书(1)");

    panel->ShowDocument(panel->Tree()->topLevelItem(0));
    EXPECT_TRUE(panel->PreviewPart()->isVisible());
    EXPECT_EQ(panel->PageList()->count(), 2);
    // Page 2 is the .tif file and is shown as an image.
    panel->ShowPage(2);
    EXPECT_EQ(panel->Viewer()->Kind(), TPageViewer::TPageKind::Image);
    EXPECT_TRUE(prompts->Records.isEmpty());

    // The second document's only page has save type 1 and cannot be fetched, giving two prompts:
    // the failed file name, then that the file is gone.
    panel->ShowDocument(panel->Tree()->topLevelItem(1));
    EXPECT_EQ(prompts->Texts(), QStringList({"获取以下文件失败：\n\rR1_2_1_x.jpg",
                                             "该要件对应的文件已不存在或不可访问！"}));
    // Choosing a sheet brings the sheet back.
    Form->Tree()->setCurrentItem(Find("土地登记申请书"));
    EXPECT_FALSE(panel->PreviewPart()->isVisible());
}

}  // namespace

// Moving between sheets and tabs without editing leaves nothing modified, so close asks no save
// question; delete-on-close is off so Form stays valid.
TEST_F(InSheetWindow, OnlyLookingAtASavedCaseAsksNothingOnClosing) {
    Open(101);
    for (const char* caption : {"土地登记申请书", "出让及审核", "审核意见"})
        Form->Tree()->setCurrentItem(Find(QString::fromUtf8(caption)));
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Prompts->Texts().contains("是否保存当前案卷数据？"))
        << Prompts->Texts().join('|').toStdString();
}
