// The engine without windows: what filora-cli and a headless run get is what the window gets,
// with nothing shown.
#include "engine_fixture.h"
#include "sheets/kinds.h"
#include "sheets/ref_fields.h"

namespace {

using EngineAlone = EngineFixture;

QVariant Stored(TDatabase& db, const QString& sql) {
    return db.Query(sql).Value(0, 0);
}

TEST_F(EngineAlone, TheChosenParcelIsShownEditedAndSavedWithNothingShown) {
    Load(101);
    ASSERT_EQ(Ctrl->View(), nullptr);
    TInsheetGroup* parcels = Ctrl->Group(11);
    ASSERT_EQ(Ctrl->AddGroupRecord(parcels, 0, "宗地甲"), 1);
    ASSERT_EQ(Ctrl->AddGroupRecord(parcels, 0, "宗地乙"), 2);
    // The second parcel, not the last one made: the first is chosen, then the second.
    for (int parcel : {1, 2}) {
        ASSERT_TRUE(Ctrl->LocateDetailRecord(parcels->DetailOfSheet(1012), parcel));
        TInSheet* s = Show(1012);
        ASSERT_TRUE(s->Built);
        EXPECT_EQ(s->FieldByID(101202)->GetText(), parcel == 1 ? "宗地甲" : "宗地乙");
        s->FieldByID(101204)->WriteText(QStringLiteral("岳麓区%1号").arg(parcel));
        EXPECT_TRUE(s->Modified);
        ASSERT_TRUE(s->Save().Ok());
        EXPECT_FALSE(s->Modified);
        Show(1011);
    }
    EXPECT_EQ(Stored(*Rec, "select ZL from toSheetZDJBXX where DetailNum1 = 1").toString(),
              "岳麓区1号");
    EXPECT_EQ(Stored(*Rec, "select ZL from toSheetZDJBXX where DetailNum1 = 2").toString(),
              "岳麓区2号");
}

TEST_F(EngineAlone, ADetailRowMakesItsMasterRecordThroughTheSheet) {
    Load(101);
    TInSheet* s = Show(1013);
    TSheetData* master = s->MainData();
    TSheetData* detail = DataOf("toSheetJZDD101306");
    ASSERT_TRUE(master && detail);
    ASSERT_TRUE(master->DataSet.IsEmpty());
    master->AllowInsert = detail->AllowInsert = true;
    // The detail asks its master's listener, the sheet, for a record.
    detail->DataSet.Append();
    detail->DataSet.FieldByName("JZDH")->SetValue(QStringLiteral("J1"));
    detail->DataSet.Post();
    EXPECT_EQ(master->DataSet.RecordCount(), 1);
    EXPECT_EQ(detail->DataSet.FieldByName(kSeniorDetailNum)->AsInteger(), master->CurDetailNum);
    EXPECT_TRUE(s->Modified);
}

TEST_F(EngineAlone, RequestsForTheWindowsGoNowhere) {
    Load(101);
    TInSheet* s = Show(1015);
    // A decimal that is not a number is refused and told, with no control to go back to.
    TCustomField* price = nullptr;
    for (const auto& f : s->Fields)
        if (f->DataTypeID == kDataFixed && !f->ReadOnly && f->OwnColumn())
            price = f.get();
    ASSERT_TRUE(price);
    EXPECT_FALSE(price->TakeTypedText(price->OwnColumn(), "十二"));
    EXPECT_TRUE(price->OwnColumn()->IsNull());
    EXPECT_EQ(Prompts->Texts().value(0), "输入的浮点数不正确，请重新输入。");
    EXPECT_TRUE(price->TakeTypedText(price->OwnColumn(), "12.5"));
    EXPECT_DOUBLE_EQ(price->OwnColumn()->AsFloat(), 12.5);
    // The save command and the phrase dialog have no window to reach; nothing breaks.
    s->CheckAndSave();
    TImageField picture;
    picture.Sheet = s;
    picture.EditPicture();
}

}  // namespace
