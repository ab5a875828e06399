#include <QAbstractItemView>
#include <QTest>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"
#include "sheets/dic_field.h"

namespace {

using DicField = SheetFixture;

TDicTableField* DicOf(TInSheet* s, int id) {
    return dynamic_cast<TDicTableField*>(s->FieldByID(id));
}

TDBLookupComboBox* ComboOf(TCustomField* f) {
    return dynamic_cast<TDBLookupComboBox*>(TSheetBinder::ControlOf(*f));
}

// Chooses the entry of a code as the user does, from the drop-down list.
void Choose(TDBLookupComboBox* combo, const QString& code) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(code)) {
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << code.toStdString();
}

QString Text(TSheetData* d, const char* column) {
    return d->DataSet.FieldByName(QString::fromLatin1(column))->AsString();
}
bool IsNull(TSheetData* d, const char* column) {
    return d->DataSet.FieldByName(QString::fromLatin1(column))->IsNull();
}

TEST_F(DicField, DescriptionsAreReadByTheirNumberOfParts) {
    Load(101);
    TInSheet* s = Show(1011);
    TDicTableField* f = DicOf(s, 101106);
    ASSERT_TRUE(f);
    Prompts->Records.clear();
    const struct {
        const char* Text;
        bool Dictionary;
        const char *Owner, *Table, *Key;
        int Index;
        const char* List;
        int Rows;  // -1: the table is not read
    } cases[] = {
        {"QX$tcDicQX$DM$1$DM;MC$0", true, "qxMis", "tcDicQX", "DM", 1, "DM;MC", 7},
        {"XZ$other$tcDicXZ$DM$0$MC$x", true, "other", "tcDicXZ", "DM", 0, "MC;DM", 57},
        {"ZJ tcDicZJZL DM 1 \"DM;MC\" 0", true, "qxMis", "tcDicZJZL", "DM", 1, "DM;MC", 9},
        {"X$tcNoSuchTable$DM$1$DM;MC$0", true, "qxMis", "tcNoSuchTable", "DM", 1, "DM;MC", -1},
        {"X$tc;Dic$DM$1$DM;MC$0", true, "qxMis", "tc;Dic", "DM", 1, "DM;MC", -1},
        {"", false, "", "", "", 0, "", -1},
    };
    for (const auto& c : cases) {
        f->SetCharInfo(QString::fromUtf8(c.Text));
        EXPECT_EQ(f->HasDictionary(), c.Dictionary) << c.Text;
        EXPECT_EQ(f->DicOwner, c.Owner) << c.Text;
        EXPECT_EQ(f->DicTable, c.Table) << c.Text;
        EXPECT_EQ(f->KeyField, c.Key) << c.Text;
        EXPECT_EQ(f->DisplayIndex, c.Index) << c.Text;
        EXPECT_EQ(f->ListFields, c.List) << c.Text;
        EXPECT_EQ(f->DicData.Active() ? f->DicData.RecordCount() : -1, c.Rows) << c.Text;
    }
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join('\n').toStdString();
    // Too few parts, or a display index that is no number, are told once each.
    for (const char* text : {"X$tcDicQX$DM$1$DM;MC", "X$tcDicQX$DM$one$DM;MC$0"}) {
        Prompts->Records.clear();
        f->SetCharInfo(QString::fromLatin1(text));
        EXPECT_FALSE(f->HasDictionary());
        ASSERT_EQ(Prompts->Records.size(), 1) << text;
        EXPECT_EQ(Prompts->Records[0].Kind, "warning");
        EXPECT_TRUE(Prompts->Records[0].Text.contains(QString::fromUtf8("乡镇（街道）")));
        EXPECT_TRUE(Prompts->Records[0].Text.contains("101106"));
    }
    // A code table that cannot be read leaves the list empty; the field still stores a code.
    f->SetCharInfo("X$tcNoSuchTable$DM$1$DM;MC$0");
    f->WriteText("430102001");
    EXPECT_EQ(Text(s->MainData(), "XZ"), "430102001");
    EXPECT_TRUE(IsNull(s->MainData(), "XZ_Name"));
}

TEST_F(DicField, ChoosingAndClearingFillTheCompanionColumns) {
    Load(101);
    TInSheet* s = Show(1011);
    TSheetData* d = s->MainData();
    TDicTableField* qx = DicOf(s, 101105);
    TDBLookupComboBox* combo = ComboOf(qx);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->ListSource(), &qx->DicSource);
    EXPECT_EQ(combo->KeyField, "DM");
    EXPECT_EQ(combo->ListFieldIndex, 1);
    EXPECT_EQ(combo->count(), 7);
    Choose(combo, "430104");
    EXPECT_EQ(Text(d, "QX"), "430104");
    EXPECT_EQ(Text(d, "QX_Index"), "430104");
    EXPECT_EQ(Text(d, "QX_Name"), QString::fromUtf8("岳麓区"));
    EXPECT_TRUE(d->DataSet.FieldByName("QX_Name")->ReadOnly);
    // UpdateFieldFromDic sends the county's office to 101107.
    EXPECT_EQ(Text(d, "DJJG"), QString::fromUtf8("长沙市不动产登记中心岳麓区分中心"));
    EXPECT_TRUE(s->Modified);
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_TRUE(IsNull(d, "QX"));
    EXPECT_TRUE(IsNull(d, "QX_Index"));
    EXPECT_TRUE(IsNull(d, "QX_Name"));
}

TEST_F(DicField, LinkageCascadesFromCountyToTown) {
    Load(101);
    TInSheet* s = Show(1011);
    TSheetData* d = s->MainData();
    TDBLookupComboBox* county = ComboOf(s->FieldByID(101105));
    TDicTableField* xz = DicOf(s, 101106);
    TDBLookupComboBox* town = ComboOf(xz);
    // The town passes its own linkage on: its name goes to the location field.
    xz->AppendOperationInfo = "UpdateFieldFromDic#101108=1011#MC";
    EXPECT_EQ(town->count(), 0);  // no county yet: no town
    Choose(county, "430102");
    EXPECT_EQ(town->count(), 8);
    const int width = town->view()->minimumWidth();
    Choose(town, "430102001");
    EXPECT_EQ(Text(d, "XZ_Name"), QString::fromUtf8("文艺路街道"));
    EXPECT_EQ(Text(d, "ZL"), QString::fromUtf8("文艺路街道"));

    // Another county: the town is no longer a choice and goes, with its companions, and the
    // fields it feeds follow it.
    Choose(county, "430104");
    EXPECT_EQ(town->count(), 9);
    EXPECT_TRUE(IsNull(d, "XZ"));
    EXPECT_TRUE(IsNull(d, "XZ_Index"));
    EXPECT_TRUE(IsNull(d, "XZ_Name"));
    EXPECT_EQ(Text(d, "ZL"), "");
    EXPECT_EQ(Text(d, "DJJG"), QString::fromUtf8("长沙市不动产登记中心岳麓区分中心"));
    // The list's width is worked out again; the control's width set at binding stays.
    EXPECT_EQ(xz->DropDownWidth, 10 + GbkLength(QString::fromUtf8("银盆岭街道")) + 1);
    EXPECT_EQ(town->view()->minimumWidth(), width);

    // A town that stays a choice stays chosen.
    Choose(town, "430104001");
    xz->HandleMessage("DicLinkage", "SJDM='430104'");
    xz->HandleMessage("DicLinkage", "DM='430104001'");
    EXPECT_EQ(Text(d, "XZ"), "430104001");
    EXPECT_EQ(Text(d, "XZ_Name"), QString::fromUtf8("橘子洲街道"));
}

TEST_F(DicField, DropDownWidthCoversTheLongestEntries) {
    Load(101);
    TInSheet* s = Show(1011);
    TDicTableField* qx = DicOf(s, 101105);
    // Codes of six letters and names of three Chinese letters, each with one place more.
    EXPECT_EQ(qx->DropDownWidth, 7 + 7);
    TDBLookupComboBox* combo = ComboOf(qx);
    const QFontMetrics m(combo->font());
    const int pixels = m.horizontalAdvance(QString(14, 'S')) + m.averageCharWidth();
    EXPECT_EQ(combo->view()->minimumWidth(), combo->width() < pixels ? pixels : 0);
}

// A description with too few parts, from the configuration itself.
class DicFieldFaultyDescription : public SheetFixture {};

TEST_F(DicFieldFaultyDescription, IsToldOnceAndTheFieldTakesPlainInput) {
    Main->Execute(
        "update tcInField set InFieldTypeCharInfo = 'XZ$tcDicXZ$DM$1' "
        "where InFieldID = 101106");
    Load(101);
    TInSheet* s = Show(1011);
    Show(1012);
    Show(1011);
    Ctrl->SaveAll(false);
    ASSERT_EQ(Prompts->Records.size(), 1) << Prompts->Texts().join('\n').toStdString();
    EXPECT_TRUE(Prompts->Records[0].Text.contains("XZ$tcDicXZ$DM$1"));
    TCustomField* xz = s->FieldByID(101106);
    EXPECT_EQ(ComboOf(xz)->count(), 0);
    xz->WriteText("430102001");
    EXPECT_EQ(Text(s->MainData(), "XZ"), "430102001");
    EXPECT_TRUE(IsNull(s->MainData(), "XZ_Index"));
}

}  // namespace
