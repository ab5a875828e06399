// The print window as the clerk meets it: one sheet or several, paging and zoom with their
// corrections, over-print, automatic printing and a sheet that cannot load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "print/prn_sel_ver_form.h"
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
    // Yields nullptr when the current sheet is not a report sheet.
    TReportPrnSheet* Report(TPrnSheetForm& form) {
        return dynamic_cast<TReportPrnSheet*>(form.Controller().Current());
    }
};

TEST_F(PrnSheetFormTest, OneSheetShowsNoListAndSeveralShowTheTabs) {
    AddReport(9101, "宗地图", kPagePerRow, 1);
    auto one = Open();
    ASSERT_EQ(Result, 0);
    // The title names the current case, here the parcel 和平里一号.
    EXPECT_EQ(one->windowTitle(), QStringLiteral("预览-当前案卷和平里一号"));
    EXPECT_TRUE(one->Tree()->isHidden());
    EXPECT_TRUE(one->Tabs()->isHidden());
    EXPECT_FALSE(one->Action("ListViewBtn")->isVisible());
    ASSERT_NE(Report(*one), nullptr);
    EXPECT_TRUE(Report(*one)->Active());
    EXPECT_EQ(Report(*one)->PageCount(), 3);

    // Adding a second report and opening a fresh window gives the several-sheet layout.
    AddReport(9102, "宗地图（副本）", kPagePerRow, 2);
    auto two = Open();
    two->show();
    EXPECT_FALSE(two->Tabs()->isHidden());
    EXPECT_TRUE(two->Tree()->isHidden());
    EXPECT_TRUE(two->Action("ListViewBtn")->isVisible());
    // With several sheets, the page list is the view checked first.
    EXPECT_TRUE(two->Action("PageListBtn")->isChecked());
    EXPECT_FALSE(two->Action("TreeListBtn")->isChecked());
    EXPECT_EQ(two->Tabs()->count(), 2);
    // Switching tabs moves the controller and the tree's current item along with it.
    two->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(two->Controller().CurrentIndex(), 1);
    EXPECT_EQ(two->Tree()->currentItem()->text(0), QStringLiteral("宗地图（副本）"));
    // The sheet left behind is no longer active.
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
    // Page 0 is corrected to 1 without a prompt. Only the overshoot to page 9 warns, which is why
    // the prompt list holds a single text.
    form->PageEdited("0");
    EXPECT_EQ(form->PageEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->GetPageNo(), 1);
    form->PageEdited("2");
    EXPECT_EQ(sheet->GetPageNo(), 2);
    // The sheet has three pages, so 9 is clamped to 3 and the limit is named.
    form->PageEdited("9");
    EXPECT_EQ(form->PageEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(Prompts->Texts(), QStringList{"输入页数不能超过3！"});
    Prompts->Records.clear();

    // Accepted percentages run from 15 to 500 inclusive. 14 and 501 fall back to 100 with a
    // warning, and text that is not a number falls back to 100 silently.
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
        // Typing a percentage always leaves the page-width button unchecked.
        EXPECT_FALSE(form->Action("WidthBtn")->isChecked());
    }
    // An entered percentage leaves zoom mode 3. The whole-page button switches to mode 0 and is
    // checked.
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
    // Each trigger flips over-print, and two triggers bring it back. The page count stays at 3
    // throughout.
    EXPECT_TRUE(sheet->GetOverPrint());
    form->Action("OverPrintBtn")->trigger();
    EXPECT_FALSE(sheet->GetOverPrint());
    EXPECT_EQ(sheet->PageCount(), 3);
}

// The dialog as the clerk meets it: shown modally, its buttons clicked once it runs.
TVersionDialogRunner Clicking(std::function<void(TPrnSelVerForm&)> clicks) {
    // clicks is captured by value. The timer is tied to the dialog, and its callback runs once
    // exec() has started the dialog's loop.
    return [clicks](TPrnSelVerForm& form) {
        QTimer::singleShot(0, &form, [&form, clicks] { clicks(form); });
        return form.exec() == QDialog::Accepted;
    };
}

// 版本选择 lists the parcels by their names with those that print ticked; 取消 changes nothing,
// also after over-print; what is ticked prints.
TEST_F(PrnSheetFormTest, TheVersionDialogNamesTheParcelsAndCancelChangesNothing) {
    AddReport(9101, "宗地图", kPagePerRow, 1);  // every parcel, a page each
    auto form = Open();
    ASSERT_EQ(Result, 0);
    TReportPrnSheet* sheet = Report(*form);
    // The runner in place is kept, and the runner is cleared while the untouched sheet's output is
    // printed. The kept runner is restored at the end.
    const TVersionDialogRunner previous = SetVersionDialogRunner(nullptr);
    // Every call rewrites the same sheet.pdf, so each call's text reflects the sheet as it stands
    // at that moment.
    const auto printed = [&] {
        const QString pdf = Temp.Path("sheet.pdf");
        EXPECT_TRUE(sheet->WritePdf(pdf)) << sheet->ErrorText.toStdString();
        return CompactPdfText(pdf);
    };
    const QString all = printed();
    EXPECT_TRUE(all.contains("和平里一号") && all.contains("和平里三号")) << all.toStdString();

    QStringList labels, ticked;
    // Labels and tick states are recorded first. Then everything is unticked and the dialog is
    // cancelled, so a cancel that kept the unticking would show up as fewer pages.
    SetVersionDialogRunner(Clicking([&](TPrnSelVerForm& dialog) {
        QTreeWidgetItem* parcels = dialog.Tree()->topLevelItem(0);
        EXPECT_EQ(parcels->text(0), QStringLiteral("宗地基本信息"));
        for (int i = 0; i < parcels->childCount(); ++i) {
            labels << parcels->child(i)->text(0);
            if (parcels->child(i)->checkState(0) == Qt::Checked)
                ticked << parcels->child(i)->text(0);
        }
        dialog.NoneButton()->click();
        // The cancel button is found by its caption.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("取消"))
                button->click();
    }));
    form->Action("SheetSetupBtn")->trigger();
    EXPECT_EQ(labels, (QStringList{"和平里一号", "和平里二号", "和平里三号"}));
    // Every parcel starts ticked.
    EXPECT_EQ(ticked, labels);
    EXPECT_EQ(sheet->PageCount(), 3);
    // Toggling over-print twice must not bring back selections that were cancelled, nor change the
    // pages.
    form->Action("OverPrintBtn")->trigger();
    form->Action("OverPrintBtn")->trigger();
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(printed(), all);

    // The second parcel unticked: it prints no more; ticked again, all print again.
    SetVersionDialogRunner(Clicking([](TPrnSelVerForm& dialog) {
        // Unticking the second of three parcels leaves two pages, and 和平里二号 drops out of the
        // output.
        dialog.Tree()->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
        dialog.OkButton()->click();
    }));
    form->Action("SheetSetupBtn")->trigger();
    EXPECT_EQ(sheet->PageCount(), 2);
    EXPECT_FALSE(printed().contains("和平里二号"));
    SetVersionDialogRunner(Clicking([](TPrnSelVerForm& dialog) {
        dialog.AllButton()->click();
        dialog.OkButton()->click();
    }));
    form->Action("SheetSetupBtn")->trigger();
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(printed(), all);
    SetVersionDialogRunner(previous);
}

TEST_F(PrnSheetFormTest, NoSheetOpensNoWindow) {
    Open();
    // With no sheet to show, Open returns without a window and Result is 1.
    EXPECT_EQ(Result, 1);
}

TEST_F(PrnSheetFormTest, ADamagedOrOldTemplateIsNamedAndTheWindowStaysUsable) {
    // The explicit length of 16 keeps the embedded zero bytes: 4 + 1 + 9 + 1 characters plus the
    // literal's terminator.
    AddReport(9101, "旧表", QByteArray("TPF0\x0bTppReport\x00", 16), 1);
    // The XML is cut off inside the band element.
    AddReport(9102, "坏表", "<report><band kind=\"detail\"", 2);
    AddReport(9103, "宗地图", kPagePerRow, 3);
    auto form = Open();
    ASSERT_EQ(Result, 0);
    // Only the first tab's sheet is loaded on opening, so a single message comes up. The second
    // message appears only when its tab is shown.
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_TRUE(Prompts->Records[0].Text.endsWith("旧表为旧版报表格式，请用本系统的报表模板替换"))
        << Prompts->Records[0].Text.toStdString();
    // The message begins with the case, the sheet ID and the sheet's name.
    EXPECT_TRUE(Prompts->Records[0].Text.startsWith("RecID=1 PrnSheetID=9101 旧表:"));
    form->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(Prompts->Records.size(), 2);
    EXPECT_TRUE(Prompts->Records[1].Text.contains("坏表"))
        << Prompts->Records[1].Text.toStdString();
    form->Tabs()->setCurrentIndex(2);
    // The valid third template loads without a message, and the window still pages it.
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
    // There are two sheets to print but only one warning.
    EXPECT_EQ(Prompts->Texts(), QStringList{"Print Spooler服务没有启动,无法打印!"});
    EXPECT_FALSE(form->Controller().Sheet(0)->Active());
}

}  // namespace
