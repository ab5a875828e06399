// The print window as the clerk meets it: one sheet or several, paging and zoom with their
// corrections, over-print, automatic printing and a sheet that cannot load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include "print/report_prn_sheet.h"
#include "prn_fixture.h"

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

class PrnSheetFormTest : public PrnFixture {
  protected:
    TReportPrnSheet* Report(TPrnSheetForm& form) {
        return dynamic_cast<TReportPrnSheet*>(form.Controller().Current());
    }
};

TEST_F(PrnSheetFormTest, OneSheetShowsNoListAndSeveralShowTheTabs) {
    AddReport(9101, "宗地图", kPagePerRow, 1);
    auto one = Open();
    ASSERT_EQ(Result, 0);
    EXPECT_EQ(one->windowTitle(), QStringLiteral("预览-当前案卷和平里一号"));
    EXPECT_TRUE(one->Tree()->isHidden());
    EXPECT_TRUE(one->Tabs()->isHidden());
    EXPECT_FALSE(one->Action("ListViewBtn")->isVisible());
    ASSERT_NE(Report(*one), nullptr);
    EXPECT_TRUE(Report(*one)->Active());
    EXPECT_EQ(Report(*one)->PageCount(), 3);

    AddReport(9102, "宗地图（副本）", kPagePerRow, 2);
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
    AddReport(9101, "宗地图", kPagePerRow, 1);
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
    AddReport(9101, "宗地图", kPagePerRow, 1);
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
    AddReport(9101, "旧表", QByteArray("TPF0\x0bTppReport\x00", 16), 1);
    AddReport(9102, "坏表", "<report><band kind=\"detail\"", 2);
    AddReport(9103, "宗地图", kPagePerRow, 3);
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
    AddReport(9101, "宗地图", kPagePerRow, 1);
    AddReport(9102, "宗地图（副本）", kPagePerRow, 2);
    // A scheduler that does not answer.
    qputenv("CUPS_SERVER", QFile::encodeName(Temp.Path("no-cups.sock")));
    auto form = Open(kActAutoPrint);
    qunsetenv("CUPS_SERVER");
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Prompts->Texts(), QStringList{"Print Spooler服务没有启动,无法打印!"});
    EXPECT_FALSE(form->Controller().Sheet(0)->Active());
}

}  // namespace
