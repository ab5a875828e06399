// The window of the one document that a sheet's button names, as the clerk opens it from the
// application sheet: pages attached there are saved with the case, the sheet's check box
// follows, and closing asks only whether to save.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

#include "controls/qx_db_buttons.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "impdoc/windows/imp_doc_form.h"
#include "in_sheet_window_fixture.h"
#include "workspace/in_sheet_edit_form.h"
#include "workspace_fixture.h"

namespace {

class RelatedDocWindow : public InSheetWindowFixture {
  protected:
    void SetUp() override {
        InSheetWindowFixture::SetUp();
        RegisterImpDocForm();
        SetCurReportFile(Temp.Path("case.mdb"));
        UserID = 7;
        OpenWindow(101, [this](TInSheetEditForm* form) { Host.AddMDIChild(form); });
        ASSERT_TRUE(Find("土地登记申请书"));
        Form->Tree()->setCurrentItem(Find("土地登记申请书"));
        Form->Notify(TInSheetEditForm::kSaveAllQuiet, 1);
        Prompts->Records.clear();
    }
    void TearDown() override {
        Host.Area.closeAllSubWindows();
        InSheetWindowFixture::TearDown();
    }
    template <class T>
    T* Control(const char* name) const {
        return Form->findChild<T*>(QString::fromLatin1(name));
    }
    // Clicks the button; `drive` works the window it opens, which is then closed.
    bool Click(const char* button, const std::function<void(TImpDocRelForm&)>& drive) {
        auto* b = Control<TqxDBTextBtn>(button);
        EXPECT_TRUE(b && b->isEnabled()) << button;
        return DriveModal<TImpDocRelForm>(
            [b] {
                if (b)
                    b->click();
            },
            drive);
    }
    QString Image(const QString& name) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        img.save(Temp.Path(name));
        return Temp.Path(name);
    }
    int Count(const QString& sql) { return Data->RecConn()->Query(sql).Value(0, 0).toInt(); }

    TFakeHost Host;
};

}  // namespace

TEST_F(RelatedDocWindow, TheButtonsDocumentTakesPagesThatAreSavedWithTheCase) {
    QCheckBox* submitted = Control<QCheckBox>("ckYTJCRHT");
    ASSERT_TRUE(submitted);
    EXPECT_FALSE(submitted->isChecked());

    // The case has no contract yet: the window makes it, and closing unsaved keeps nothing.
    ASSERT_TRUE(Click("btnCRHT", [&](TImpDocRelForm& w) {
        EXPECT_EQ(w.windowTitle(), "出让合同扫描件");
        ASSERT_TRUE(w.CurrentDoc());
        EXPECT_EQ(w.CurrentDoc()->ImpDocName, "国有建设用地使用权出让合同");
        EXPECT_EQ(w.CurrentDoc()->ImpDocID, 10103);
        EXPECT_EQ(w.PageList()->count(), 0);
        // One document only: no commands for others, binding at hand, the image menu so named.
        QStringList menus, items;
        for (QAction* a : w.findChild<QMenuBar*>()->actions())
            menus << a->text();
        EXPECT_EQ(menus, QStringList({"要件", "图象编辑"}));
        for (QAction* a : w.findChild<QMenuBar*>()->actions()[0]->menu()->actions())
            items << a->text();
        EXPECT_EQ(items, QStringList({"存盘", "添加页", "删除页", "扫描录入", "选择扫描仪",
                                      "高速扫描", "打印所有要件", "打印当前要件"}));
        EXPECT_TRUE(w.Action("ScanDocBtn")->isVisible());
        EXPECT_EQ(w.Action("PrintAllBtn")->text(), "打印所有要件");
        w.AddPages({Image("合同1.jpg")});
        EXPECT_EQ(w.PageList()->count(), 1);
        Prompts->Answers = {"no"};
    }));
    EXPECT_EQ(Prompts->Texts(), QStringList({"要件内容发生改变，是否存盘？"}));
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 0);

    // Now saved on closing: the document with its page, and the sheet's box checked.
    Prompts->Records.clear();
    ASSERT_TRUE(Click("btnCRHT", [&](TImpDocRelForm& w) {
        EXPECT_EQ(w.PageList()->count(), 0);
        w.AddPages({Image("合同1.jpg"), Image("合同2.jpg")});
        Prompts->Answers = {"yes"};
    }));
    EXPECT_EQ(Prompts->Texts(), QStringList({"要件内容发生改变，是否存盘？"}));
    EXPECT_EQ(Count("select count(*) from toRecImpDoc where ImpDocID = 10103"), 1);
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 2);
    EXPECT_TRUE(submitted->isChecked());

    // Opened again it shows those pages; a page more, saved with "存盘", leaves the other
    // document's button its own.
    Prompts->Records.clear();
    ASSERT_TRUE(Click("btnCRHT", [&](TImpDocRelForm& w) {
        EXPECT_EQ(w.PageList()->count(), 2);
        w.AddPages({Image("合同3.jpg")});
        EXPECT_TRUE(w.Save());
        EXPECT_EQ(w.PageList()->count(), 3);
    }));
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join("\n").toStdString();
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage"), 3);
    ASSERT_TRUE(Click("btnSFZM", [&](TImpDocRelForm& w) {
        EXPECT_EQ(w.CurrentDoc()->ImpDocName, "申请人身份证明");
        EXPECT_EQ(w.PageList()->count(), 0);
    }));
    EXPECT_EQ(Count("select count(*) from toRecImpDoc"), 1);
}
