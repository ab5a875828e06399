// The print-sheet model: which records of the case a sheet prints, the version choice with
// blank output, the links of detail tables, and how a sheet that cannot load says so; on the
// shipped configuration and a real report file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include "engine_fixture.h"
#include "platform/text/stored_header.h"
#include "print/prn_sel_ver_form.h"
#include "print/prn_sheet_ctrl.h"

namespace {

// A sheet that loads its data as every sheet does and shows nothing, so that the records it
// would print can be looked at.
class TDataOnlySheet : public TCustomPrnSheet {
  public:
    using TCustomPrnSheet::TCustomPrnSheet;
    bool Linked = false;
    int VersionChanges = 0;
    bool PrintSheet() override { return false; }
    bool WritePdf(const QString&) override { return false; }

  protected:
    void ReadDesignLinks() override {
        DesignLink_ = Design_.Value(0, QStringLiteral("InSheetIDs")).toString();
    }
    void LoadTemplate() override {
        if (Linked)
            LinkMasterDetail();
    }
    void ShowSheet() override {}
    void VersionsChanged() override { ++VersionChanges; }
};

class PrnModelTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Context.Main = Main.get();
        Context.Rec = Rec.get();
        Context.ShowMessages = false;
    }
    void TearDown() override {
        SetVersionDialogRunner(Previous);
        EngineFixture::TearDown();
    }
    // A print sheet of business 101 reading the sheets of the link.
    void AddSheet(int id, const QString& link, const QVariant& property = QVariant(),
                  bool content = true) {
        Main->ExecuteNative(QStringLiteral("delete from tcPrnSheet where PrnSheetID = %1").arg(id));
        Main->ExecuteNative(
            QStringLiteral("delete from tcPrnSheetDesign where PrnSheetID = %1").arg(id));
        Main->Execute(
            "insert into tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, BizID, "
            "DisplayOrder) values (?, ?, 1, 101, ?)",
            {id, QStringLiteral("测试表%1").arg(id), id});
        Main->Execute(
            "insert into tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, "
            "Property) values (?, ?, ?, ?, ?)",
            {id, QStringLiteral("测试表"),
             content ? QVariant(WithStoredHeader("<report/>", kReportTemplateSignature))
                     : QVariant(),
             link, property});
    }
    void Insert(const QString& sql) { Rec->ExecuteNative(sql); }
    // Three versions of the review sheet (1016) for case 1, one for case 2.
    void ThreeVersions() {
        for (int n = 1; n <= 3; ++n)
            Insert(QStringLiteral("insert into toSheetSHYJ (RecID, DetailNum1, SHR, SHJG) values "
                                  "(1, %1, '审核人%1', '同意')")
                       .arg(n));
        Insert("insert into toSheetSHYJ (RecID, DetailNum1, SHR) values (2, 1, '他案')");
    }
    std::unique_ptr<TDataOnlySheet> Loaded(int id) {
        auto sheet = std::make_unique<TDataOnlySheet>(&Context, 1, id, QStringLiteral("测试表"), 1);
        sheet->SetActive(true);
        return sheet;
    }
    static QStringList Column(TInData* data, const QString& field) {
        QStringList values;
        TClientDataSet& rows = data->Rows();
        const TField* f = rows.FieldByName(field);
        for (const TRow* row : rows.View())
            values << row->Value(f->Index()).toString();
        return values;
    }

    TPrnSheetContext Context;
    TVersionDialogRunner Previous = SetVersionDialogRunner(nullptr);
};

TEST_F(PrnModelTest, AMasterTablePrintsItsLastVersionUnlessAllRowsAreAsked) {
    ThreeVersions();
    AddSheet(9001, "1016");
    auto sheet = Loaded(9001);
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    TInData* data = sheet->DataNamed("TOSHEETSHYJ");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsMaster());
    EXPECT_EQ(data->SheetName(), QStringLiteral("审核意见"));
    EXPECT_EQ(data->SelectedRow, 3);
    EXPECT_EQ(Column(data, "SHR"), QStringList{"审核人3"});
    EXPECT_TRUE(sheet->HasVersionedData());

    // Bit 3 of the design's property: every record, the first one current.
    AddSheet(9002, "1016", 4 | 1);
    auto all = Loaded(9002);
    TInData* allData = all->DataNamed("toSheetSHYJ");
    EXPECT_EQ(Column(allData, "SHR"), (QStringList{"审核人1", "审核人2", "审核人3"}));
    EXPECT_EQ(allData->Rows().RecNo(), 1);
    // Other bits alone do not.
    AddSheet(9003, "1016", 2 | 8);
    EXPECT_EQ(Column(Loaded(9003)->DataNamed("toSheetSHYJ"), "SHR"), QStringList{"审核人3"});
}

TEST_F(PrnModelTest, TheVersionDialogListsEveryRecordWithTheShownOneTicked) {
    ThreeVersions();
    AddSheet(9001, "1016");
    auto sheet = Loaded(9001);
    QStringList labels, ticked;
    bool blankShown = false;
    SetVersionDialogRunner([&](TPrnSelVerForm& form) {
        QTreeWidgetItem* root = form.Tree()->topLevelItem(0);
        EXPECT_EQ(form.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(root->text(0), QStringLiteral("审核意见"));
        EXPECT_TRUE(root->isExpanded());
        for (int i = 0; i < root->childCount(); ++i) {
            labels << root->child(i)->text(0);
            if (root->child(i)->checkState(0) == Qt::Checked)
                ticked << root->child(i)->text(0);
        }
        blankShown = !form.BlankBox()->isHidden();
        // The clerk picks the first and the third.
        root->child(0)->setCheckState(0, Qt::Checked);
        return true;
    });
    ASSERT_TRUE(sheet->SelectVersions());
    EXPECT_EQ(labels, (QStringList{"版本1", "版本2", "版本3"}));
    EXPECT_EQ(ticked, QStringList{"版本3"});
    EXPECT_TRUE(blankShown);
    EXPECT_EQ(Column(sheet->DataNamed("toSheetSHYJ"), "SHR"), (QStringList{"审核人1", "审核人3"}));
    EXPECT_EQ(sheet->VersionChanges, 1);

    // Cancel changes nothing.
    SetVersionDialogRunner([](TPrnSelVerForm& form) {
        form.NoneButton()->click();
        return false;
    });
    EXPECT_FALSE(sheet->SelectVersions());
    EXPECT_EQ(Column(sheet->DataNamed("toSheetSHYJ"), "SHR"), (QStringList{"审核人1", "审核人3"}));
    EXPECT_EQ(sheet->VersionChanges, 1);
}

TEST_F(PrnModelTest, NoVersionChosenPrintsTheTableEmptyOrItsRowsBlank) {
    ThreeVersions();
    AddSheet(9001, "1016");
    auto sheet = Loaded(9001);
    TInData* data = sheet->DataNamed("toSheetSHYJ");

    SetVersionDialogRunner([](TPrnSelVerForm& form) {
        form.NoneButton()->click();
        return true;
    });
    ASSERT_TRUE(sheet->SelectVersions());
    EXPECT_TRUE(data->Rows().IsEmpty());

    // With blank output the rows stay; only the keys that tie records together keep values.
    SetVersionDialogRunner([](TPrnSelVerForm& form) {
        form.NoneButton()->click();
        form.Tree()->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
        form.BlankBox()->setChecked(true);
        return true;
    });
    ASSERT_TRUE(sheet->SelectVersions());
    EXPECT_TRUE(data->Blanked);
    EXPECT_EQ(Column(data, "DetailNum1"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(data, "RecID"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(Column(data, "SHR"), (QStringList{"", "审核人2", ""}));
    EXPECT_EQ(Column(data, "SHJG"), (QStringList{"", "同意", ""}));

    // The next choice starts from the rows as they were read.
    SetVersionDialogRunner([](TPrnSelVerForm& form) {
        form.AllButton()->click();
        return true;
    });
    ASSERT_TRUE(sheet->SelectVersions());
    EXPECT_FALSE(data->Blanked);
    EXPECT_EQ(Column(data, "SHR"), (QStringList{"审核人1", "审核人2", "审核人3"}));
}

TEST_F(PrnModelTest, DetailRowsFollowTheLastMasterOrTheirLinkedMaster) {
    // Two parcels with their boundary points; case 2's points are not read.
    Insert("insert into toSheetJZD (RecID, DetailNum1, ZBX) values (1, 1, '甲'), (1, 2, '乙')");
    Insert(
        "insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, JZDH) values "
        "(1, 1, 1, 'J1'), (1, 2, 1, 'J2'), (1, 3, 2, 'J3'), (1, 4, 2, 'J4'), (1, 5, 2, 'J5'),"
        "(2, 1, 2, 'X1')");
    AddSheet(9004, "1013");
    auto sheet = Loaded(9004);
    ASSERT_TRUE(sheet->Active()) << sheet->ErrorText.toStdString();
    TInData* points = sheet->DataNamed("toSheetJZDD101306");
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->IsDetail());
    EXPECT_EQ(Column(points, "JZDH"), (QStringList{"J3", "J4", "J5"}));
    EXPECT_EQ(points->Master, nullptr);

    // A report ties the detail to its master instead of narrowing it.
    auto linked = std::make_unique<TDataOnlySheet>(&Context, 1, 9004, QStringLiteral("测试表"), 1);
    linked->Linked = true;
    linked->SetActive(true);
    TInData* linkedPoints = linked->DataNamed("toSheetJZDD101306");
    EXPECT_EQ(linkedPoints->Master, linked->DataNamed("toSheetJZD"));
    EXPECT_EQ(linkedPoints->MasterField, QStringLiteral("DetailNum1"));
    EXPECT_EQ(linkedPoints->IndexField, QStringLiteral("SeniorDetailNum"));
    EXPECT_EQ(Column(linkedPoints, "JZDH"), (QStringList{"J1", "J2", "J3", "J4", "J5"}));
    // A detail that follows a master is not offered in the version dialog by itself.
    QStringList roots;
    SetVersionDialogRunner([&](TPrnSelVerForm& form) {
        for (int i = 0; i < form.Tree()->topLevelItemCount(); ++i)
            roots << form.Tree()->topLevelItem(i)->text(0);
        return false;
    });
    linked->SelectVersions();
    EXPECT_EQ(roots, (QStringList{"宗地基本信息", "界址点成果表"}));
}

TEST_F(PrnModelTest, ASheetThatCannotLoadStaysInactiveAndSaysWhy) {
    AddSheet(9005, "1016;abc");
    auto bad = Loaded(9005);
    EXPECT_FALSE(bad->Active());
    EXPECT_EQ(bad->ErrorText, QStringLiteral("RecID=1 PrnSheetID=9005 测试表:输出表单的数据表单"
                                             "“abc”不是表单编号。"));

    // A design without content is no error, but the window says it has nothing to show.
    AddSheet(9006, "1016", QVariant(), false);
    auto empty = Loaded(9006);
    EXPECT_FALSE(empty->Active());
    EXPECT_TRUE(empty->ErrorText.isEmpty());
}

TEST_F(PrnModelTest, TheControllerListsTheBusinessSheetsAndWarnsOfOneThatFails) {
    Main->ExecuteNative("delete from tcPrnSheet");
    AddSheet(9008, "1016", QVariant(), false);
    AddSheet(9007, "1016");
    TPrnSheetCtrl ctrl;
    ctrl.Context.Main = Main.get();
    ctrl.Context.Rec = Rec.get();
    ctrl.RecItem.RecID = 1;
    ctrl.RecItem.BizID = 101;
    ctrl.RecItem.Rights = kAllRights;
    ctrl.LoadPrnSheets();
    ASSERT_EQ(ctrl.Count(), 2);
    EXPECT_EQ(ctrl.Sheet(0)->PrnSheetID(), 9007);  // display order
    EXPECT_FALSE(ctrl.Sheet(0)->PrintDisabled);
    EXPECT_FALSE(ctrl.Sheet(0)->AutoPrintAllowed);
    EXPECT_EQ(ctrl.Sheet(0)->Copies, 1);
    ctrl.SelectPrnSheet(1);
    EXPECT_EQ(ctrl.CurrentIndex(), 1);
    EXPECT_EQ(Prompts->Texts(), QStringList{"表格\"测试表9008\"没有表单设计，无法预览！"});

    // Without the print right (bit 4) no sheet may be printed.
    TPrnSheetCtrl limited;
    limited.Context = ctrl.Context;
    limited.RecItem = ctrl.RecItem;
    limited.RecItem.Rights = kAllRights & ~quint64(8);
    limited.LoadPrnSheets();
    EXPECT_TRUE(limited.Sheet(0)->PrintDisabled);
}

}  // namespace
