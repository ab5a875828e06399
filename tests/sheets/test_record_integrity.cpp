// Several records on a sheet: the one chosen is shown, edited, saved and deleted, and a save
// that is refused stores nothing.
#include <QAction>

#include "sheet_fixture.h"

namespace {

using RecordIntegrity = SheetFixture;

// Runs the query and returns the first column of its first row; the tests use it for both count(*)
// results and single-column lookups.
QVariant Stored(TDatabase& db, const QString& sql) {
    return db.Query(sql).Value(0, 0);
}

// Reads the record number of the data set's current row from the kDetailNum column, so tests can
// check that the row the cursor is on agrees with CurDetailNum.
int CurrentNumber(TSheetData* d) {
    return d->DataSet.FieldByName(kDetailNum)->AsInteger();
}

// Two parcels, as the window makes them, with the first one chosen in the tree.
class TwoParcels : public RecordIntegrity {
  protected:
    // The base SetUp runs first, then business 101 is loaded and two records are added to group
    // 11; the assertions pin their numbers to 1 and 2 in the order they were added.
    void SetUp() override {
        RecordIntegrity::SetUp();
        Load(101);
        Parcels = Ctrl->Group(11);
        ASSERT_EQ(Ctrl->AddGroupRecord(Parcels, 0, "宗地甲"), 1);
        ASSERT_EQ(Ctrl->AddGroupRecord(Parcels, 0, "宗地乙"), 2);
    }
    // What a click on the sheet node under a parcel does.
    TInSheet* ShowUnder(int sheetID, int parcel) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; locating the record before Show is what makes the sheet open on that
        // parcel.
        EXPECT_TRUE(Ctrl->LocateDetailRecord(Parcels->DetailOfSheet(sheetID), parcel));
        return Show(sheetID);
    }
    // Set in SetUp; null until then.
    TInsheetGroup* Parcels = nullptr;
};

// An address typed under parcel 1 must land only in that parcel's row, and after the save the form
// must still be on record 1 rather than moving elsewhere.
TEST_F(TwoParcels, TheRelationSheetShowsAndSavesTheChosenParcel) {
    TInSheet* s = ShowUnder(1012, 1);
    EXPECT_EQ(CurrentNumber(s->MainData()), 1);
    EXPECT_EQ(s->FieldByID(101202)->GetText(), "宗地甲");
    s->FieldByID(101204)->WriteText("岳麓区甲路1号");
    ASSERT_TRUE(s->Save().Ok());
    // Saved into the first parcel; the form stays on it.
    EXPECT_EQ(Stored(*Rec, "select ZL from toSheetZDJBXX where DetailNum1 = 1").toString(),
              "岳麓区甲路1号");
    // The second parcel's address stays null, so the save wrote only the chosen record.
    EXPECT_TRUE(Stored(*Rec, "select ZL from toSheetZDJBXX where DetailNum1 = 2").isNull());
    EXPECT_EQ(CurrentNumber(s->MainData()), 1);
    // Both the cursor's row and CurDetailNum must still be 1; a save that ended on another record
    // would show the wrong parcel.
    EXPECT_EQ(s->MainData()->CurDetailNum, 1);
    // Leaving the sheet and coming back under the second parcel shows the second one.
    Show(1011);
    // Sheet 1011 was shown in between so that 1012 is shown fresh here, not just shown again as
    // the current sheet.
    s = ShowUnder(1012, 2);
    EXPECT_EQ(s->FieldByID(101202)->GetText(), "宗地乙");
    EXPECT_EQ(s->FieldByID(101204)->GetText(), "");
}

TEST_F(TwoParcels, DeletingTheFirstParcelLeavesTheSecondWithItsPoints) {
    // Boundary points under each parcel.
    TInSheet* points = ShowUnder(1013, 1);
    TSheetData* detail = DataOf("toSheetJZDD101306");
    for (int parcel : {1, 2}) {
        ShowUnder(1013, parcel);
        detail->DataSet.Append();
        detail->DataSet.FieldByName("JZDH")->SetValue(QStringLiteral("J%1").arg(parcel));
        detail->DataSet.Post();
        ASSERT_TRUE(points->Save().Ok());
    }
    Show(1011);
    // The parcel is deleted while the points sheet is not shown. Parcel 2 and its point J2 keep
    // number 2 afterwards, so survivors are not renumbered.
    ASSERT_TRUE(Ctrl->DeleteGroupRecord(Parcels, 1));
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetJZD").toInt(), 1);
    EXPECT_EQ(Stored(*Rec, "select DetailNum1 from toSheetJZD").toInt(), 2);
    EXPECT_EQ(Stored(*Rec, "select JZDH from toSheetJZDD101306").toString(), "J2");
    EXPECT_EQ(Stored(*Rec, "select DetailNum1 from toSheetZDJBXX").toInt(), 2);
}

// Three masters each get one point. Deleting 1 and then 2, with a save after each, shows that
// DeleteDetail takes a record number, not a position: after the first deletion, 2 still names the
// second master, so only master 3 and its point remain.
TEST_F(RecordIntegrity, DeleteDetailDeletesTheRecordAskedFor) {
    Load(101);
    TInSheet* s = Show(1013);
    TSheetData* master = s->MainData();
    TSheetData* detail = DataOf("toSheetJZDD101306");
    master->AllowInsert = master->AllowDelete = true;
    for (int n = 1; n <= 3; ++n) {
        master->DataSet.Append();
        master->DataSet.Post();
        detail->DataSet.Append();
        detail->DataSet.FieldByName("JZDH")->SetValue(QStringLiteral("J%1").arg(n));
        detail->DataSet.Post();
    }
    ASSERT_TRUE(s->Save().Ok());
    // Masters 1 to 3, each with its point; the first is not the last.
    for (int n : {1, 2}) {
        ASSERT_TRUE(s->DeleteDetail(n)) << n;
        ASSERT_TRUE(s->Save().Ok());
    }
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetJZD").toInt(), 1);
    EXPECT_EQ(Stored(*Rec, "select DetailNum1 from toSheetJZD").toInt(), 3);
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetJZDD101306").toInt(), 1);
    EXPECT_EQ(Stored(*Rec, "select SeniorDetailNum from toSheetJZDD101306").toInt(), 3);
}

TEST_F(RecordIntegrity, ASaveOnAnOlderRecordStaysOnIt) {
    for (int n = 1; n <= 3; ++n)
        Rec->Execute(
            "insert into toSheetQLR (RecID, DetailNum1, GroupSeniorID, QLRMC) values (1, ?, 0, ?)",
            {n, QStringLiteral("权利人%1").arg(n)});
    // Records 1 to 3 are written straight into the table, so the sheet reads them on load rather
    // than creating them.
    Load(101);
    TInSheet* s = Show(1014);
    TSheetData* d = s->MainData();
    // With the filter off, Locate can reach record 2 among all three rows, not just the rows the
    // filter shows.
    d->DataSet.SetFiltered(false);
    ASSERT_TRUE(d->DataSet.Locate(kDetailNum, 2));
    TField* name = d->DataSet.FieldByName("QLRMC");
    name->SetValue("权利人二");
    d->DataSet.Post();
    // The edit went to the data set directly, not through a field, so the sheet is marked modified
    // by hand before the save.
    s->SetModified(true);
    ASSERT_TRUE(s->Save().Ok());
    // After the save the cursor stays on record 2, and record 3 keeps its own name.
    EXPECT_EQ(CurrentNumber(d), 2);
    EXPECT_EQ(d->CurDetailNum, 2);
    EXPECT_EQ(Stored(*Rec, "select QLRMC from toSheetQLR where DetailNum1 = 2").toString(),
              "权利人二");
    EXPECT_EQ(Stored(*Rec, "select QLRMC from toSheetQLR where DetailNum1 = 3").toString(),
              "权利人3");
}

// A failure half-way through a save: an insert into the boundary-point table is refused.
void RefusePoints(TDatabase& db) {
    // An SQLite trigger makes every insert into the points detail table abort with this message,
    // so a save fails after the master row has already been inserted.
    db.ExecuteNative(
        "CREATE TRIGGER refuse BEFORE INSERT ON toSheetJZDD101306 "
        "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
}

// A refused save must roll back the master insert that had already succeeded, leave the sheet
// modified, and keep its rows pending so that a retry can write them.
TEST_F(RecordIntegrity, ASaveThatFailsHalfWayKeepsEveryRowPending) {
    Load(101);
    TInSheet* s = Show(1013);
    TSheetData* master = s->MainData();
    TSheetData* detail = DataOf("toSheetJZDD101306");
    master->AllowInsert = true;
    master->DataSet.Append();
    master->DataSet.FieldByName("TYDH")->SetValue(39);
    master->DataSet.Post();
    detail->DataSet.Append();
    detail->DataSet.FieldByName("JZDH")->SetValue("J1");
    detail->DataSet.Post();
    s->SetModified(true);
    RefusePoints(*Rec);
    const TSaveResult refused = s->Save();
    EXPECT_FALSE(refused.Ok());
    EXPECT_TRUE(refused.Text.contains("磁盘已满")) << refused.Text.toStdString();
    EXPECT_TRUE(s->Modified);
    // No master row is left, even though the master was written before the refused point insert.
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetJZD").toInt(), 0);
    // The master's changes are still pending after the refusal; if they had been marked applied,
    // the retry at 414 would have no master row to write.
    EXPECT_TRUE(master->DataSet.ChangesPending());
    // The cause gone, the next save writes both tables.
    Rec->ExecuteNative("DROP TRIGGER refuse");
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(s->Modified);
    EXPECT_EQ(Stored(*Rec, "select TYDH from toSheetJZD").toInt(), 39);
    EXPECT_EQ(Stored(*Rec, "select JZDH from toSheetJZDD101306").toString(), "J1");
}

// Two sheets have pending input. A refusal while saving the points sheet must also undo the
// application sheet's write, and both must stay counted as modified until a later SaveAll
// succeeds.
TEST_F(RecordIntegrity, SaveAllIsOneTransactionAcrossTheSheets) {
    Load(101);
    TInSheet* points = Show(1013);
    points->MainData()->AllowInsert = true;
    TSheetData* detail = DataOf("toSheetJZDD101306");
    detail->DataSet.Append();
    detail->DataSet.FieldByName("JZDH")->SetValue("J1");
    detail->DataSet.Post();
    points->SetModified(true);
    // The application sheet, earlier in the case, has input pending too.
    TSheetData* application = DataOf("toSheetTDDJSQS");
    application->DataSet.Edit();
    application->DataSet.FieldByName("SQRMC")->SetValue("甲公司");
    application->DataSet.Post();
    // Marked by hand because the data set was edited directly.
    SheetOf(1011)->SetModified(true);
    RefusePoints(*Rec);
    EXPECT_FALSE(Ctrl->SaveAll(false));
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetTDDJSQS").toInt(), 0);
    // Both sheets are still counted as modified after the failed SaveAll.
    EXPECT_EQ(Ctrl->ModifiedCount, 2);
    Rec->ExecuteNative("DROP TRIGGER refuse");
    ASSERT_TRUE(Ctrl->SaveAll(false));
    EXPECT_EQ(Stored(*Rec, "select SQRMC from toSheetTDDJSQS").toString(), "甲公司");
    EXPECT_EQ(Stored(*Rec, "select JZDH from toSheetJZDD101306").toString(), "J1");
    EXPECT_EQ(Ctrl->ModifiedCount, 0);
}

// Showing the sheet that is already shown must not trigger the save-on-switch: the typed price
// stays unsaved, and the sheet stays modified.
TEST_F(RecordIntegrity, ShowingTheCurrentSheetAgainWritesNothing) {
    Load(101);
    TInSheet* s = Show(1015);
    s->FieldByID(101503)->WriteText("1200.5");
    Show(1015);
    EXPECT_EQ(Stored(*Rec, "select count(*) from toSheetCRJK where CRDJ is not null").toInt(), 0);
    EXPECT_TRUE(s->Modified);
}

}  // namespace

namespace {

// The price sheet holds a unit price of 1500. An area of 800 typed on the parcel sheet reaches
// CRMJ at once, while the total is only marked pending and is worked out by the save: 800 × 1500 =
// 1,200,000. With an area of 1000, showing the sheet works it out immediately: 1000 × 1500 =
// 1,500,000, and the pending flag is cleared.
TEST_F(TwoParcels, AnAreaOfTheParcelsRecalculatesItsDependantsOnASheetNotShown) {
    TInSheet* price = Show(1015);
    price->FieldByID(101501)->WriteText("湘出让〔2026〕001号");
    price->FieldByID(101503)->WriteText("1500");
    ASSERT_TRUE(price->Save().Ok());
    // The parcel's area reaches the price sheet while it is not shown.
    TInSheet* parcel = ShowUnder(1012, 1);
    parcel->FieldByID(101208)->WriteText("800");
    EXPECT_DOUBLE_EQ(DataOf("toSheetCRJK")->DataSet.FieldByName("CRMJ")->AsFloat(), 800);
    EXPECT_TRUE(price->CalculationPending);
    ASSERT_TRUE(price->Save().Ok());
    EXPECT_DOUBLE_EQ(Stored(*Rec, "select CRJK from toSheetCRJK").toDouble(), 1200000);
    // Shown after another change, the sheet shows the new price at once.
    TClientDataSet& prices = DataOf("toSheetCRJK")->DataSet;
    parcel->FieldByID(101208)->WriteText("1000");
    EXPECT_DOUBLE_EQ(prices.FieldByName("CRMJ")->AsFloat(), 1000);
    Show(1015);
    EXPECT_DOUBLE_EQ(prices.FieldByName("CRJK")->AsFloat(), 1500000);
    EXPECT_FALSE(price->CalculationPending);
}

TEST_F(RecordIntegrity, TheSaveAllCommandSavesEveryModifiedSheet) {
    // The action is registered under command 1001 and handed to the binder before
    // BindSaveAllCommand runs, which is how the binding finds it.
    QAction saveAll;
    TCommandRegistry commands;
    commands.Add(&saveAll, 1001);
    Load(101);
    Binder->Commands = &commands;
    Ctrl->BindSaveAllCommand();
    // The action is disabled while nothing is modified, enabled by the first typed value, and
    // disabled again once triggering it has saved every sheet.
    EXPECT_FALSE(saveAll.isEnabled());
    TInSheet* s = Show(1015);
    s->FieldByID(101501)->WriteText("湘出让〔2026〕002号");
    EXPECT_TRUE(saveAll.isEnabled());
    saveAll.trigger();
    EXPECT_EQ(Stored(*Rec, "select CRHTBH from toSheetCRJK").toString(), "湘出让〔2026〕002号");
    EXPECT_FALSE(s->Modified);
    EXPECT_FALSE(saveAll.isEnabled());
}

}  // namespace

namespace {

// New owners get the defaults 企业 and 单独所有. The first owner is then changed to 个人 and saved, and a
// second owner is added after the sheet was last shown on that record; the second must still get
// the defaults, and the first keeps 个人.
TEST_F(TwoParcels, EveryNewOwnerGetsTheDefaultsWhateverTheFirstHolds) {
    TInsheetGroup* owners = Ctrl->Group(12);
    ASSERT_EQ(Ctrl->AddGroupRecord(owners, 1, "张三"), 1);
    EXPECT_EQ(Stored(*Rec, "select QLRLX from toSheetQLR where DetailNum1 = 1").toString(), "企业");
    ASSERT_TRUE(Ctrl->LocateDetailRecord(owners->DetailOfSheet(1014), 1));
    TInSheet* s = Show(1014);
    s->FieldByID(101402)->WriteText("个人");
    ASSERT_TRUE(s->Save().Ok());
    // Shown on a record that holds a value, the sheet still gives the next one its default.
    Show(1011);
    ASSERT_EQ(Ctrl->AddGroupRecord(owners, 1, "李四"), 2);
    EXPECT_EQ(Stored(*Rec, "select QLRLX from toSheetQLR where DetailNum1 = 1").toString(), "个人");
    EXPECT_EQ(Stored(*Rec, "select QLRLX from toSheetQLR where DetailNum1 = 2").toString(), "企业");
    EXPECT_EQ(Stored(*Rec, "select GYFS from toSheetQLR where DetailNum1 = 2").toString(),
              "单独所有");
}

}  // namespace

namespace {

// CheckRequired must report missing required inputs even when the table has no row at all, listing
// both names in the one message.
TEST_F(RecordIntegrity, ARequiredInputIsMissingAlsoWhenTheTableHasNoRow) {
    Load(101);
    // No owner yet: the owner sheet's table has no row.
    TInSheet* owners = Show(1014);
    ASSERT_TRUE(owners->MainData()->DataSet.IsEmpty());
    const QString text = owners->CheckRequired();
    EXPECT_EQ(text, "表单[权利人信息]的字段：“权利人名称，证件号码”不能为空");
}

// The prompt is answered yes to save before switching cases. The save fails on the missing
// applicant name, so the controller and the sheet stay on case 1, and the typed location and the
// modified flag are kept.
TEST_F(RecordIntegrity, SwitchingCaseStaysWhenTheSaveAskedForFails) {
    Load(101);
    TInSheet* s = Show(1011);
    s->FieldByID(101108)->WriteText("坐落一");  // the applicant's name is still missing
    Prompts->Answers = {"yes"};
    EXPECT_FALSE(Ctrl->SetRecord({2, 101, 101, 4095}));
    EXPECT_EQ(Ctrl->RecItem.RecID, 1);
    EXPECT_EQ(s->MainData()->RecID, 1);
    EXPECT_EQ(s->FieldByID(101108)->GetText(), "坐落一");
    EXPECT_TRUE(s->Modified);
}

}  // namespace
