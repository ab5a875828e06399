/*
 * Tests of the input-sheet engine, run against a fixture that loads a business's sheets from the
 * configuration and a case database (Rec), records every prompt and answers questions from a list.
 * Each test loads a business, shows sheets by ID and then drives their datasets and field objects
 * directly. It checks the results in the datasets, in the case database or in the recorded
 * prompts. Together the tests cover loading and linking, detail numbering, master and detail rows,
 * versions, defaults and required fields, numeric and text limits, the save and reload round trip,
 * switching cases, append operations, cyclic dependencies and control building.
 */
#include <QDateTime>
#include <QLineEdit>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"

namespace {

using SheetEngine = SheetFixture;

TEST_F(SheetEngine, LoadReadsSheetsTablesAndLinks) {
    TInSheetCtrl& c = Load(101);
    ASSERT_EQ(c.SheetCount(), 6);
    EXPECT_EQ(c.Sheet(0)->InSheetName, "土地登记申请书");
    EXPECT_EQ(c.Sheet(5)->InSheetTypeID, 2);
    EXPECT_TRUE(c.Sheet(2)->NewSaveFlag);  // 1013 is in the new format
    // The detail table's SeniorData is the master's TSheetData, which is how a detail finds the
    // master row it belongs under.
    ASSERT_TRUE(DataOf("toSheetJZDD101306"));
    EXPECT_EQ(DataOf("toSheetJZDD101306")->SeniorData, DataOf("toSheetJZD"));
    // A detail under a single-record master is not linked to it.
    ASSERT_TRUE(DataOf("toSheetTDDJSQSD101111"));
    EXPECT_EQ(DataOf("toSheetTDDJSQSD101111")->SeniorData, nullptr);
    // The main data of sheet 1012 is the toSheetZDJBXX dataset, and its sort text comes from the
    // loaded configuration.
    EXPECT_EQ(SheetOf(1012)->MainData(), DataOf("toSheetZDJBXX"));
    EXPECT_EQ(DataOf("toSheetZDJBXX")->SortText, "ZDDM ASC");

    // Business 999 has no sheets, and kLoadNoSheet is passed in for that load.
    Load(999, 1, kLoadNoSheet);
}

TEST_F(SheetEngine, RepeatedRecordsAreNumberedAfterTheLargest) {
    // The numbers 1 and 3 leave a gap, so numbering by largest plus one gives 4 where counting
    // rows would give 3.
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 1)");
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1) values (1, 3)");
    Load(101);
    TSheetData* d = DataOf("toSheetSHYJ");
    EXPECT_EQ(d->MaxDetailNum, 3);
    // Append fills the new row: DetailNum1 = MaxDetailNum + 1 = 4, RecID is the case's 1 and
    // GroupSeniorID stays 0 outside a group.
    d->DataSet.Append();
    EXPECT_EQ(d->DataSet.FieldByName("DetailNum1")->AsInteger(), 4);
    EXPECT_EQ(d->DataSet.FieldByName("RecID")->AsInteger(), 1);
    EXPECT_EQ(d->DataSet.FieldByName("GroupSeniorID")->AsInteger(), 0);
    // Cancel drops the appended row so that the next dataset starts with nothing pending.
    d->DataSet.Cancel();
    TSheetData* empty = DataOf("toSheetQLR");
    EXPECT_EQ(empty->MaxDetailNum, 0);
    // A group member's rows come from group records; the group lifts the lock as it works.
    EXPECT_THROW(empty->DataSet.Append(), EAbort);
    // With the lock lifted, the first number on an empty table is 0 + 1 = 1.
    empty->AllowInsert = true;
    empty->DataSet.Append();
    EXPECT_EQ(empty->DataSet.FieldByName("DetailNum1")->AsInteger(), 1);
}

TEST_F(SheetEngine, DetailRowsCreateTheirMasterAndGoWithIt) {
    Load(101);
    Show(1013);
    TSheetData* master = DataOf("toSheetJZD");
    TSheetData* detail = DataOf("toSheetJZDD101306");
    // The master is locked by default: creating its row from a detail and deleting it both need
    // permission.
    master->AllowInsert = master->AllowDelete = true;
    ASSERT_TRUE(master->DataSet.IsEmpty());
    // The master is empty, so posting this detail creates master row 1 and sets the detail's
    // SeniorDetailNum to 1.
    detail->DataSet.Append();
    detail->DataSet.FieldByName("JZDH")->SetValue("J1");
    detail->DataSet.Post();
    ASSERT_EQ(master->DataSet.RecordCount(), 1);
    EXPECT_EQ(master->DataSet.FieldByName("DetailNum1")->AsInteger(), 1);
    EXPECT_EQ(detail->DataSet.FieldByName("SeniorDetailNum")->AsInteger(), 1);
    // The second detail goes under the existing master row, and the save writes both details,
    // giving a count of 2.
    detail->DataSet.Append();
    detail->DataSet.FieldByName("JZDH")->SetValue("J2");
    detail->DataSet.Post();
    // Save reports Saved here because there were pending rows to write.
    EXPECT_EQ(SheetOf(1013)->Save().Kind, TSaveResult::TKind::Saved);
    EXPECT_EQ(Rec->Query("select count(*) from toSheetJZDD101306").Value(0, 0).toInt(), 2);
    // Deleting the master deletes its detail rows first.
    master->DataSet.Delete();
    ASSERT_TRUE(SheetOf(1013)->Save().Ok());
    EXPECT_EQ(Rec->Query("select count(*) from toSheetJZDD101306").Value(0, 0).toInt(), 0);
    EXPECT_EQ(Rec->Query("select count(*) from toSheetJZD").Value(0, 0).toInt(), 0);
}

TEST_F(SheetEngine, VersionSheetIsEditableOnlyOnTheNewestVersion) {
    // Complete versions: the review date is there, so showing the sheet changes nothing.
    for (int v = 1; v <= 3; ++v)
        Rec->Execute(
            "insert into toSheetSHYJ (RecID, DetailNum1, SHYJ, SHRQ) values (1, ?, 'ok', ?)",
            {v, QDateTime(QDate(2020, 1, v), QTime(0, 0))});
    // Versions 1 to 3 exist, so showing sheet 1016 opens the largest, 3, which is the only
    // editable one.
    Load(101);
    TInSheet* s = Show(1016);
    EXPECT_EQ(s->MainData()->CurDetailNum, 3);
    EXPECT_TRUE(s->Editable);
    s->GotoVersion(2);
    EXPECT_FALSE(s->Editable);
    s->GotoVersion(3);
    EXPECT_TRUE(s->Editable);
    // Version 7 does not exist; the engine answers with a prompt that the version was deleted
    // instead of moving.
    s->GotoVersion(7);
    EXPECT_TRUE(Prompts->Texts().contains("该版本已被删除！"));
}

TEST_F(SheetEngine, DefaultsRequiredAndReadOnlyBits) {
    Load(101);
    TInSheet* s = Show(1011);
    // A default on an empty single-record table made its first record.
    TSheetData* main = s->MainData();
    ASSERT_EQ(main->DataSet.RecordCount(), 1);
    EXPECT_EQ(main->DataSet.FieldByName("SQRZJZL")->AsString(), "居民身份证");
    // A read-only field is left out of the required check, which is why its caption is missing
    // from the message below.
    TCustomField* slbh = s->FieldByID(101118);
    ASSERT_TRUE(slbh);
    EXPECT_TRUE(slbh->ReadOnly);
    // IfNull false marks the field as required.
    EXPECT_FALSE(s->FieldByID(101101)->IfNull);
    // CheckRequired builds one message that names the sheet and lists the captions of the empty
    // required fields.
    const QString missing = s->CheckRequired();
    EXPECT_TRUE(missing.startsWith("表单[土地登记申请书]的字段：“申请人名称，"))
        << missing.toStdString();
    EXPECT_TRUE(missing.endsWith("”不能为空")) << missing.toStdString();
    EXPECT_FALSE(missing.contains("受理编号"));
    // CheckAndSave runs the same check, refuses to save and shows the message as a warning.
    EXPECT_FALSE(s->CheckAndSave());
    ASSERT_FALSE(Prompts->Records.isEmpty());
    EXPECT_EQ(Prompts->Records.last().Kind, "warning");
}

TEST_F(SheetEngine, DecimalsRoundToTheColumnScale) {
    Load(101);
    TInSheet* s = Show(1012);
    TSheetData* d = s->MainData();
    d->AllowInsert = true;
    d->DataSet.Append();
    TCustomField* area = s->FieldByID(101208);
    ASSERT_TRUE(area);
    // ZDMJ keeps two decimals. Halves round away from zero in both signs, and 2.0049 rounds once
    // to 2.00 rather than going up through 2.005. Since 2.005 has no exact double, the 2.01 result
    // shows that the halfway case is still rounded up.
    const std::pair<const char*, double> cases[] = {
        {"2.0049", 2.00}, {"2.005", 2.01}, {"-2.005", -2.01}, {"7", 7.0}};
    for (const auto& [typed, stored] : cases) {
        area->WriteText(QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(d->DataSet.FieldByName("ZDMJ")->AsFloat(), stored) << typed;
    }
    // Writing text through a field object marks the sheet Modified.
    EXPECT_TRUE(s->Modified);
}

TEST_F(SheetEngine, WideTextIsCutInGbkBytes) {
    Load(101);
    TInSheet* s = Show(1012);
    s->MainData()->AllowInsert = true;
    s->MainData()->DataSet.Append();
    // QLXZ holds 20 bytes: ten Chinese characters.
    TCustomField* f = s->FieldByID(101206);
    // The text has thirteen Chinese characters at two GBK bytes each; the cut keeps ten, which is
    // 20 bytes.
    f->WriteText(QString::fromUtf8("国有建设用地使用权出让方式"));
    EXPECT_EQ(s->MainData()->DataSet.FieldByName("QLXZ")->AsString(),
              QString::fromUtf8("国有建设用地使用权出"));
    // 'a' takes one byte and nine characters take 18, giving 19 bytes. A tenth character would
    // make 21, so it is cut.
    f->WriteText(QString::fromUtf8("a国有建设用地使用权出让"));
    EXPECT_EQ(s->MainData()->DataSet.FieldByName("QLXZ")->AsString(),
              QString::fromUtf8("a国有建设用地使用权"));
    // A column without a field object is checked at the post instead.
    TSheetData* d = s->MainData();
    // 31 characters make 62 GBK bytes. There is no field object to cut them, so only the post
    // rejects them, raising EAbort after the prompt.
    d->DataSet.FieldByName("TDYT_Name")->SetValue(QString(31, QChar(0x4E2D)));
    EXPECT_THROW(d->DataSet.Post(), EAbort);
    EXPECT_TRUE(Prompts->Texts().last().contains("的输入值的长度超出了定义的长度!"));
}

TEST_F(SheetEngine, SavedValuesReadBackExactly) {
    Load(101);
    TInSheet* s = Show(1011);
    // The texts include long Chinese text, digits that must stay text and a line break in 101110,
    // which must all come back unchanged.
    const std::pair<int, const char*> typed[] = {{101101, "长沙市某某置业有限公司"},
                                                 {101103, "91430100MA4L000000"},
                                                 {101108, "长沙市岳麓区某某路1号"},
                                                 {101105, "430104"},
                                                 {101110, "首次登记\n第二行"}};
    for (const auto& [id, text] : typed)
        s->FieldByID(id)->WriteText(QString::fromUtf8(text));
    ASSERT_TRUE(s->CheckAndSave()) << Prompts->Texts().join(' ').toStdString();
    EXPECT_FALSE(s->Modified);
    // Dropping the controller discards every cached dataset, so the values read after the next
    // Load come from the database.
    Ctrl.reset();
    Load(101);
    TInSheet* again = Show(1011);
    for (const auto& [id, text] : typed)
        EXPECT_EQ(again->FieldByID(id)->GetText(), QString::fromUtf8(text)) << id;
}

TEST_F(SheetEngine, SaveAllCombinesWarnings) {
    Load(101);
    Show(1011);
    Show(1012)->MainData()->AllowInsert = true;
    SheetOf(1012)->MainData()->DataSet.Append();
    // The appended row alone does not count as a change here, so SetModified puts 1012 among the
    // sheets to save.
    SheetOf(1012)->SetModified(true);
    // Both sheets fail their checks; SaveAll shows a single prompt that names both sheets, with
    // the parts split by '\r'.
    EXPECT_FALSE(Ctrl->SaveAll(true));
    ASSERT_EQ(Prompts->Records.size(), 1);
    const QString text = Prompts->Records[0].Text;
    EXPECT_TRUE(text.contains("土地登记申请书"));
    EXPECT_TRUE(text.contains("宗地基本信息"));
    EXPECT_TRUE(text.contains('\r'));
}

TEST_F(SheetEngine, SwitchingCaseAndCopyingFromThePrevious) {
    Load(101);
    TInSheet* s = Show(1011);
    s->FieldByID(101101)->WriteText(QString::fromUtf8("甲公司"));
    s->FieldByID(101108)->WriteText(QString::fromUtf8("坐落一"));
    // Answer No: the changes of case 1 are dropped.
    Prompts->Answers = {"no"};
    // Switching cases asks whether to save; the answer "no" discards case 1's edits, so nothing
    // reaches the database and ModifiedCount drops to 0.
    Ctrl->SetRecord({2, 101, 101, 4095});
    EXPECT_EQ(
        Rec->Query("select count(*) from toSheetTDDJSQS where RecID = 1 and SQRMC is not null")
            .Value(0, 0)
            .toInt(),
        0);
    EXPECT_EQ(Ctrl->ModifiedCount, 0);
    TSheetData* main = s->MainData();
    EXPECT_EQ(main->RecID, 2);
    // The previous case's rows are the copy source.
    Ctrl->CopyLastData(Ctrl->IndexOfSheetID(1011));
    EXPECT_EQ(main->DataSet.FieldByName("ZL")->AsString(), QString::fromUtf8("坐落一"));
    EXPECT_TRUE(s->Modified);
    // Copying from the same case does nothing.
    main->DataSet.FieldByName("ZL")->SetValue("x");
    main->DataSet.Post();
    // Giving the kept rows the current RecID makes the copy source the same case as the target.
    auto& last = TInSheetCtrl::LastCaseDatas();
    for (auto& d : last)
        d->RecID = 2;
    Ctrl->CopyLastData(-1);
    EXPECT_EQ(main->DataSet.FieldByName("ZL")->AsString(), "x");
}

TEST_F(SheetEngine, AppendOperationsSplitAtAmpersandAndHash) {
    Load(101);
    TInSheet* s = Show(1011);
    TCustomField* county = s->FieldByID(101105);
    ASSERT_FALSE(county->AppendOperationInfo.isEmpty());
    county->RunAppendOperations();  // sends to fields that exist; must not fail on others
    // Items are split at the separator. Surrounding double quotes are removed, so the quoted item
    // keeps its quotes-free text.
    EXPECT_EQ(SplitListText("DicLinkage#101106=1011#x#\"SJDM='%s'\"", '#'),
              QStringList({"DicLinkage", "101106=1011", "x", "SJDM='%s'"}));
    // Spaces around an item are trimmed, while spaces inside quotes stay.
    EXPECT_EQ(SplitListText("a, \"b c\" ,d", ','), QStringList({"a", "b c", "d"}));
}

TEST_F(SheetEngine, CyclicDependenciesEnd) {
    Load(101);
    TInSheet* s = Show(1012);
    TCustomField* a = s->FieldByID(101210);
    TCustomField* b = s->FieldByID(101219);
    // Each field now depends on the other, so calculating either one leads back to itself.
    a->DependsOn = QString::number(b->InFieldID);
    b->DependsOn = QString::number(a->InFieldID);
    a->CalcDone = b->CalcDone = false;
    s->CalculateField(a);  // must return
    // The cycle ends with a marked as calculated instead of recursing forever.
    EXPECT_TRUE(a->CalcDone);
}

TEST_F(SheetEngine, ControlsAreBuiltAndBound) {
    Load(101);
    TInSheet* s = Show(1011);
    ASSERT_TRUE(s->Built);
    // The binder keeps the widget built for the sheet and the control built for each field.
    ASSERT_TRUE(TSheetBinder::ContainerOf(*s));
    TCustomField* name = s->FieldByID(101101);
    ASSERT_TRUE(TSheetBinder::ControlOf(*name));
    auto* edit = dynamic_cast<TDBEdit*>(TSheetBinder::ControlOf(*name));
    ASSERT_TRUE(edit);
    // The name field is bound as a TDBEdit to the main data's DataSource, so typing in it writes
    // to the dataset.
    EXPECT_EQ(edit->DataSource(), &s->MainData()->DataSource);
    // BuildNotes collects every problem met while building the controls, and they are printed if
    // any show up.
    EXPECT_TRUE(s->BuildNotes.isEmpty()) << s->BuildNotes.join('\n').toStdString();
    // Every sheet of every business builds.
    for (int biz : {101, 102, 103, 104}) {
        Load(biz);
        for (int i = 0; i < Ctrl->SheetCount(); ++i) {
            // Making a sheet current builds its controls when it has not been built yet.
            Ctrl->SetCurrentSheet(i);
            EXPECT_TRUE(Ctrl->Sheet(i)->Built) << biz << " " << i;
            // Pictures of the built sheets, for a person to look at.
            if (const QString dir = qEnvironmentVariable("FILORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
                QWidget* c = TSheetBinder::ContainerOf(*Ctrl->Sheet(i));
                // The container is enlarged to at least 800 by 500 so that the picture shows the
                // whole layout.
                c->resize(c->minimumSize().expandedTo(QSize(800, 500)));
                c->grab().save(QString("%1/sheet_%2.png").arg(dir).arg(Ctrl->Sheet(i)->InSheetID));
            }
            EXPECT_GT(Ctrl->Sheet(i)->FieldCount(), 0);
        }
    }
}

}  // namespace
