/*
 * Tests of sheet groups: loading groups with their parent and child tree and their member sheets,
 * adding, naming and deleting group records kept in toBiz101GroupInfo, and keeping the member
 * sheets' rows in step with those records. Count reads the first cell of a query as a number.
 */
#include "sheet_fixture.h"

namespace {

using SheetGroups = SheetFixture;

int Count(TDatabase& db, const QString& sql) {
    return db.Query(sql).Value(0, 0).toInt();
}

TEST_F(SheetGroups, GroupsAndMembersAreLoaded) {
    Load(101);
    ASSERT_TRUE(Ctrl->Group(11));
    TInsheetGroup* parcels = Ctrl->Group(11);
    EXPECT_EQ(parcels->GroupName, "宗地");
    EXPECT_TRUE(parcels->GroupIsDisplaySingleNode);
    EXPECT_TRUE(parcels->GroupAlwaysList);
    EXPECT_EQ(parcels->DisplayFieldName, "ZDMC");
    // Group 11 has two member sheets in Details.
    EXPECT_EQ(parcels->Details.size(), 2u);
    ASSERT_TRUE(Ctrl->Group(12));
    EXPECT_TRUE(Ctrl->Group(12)->GroupIsInRecordNode);
    // Group 12 sits under group 11 both ways: as its Parent and among the parent's Children.
    EXPECT_EQ(Ctrl->Group(12)->Parent, parcels);
    EXPECT_TRUE(parcels->Children.contains(Ctrl->Group(12)));
    EXPECT_EQ(Ctrl->Group(13)->GroupTypeID, 1);
    EXPECT_TRUE(Ctrl->ListGroupDetails.contains(1016));
    QString sheet, caption;
    // GetDisplayFieldInfo finds the sheet that holds field 101202 and returns that sheet's name.
    EXPECT_TRUE(Ctrl->GetDisplayFieldInfo(parcels, "101202", sheet, caption));
    EXPECT_EQ(sheet, "宗地基本信息");
}

TEST_F(SheetGroups, RecordNumbersFollowTheLastRecord) {
    Load(101);
    TInsheetGroup* g = Ctrl->Group(11);
    // The second argument is the parent record, 0 for a top-level group; the result is the new
    // record's number.
    EXPECT_EQ(Ctrl->AddGroupRecord(g, 0, "宗地甲"), 1);
    EXPECT_EQ(Ctrl->AddGroupRecord(g, 0, "宗地乙"), 2);
    // Relation members get their rows with the record.
    EXPECT_EQ(Count(*Rec, "select count(*) from toSheetZDJBXX where RecID = 1"), 2);
    EXPECT_EQ(Count(*Rec, "select count(*) from toSheetJZD where RecID = 1"), 2);
    const TRecordSet guids =
        Rec->Query("select RecordGUID from toBiz101GroupInfo where RecID = 1 order by DetailNum1");
    ASSERT_EQ(guids.RowCount(), 2);
    EXPECT_EQ(guids.Value(0, 0).toString().size(), 32);
    Ctrl->DeleteGroupRecord(g, 2);
    // After record 2 is deleted the largest number is 1, so the new record is numbered 1 + 1 = 2
    // again.
    EXPECT_EQ(Ctrl->AddGroupRecord(g, 0, QString()), 2);
    int field = 0;
    QString text;
    Ctrl->GetGroupRecordText(g, 1, field, text);
    EXPECT_EQ(text, "宗地甲");
    EXPECT_EQ(field, 101202);
    Ctrl->GetGroupRecordText(g, 2, field, text);
    EXPECT_EQ(text, "宗地");  // the group's hint for a record without a name
    // The name is written into display field 101202, which is the ZDMC column of the member row.
    EXPECT_TRUE(Ctrl->SetGroupRecordText(g, 2, "101202", "宗地丙"));
    Ctrl->GetGroupRecordText(g, 2, field, text);
    EXPECT_EQ(text, "宗地丙");
    EXPECT_EQ(
        Rec->Query("select ZDMC from toSheetZDJBXX where DetailNum1 = 2").Value(0, 0).toString(),
        "宗地丙");
}

TEST_F(SheetGroups, DeletingAParentDeletesTheChildRecordsUnderIt) {
    Load(101);
    TInsheetGroup* parcels = Ctrl->Group(11);
    TInsheetGroup* owners = Ctrl->Group(12);
    Ctrl->AddGroupRecord(parcels, 0, "宗地甲");
    Ctrl->AddGroupRecord(parcels, 0, "宗地乙");
    // Owners 1 and 2 are under parcel 1 and owner 3 is under parcel 2, so deleting parcel 1 leaves
    // only owner 3.
    Ctrl->AddGroupRecord(owners, 1, "张三");
    Ctrl->AddGroupRecord(owners, 1, "李四");
    Ctrl->AddGroupRecord(owners, 2, "王五");
    // One document per owner, tied to the owner's group record by RecordGUID.
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, RecordGUID) select 1, "
        "DetailNum1 + 10, "
        "1, '身份证明', RecordGUID from toBiz101GroupInfo where GroupID = 12");
    ASSERT_EQ(Count(*Rec, "select count(*) from toSheetQLR"), 3);
    Ctrl->DeleteGroupRecord(parcels, 1);
    EXPECT_EQ(Count(*Rec, "select count(*) from toBiz101GroupInfo where GroupID = 12"), 1);
    EXPECT_EQ(Count(*Rec, "select count(*) from toSheetQLR"), 1);
    // The owner row left is the one under parcel 2.
    EXPECT_EQ(Rec->Query("select GroupSeniorID from toSheetQLR").Value(0, 0).toInt(), 2);
    EXPECT_EQ(Count(*Rec, "select count(*) from toRecImpDoc"),
              1);  // the documents of the deleted owners went too
    EXPECT_EQ(Count(*Rec, "select count(*) from toBiz101GroupInfo where GroupID = 11"), 1);
}

TEST_F(SheetGroups, RelationRecordsFollowTheGroupRecords) {
    Load(101);
    TInsheetGroup* g = Ctrl->Group(11);
    Ctrl->AddGroupRecord(g, 0, "宗地甲");
    // A member whose row went missing gets it back when shown.
    Rec->Execute("delete from toSheetJZD");
    Ctrl->ReopenAll();
    TInsheetGroupDetail* points = g->DetailOfSheet(1013);
    ASSERT_TRUE(points);
    // The record still exists in the group, so syncing recreates its missing JZD row and reports
    // success.
    EXPECT_TRUE(Ctrl->SyncRelationRecords(points, 0));
    EXPECT_EQ(Count(*Rec, "select count(*) from toSheetJZD"), 1);
}

}  // namespace
