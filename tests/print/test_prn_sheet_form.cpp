// The print window as the clerk meets it: one sheet or several, paging and zoom with their
// corrections, over-print, automatic printing and a sheet that cannot load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include "engine_fixture.h"
#include "platform/text/stored_header.h"
#include "print/prn_sheet_form.h"
#include "print/report_prn_sheet.h"

namespace {

// One page per parcel: a detail band as high as the page allows.
const char* kPagePerRow = R"(<report paper="a4" margin-left="10" margin-top="10"
    margin-right="10" margin-bottom="10" nodata="blank">
  <band kind="detail" height="250">
    <text left="10" top="10" width="40" height="8">宗地</text>
    <field left="50" top="10" width="80" height="8" pipeline="toSheetZDJBXX" name="ZDMC"/>
    <rect left="0" top="0" width="190" height="240"/>
  </band>
  <band kind="pagefooter" height="8">
    <var kind="pageof" left="80" top="0" width="60" height="6"/>
  </band>
</report>)";

class PrnSheetFormTest : public EngineFixture {
  protected:
    void AddSheet(int id, const QString& name, const QByteArray& xml, int order, int property = 4) {
        Main->Execute(
            "insert into tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, BizID, "
            "DisplayOrder) values (?, ?, 1, 101, ?)",
            {id, name, order});
        Main->Execute(
            "insert into tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, "
            "Property) values (?, ?, ?, '1013', ?)",
            {id, name, WithStoredHeader(xml, kReportTemplateSignature), property});
    }
    void SetUp() override {
        EngineFixture::SetUp();
        Main->ExecuteNative("delete from tcPrnSheet");
        Main->ExecuteNative("delete from tcPrnSheetDesign");
        // The parcel sheet comes first of the tables the boundary-point sheet reads.
        Rec->ExecuteNative(
            "insert into toSheetZDJBXX (RecID, DetailNum1, ZDMC) values "
            "(1, 1, '甲'), (1, 2, '乙'), (1, 3, '丙')");
    }
    std::unique_ptr<TPrnSheetForm> Open(int tag = kActPrint) {
        auto form = std::make_unique<TPrnSheetForm>();
        form->Controller().Context.Main = Main.get();
        form->Controller().Context.Rec = Rec.get();
        TRecItem* item = form->RecData().AddItem(1);
        item->BizID = 101;
        item->Rights = kAllRights;
        item->DispName = QStringLiteral("和平里一号");
        Result = form->Setup(tag);
        return form;
    }
    TReportPrnSheet* Report(TPrnSheetForm& form) {
        return dynamic_cast<TReportPrnSheet*>(form.Controller().Current());
    }
    int Result = -1;
};

TEST_F(PrnSheetFormTest, OneSheetShowsNoListAndSeveralShowTheTabs) {
    AddSheet(9101, "宗地图", kPagePerRow, 1);
    auto one = Open();
    ASSERT_EQ(Result, 0);
    EXPECT_EQ(one->windowTitle(), QStringLiteral("预览-当前案卷和平里一号"));
    EXPECT_TRUE(one->Tree()->isHidden());
    EXPECT_TRUE(one->Tabs()->isHidden());
    EXPECT_FALSE(one->Action("ListViewBtn")->isVisible());
    ASSERT_NE(Report(*one), nullptr);
    EXPECT_TRUE(Report(*one)->Active());
    EXPECT_EQ(Report(*one)->PageCount(), 3);

    AddSheet(9102, "宗地图（副本）", kPagePerRow, 2);
    auto two = Open();
    two->show();
    EXPECT_FALSE(two->Tabs()->isHidden());
    EXPECT_TRUE(two->Tree()->isHidden());
    EXPECT_TRUE(two->Action("ListViewBtn")->isVisible());
    EXPECT_TRUE(two->Action("PageListBtn")->isChecked());
    EXPECT_FALSE(two->Action("TreeListBtn")->isChecked());
    EXPECT_EQ(two->Tabs()->count(), 2);
    two->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(two->Controller().CurrentIndex(), 1);
    EXPECT_EQ(two->Tree()->currentItem()->text(0), QStringLiteral("宗地图（副本）"));
    EXPECT_FALSE(two->Controller().Sheet(0)->Active());
    two->Action("TreeListBtn")->trigger();
    EXPECT_FALSE(two->Tree()->isHidden());
}

TEST_F(PrnSheetFormTest, PageAndPercentEntriesAreCorrected) {
    AddSheet(9101, "宗地图", kPagePerRow, 1);
    auto form = Open();
    ASSERT_EQ(Result, 0);
    form->show();
    TReportPrnSheet* sheet = Report(*form);
    // The page-wide percentage follows the window's size.
    for (const int width : {700, 1200}) {
        form->resize(width, 800);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(form->PercentEdit()->text(), QString::number(sheet->GetZoomPercent()));
    }
    EXPECT_GT(sheet->GetZoomPercent(), 60);
    form->PageEdited("0");
    EXPECT_EQ(form->PageEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->GetPageNo(), 1);
    form->PageEdited("2");
    EXPECT_EQ(sheet->GetPageNo(), 2);
    form->PageEdited("9");
    EXPECT_EQ(form->PageEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(Prompts->Texts(), QStringList{"输入页数不能超过3！"});
    Prompts->Records.clear();

    const struct {
        const char* Typed;
        int Applied;
        bool Warned;
    } percents[] = {{"14", 100, true},
                    {"501", 100, true},
                    {"15", 15, false},
                    {"500", 500, false},
                    {"abc", 100, false}};
    for (const auto& p : percents) {
        Prompts->Records.clear();
        form->PercentEntered(QString::fromLatin1(p.Typed));
        EXPECT_EQ(sheet->GetZoomPercent(), p.Applied) << p.Typed;
        EXPECT_EQ(form->PercentEdit()->text(), QString::number(p.Applied)) << p.Typed;
        EXPECT_EQ(!Prompts->Records.isEmpty(), p.Warned) << p.Typed;
        EXPECT_FALSE(form->Action("WidthBtn")->isChecked());
    }
    EXPECT_EQ(sheet->GetZoomMode(), 3);
    form->Action("WholeBtn")->trigger();
    EXPECT_EQ(sheet->GetZoomMode(), 0);
    EXPECT_TRUE(form->Action("WholeBtn")->isChecked());
}

TEST_F(PrnSheetFormTest, OverPrintTogglesAndTheSheetSetupFollowsTheData) {
    AddSheet(9101, "宗地图", kPagePerRow, 1);
    auto form = Open();
    TReportPrnSheet* sheet = Report(*form);
    EXPECT_TRUE(form->Action("SheetSetupBtn")->isVisible());
    form->Action("OverPrintBtn")->trigger();
    EXPECT_TRUE(sheet->GetOverPrint());
    form->Action("OverPrintBtn")->trigger();
    EXPECT_FALSE(sheet->GetOverPrint());
    EXPECT_EQ(sheet->PageCount(), 3);
}

TEST_F(PrnSheetFormTest, NoSheetOpensNoWindow) {
    Open();
    EXPECT_EQ(Result, 1);
}

TEST_F(PrnSheetFormTest, ADamagedOrOldTemplateIsNamedAndTheWindowStaysUsable) {
    AddSheet(9101, "旧表", QByteArray("TPF0\x0bTppReport\x00", 16), 1);
    AddSheet(9102, "坏表", "<report><band kind=\"detail\"", 2);
    AddSheet(9103, "宗地图", kPagePerRow, 3);
    auto form = Open();
    ASSERT_EQ(Result, 0);
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_TRUE(Prompts->Records[0].Text.endsWith("旧表为旧版报表格式，请用本系统的报表模板替换"))
        << Prompts->Records[0].Text.toStdString();
    EXPECT_TRUE(Prompts->Records[0].Text.startsWith("RecID=1 PrnSheetID=9101 旧表:"));
    form->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(Prompts->Records.size(), 2);
    EXPECT_TRUE(Prompts->Records[1].Text.contains("坏表"))
        << Prompts->Records[1].Text.toStdString();
    form->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(Prompts->Records.size(), 2);
    EXPECT_EQ(Report(*form)->PageCount(), 3);
}

TEST_F(PrnSheetFormTest, AutoPrintWithoutTheSpoolerWarnsOnceAndPrintsNothing) {
    AddSheet(9101, "宗地图", kPagePerRow, 1);
    AddSheet(9102, "宗地图（副本）", kPagePerRow, 2);
    // A scheduler that does not answer.
    qputenv("CUPS_SERVER", QFile::encodeName(Temp.Path("no-cups.sock")));
    auto form = Open(kActAutoPrint);
    qunsetenv("CUPS_SERVER");
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Prompts->Texts(), QStringList{"Print Spooler服务没有启动,无法打印!"});
    EXPECT_FALSE(form->Controller().Sheet(0)->Active());
}

}  // namespace
