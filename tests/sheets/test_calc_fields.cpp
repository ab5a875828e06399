#include <QDate>
#include <optional>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"
#include "sheets/calc_fields.h"
#include "sheets/evaluator.h"

namespace {

using CalcFields = SheetFixture;

QVariant Value(TSheetData* d, const char* column) {
    return d->DataSet.FieldByName(QString::fromLatin1(column))->Value();
}

// Writes a value as the data layer would, without the field's change handling.
void Put(TSheetData* d, const char* column, const QVariant& v) {
    TField* f = d->DataSet.FieldByName(QString::fromLatin1(column));
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    d->DataSet.Edit();
    f->SetValue(v);
    f->ReadOnly = ro;
}

TEST_F(CalcFields, TemplatesAreCutIntoLiteralsAndReferences) {
    const struct {
        const char* Text;
        QStringList Parts;  // "#n" for a reference
    } cases[] = {
        {"#1203#*#1204#/100", {"#1203", "*", "#1204", "/100"}},
        {"#1##2#", {"#1", "#2"}},
        {"a#1#b#2", {"a", "#1", "b", "2"}},  // the piece after an unclosed "#" is a literal
        {"", {}},
    };
    for (const auto& c : cases) {
        QStringList parts;
        for (const TTemplateItem& item : ParseFormulaTemplate(QString::fromUtf8(c.Text)))
            parts << (item.IsReference ? u'#' + item.Text : item.Text);
        EXPECT_EQ(parts, c.Parts) << c.Text;
    }
    TNumCalField f;
    f.SetCharInfo("(#103304#-#103303#)*#103302#");
    EXPECT_EQ(f.DependsOn, "103304;103303;103302");
    TFunCalField g;
    g.SetCharInfo("COUNT#101308#");
    EXPECT_EQ(g.FunctionName, "COUNT");
    EXPECT_EQ(g.DependsOn, "101308");
}

TEST_F(CalcFields, NumericFormulasOnARecord) {
    Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDDM) values (1, 1, 'Z1')");
    Load(101);
    TInSheet* s = Show(1012);
    TSheetData* d = s->MainData();
    TCustomField* rjl = s->FieldByID(101210);  // #101209#/#101208#, two decimals
    ASSERT_STREQ(rjl->ClassName(), "TNumCalField");
    EXPECT_TRUE(rjl->OwnColumn()->ReadOnly);
    // Template, JZMJ, ZDMJ → RJL; no value: the column keeps what it held (here 9.99).
    const struct {
        const char* Template;
        QVariant Jzmj, Zdmj;
        std::optional<double> Rjl;
    } cases[] = {
        {"#101209#/#101208#", 250, 100, 2.5},
        {"#101209#/#101208#", QVariant(), 100, 0},  // an empty text counts as 0
        {"#101209#/#101208#", 1, 3, 0.33},          // rounded to the column's scale
        {"#101209#/#101208#", 2, 3, 0.67},
        {"#101209#/#101208#", 100, QVariant(), std::nullopt},  // 100/0: Float OverFlow
        {"#101209#+#101208#", 3, QVariant(), 3},
        {"#101209#-#101208#", 2, -5, 7},  // 2--5
        {"#101209#*", 2, 1, std::nullopt},
        {"#101209# #101208#", 2, 1, std::nullopt},            // a blank fails the first pass
        {"#101209#*#101209#*#101209#*#101208#", 1e13, 2, 0},  // 2e39 is stored as 0
    };
    for (const auto& c : cases) {
        rjl->SetCharInfo(QString::fromLatin1(c.Template));
        Put(d, "JZMJ", c.Jzmj);
        Put(d, "ZDMJ", c.Zdmj);
        Put(d, "RJL", 9.99);
        d->DataSet.Post();
        rjl->Calculate(true);
        EXPECT_DOUBLE_EQ(Value(d, "RJL").toDouble(), c.Rjl.value_or(9.99))
            << c.Template << " " << c.Jzmj.toString().toStdString() << " "
            << c.Zdmj.toString().toStdString();
    }
    // A read-only field computes nothing, not even when the fields it names change.
    rjl->SetCharInfo("#101209#/#101208#");
    rjl->SetReadOnly(true);
    Put(d, "RJL", 9.99);
    Put(d, "JZMJ", 4);
    Put(d, "ZDMJ", 2);
    rjl->Calculate(true);
    EXPECT_DOUBLE_EQ(Value(d, "RJL").toDouble(), 9.99);
}

TEST_F(CalcFields, WritesOnlyWhatChangesAndMarksTheSheet) {
    Rec->Execute(
        "insert into toSheetZDJBXX (RecID, DetailNum1, ZDDM, ZDMJ, JZMJ, RJL, JZMD, BDCDYH, QLXZ) "
        "values (1, 1, '430104001001GB00001', 100, 250, 2.5, 0, '430104001001GB00001W00000000', "
        "'出让')");
    Load(101);
    TInSheet* s = Show(1012);
    // Every value the first calculation found was right already.
    EXPECT_FALSE(s->Modified);
    EXPECT_EQ(s->MainData()->DataSet.State(), TDataSetState::Browse);
    Put(s->MainData(), "JZMJ", 300);
    s->MainData()->DataSet.Post();
    s->FieldByID(101210)->Calculate(true);
    EXPECT_DOUBLE_EQ(Value(s->MainData(), "RJL").toDouble(), 3);
    EXPECT_TRUE(s->Modified);
}

TEST_F(CalcFields, TextTemplatesFitTheColumnOrLeaveIt) {
    Rec->Execute("insert into toSheetZDJBXX (RecID, DetailNum1, ZDDM) values (1, 1, ?)",
                 {"430104001001GB00001"});
    Load(101);
    TInSheet* s = Show(1012);
    TSheetData* d = s->MainData();
    // #101201#W00000000 into CHAR(28): 19 + 9 bytes fit exactly.
    EXPECT_EQ(Value(d, "BDCDYH").toString(), "430104001001GB00001W00000000");
    TCustomField* f = s->FieldByID(101203);
    f->SetCharInfo("#101201#X");
    f->Calculate(true);
    EXPECT_EQ(Value(d, "BDCDYH").toString(), "430104001001GB00001X");
    f->SetCharInfo("#101201##101201#");  // 38 bytes: the column stays as it was
    f->Calculate(true);
    EXPECT_EQ(Value(d, "BDCDYH").toString(), "430104001001GB00001X");
    f->SetCharInfo(QString::fromUtf8("宗地#101201#号"));  // 19 + 4 bytes of two Chinese letters
    f->Calculate(true);
    EXPECT_EQ(Value(d, "BDCDYH").toString(), QString::fromUtf8("宗地430104001001GB00001号"));
}

TEST_F(CalcFields, EmptyTablesGetARecordOnlyWhenTheyHoldOne) {
    // A repeated-record table without rows stays without a record.
    Load(101);
    TInSheet* zd = Show(1012);
    EXPECT_TRUE(zd->MainData()->DataSet.IsEmpty());
    EXPECT_EQ(zd->MainData()->DataSet.State(), TDataSetState::Browse);
    Load(102);
    Show(1025);  // versions, with a system date and no default
    EXPECT_EQ(DataOf("toSheetDYSH")->DataSet.State(), TDataSetState::Browse);
    EXPECT_TRUE(DataOf("toSheetDYSH")->DataSet.IsEmpty());
    // A single-record table gets its row from the first formula that writes.
    Load(103);
    TInSheet* bj = Show(1033);
    TClientDataSet& ds = bj->MainData()->DataSet;
    EXPECT_EQ(ds.RecordCount() + (ds.State() == TDataSetState::Insert ? 1 : 0), 1);
    EXPECT_EQ(ds.FieldByName("BJJE")->Value().toDouble(), 0);  // (0-0)*0
    EXPECT_FALSE(ds.FieldByName("BJJE")->IsNull());
}

// Sheet 1022: a single-record main table that sums up its detail rows.
class CalcAggregates : public SheetFixture {
  protected:
    void AddRow(int n, const QVariant& zddm, const QVariant& mj, const QVariant& pgdj) {
        Rec->Execute(
            "insert into toSheetDYTDQDD102202 (RecID, DetailNum1, SeniorDetailNum, ZDDM, MJ, "
            "PGDJ) values (1, ?, 0, ?, ?, ?)",
            {n, zddm, mj, pgdj});
    }
};

TEST_F(CalcAggregates, EveryFunctionOverTheDetailRows) {
    AddRow(1, "Z1", 100, 4);
    AddRow(2, QVariant(), 50, QVariant());
    AddRow(3, "Z3", QVariant(), 8);
    Load(102);
    TInSheet* s = Show(1022);
    TSheetData* detail = DataOf("toSheetDYTDQDD102202");
    TSheetData* main = s->MainData();
    // The detail formulas ran over every row first.
    QStringList pgjz, dmc;
    for (TRow* row : detail->DataSet.View()) {
        pgjz << row->Value(detail->DataSet.FieldByName("PGJZ")->Index()).toString();
        dmc << row->Value(detail->DataSet.FieldByName("DMC")->Index()).toString();
    }
    EXPECT_EQ(pgjz, QStringList({"400", "0", "0"}));
    EXPECT_EQ(dmc, QStringList({"Z1；", "；", "Z3；"}));
    const std::pair<const char*, QVariant> expected[] = {
        {"ZDS", 3},                // COUNT counts the row without a code
        {"MJHJ", 150},             // SUM
        {"PGZZ", 400},             // SUM of a computed column
        {"PJDJ", 4},               // AVG of 4, empty, 8 over three rows
        {"ZGDJ", 8},               // MAX
        {"ZDDJ", 4},               // MIN
        {"ZDDMHZ", "Z1；；Z3；"},  // STRSUM
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(Value(main, column).toString(), value.toString()) << column;
    // MAX over a column that is empty in every row stores nothing. (The rows are emptied
    // without their change handling, which would recalculate after each row.)
    detail->ChangeEventsEnabled = false;
    for (detail->DataSet.First(); !detail->DataSet.Eof(); detail->DataSet.Next())
        Put(detail, "PGDJ", QVariant());
    detail->DataSet.Post();
    detail->ChangeEventsEnabled = true;
    s->FieldByID(102213)->Calculate(true);
    s->FieldByID(102214)->Calculate(true);
    EXPECT_EQ(Value(main, "ZGDJ").toDouble(), 8);
    EXPECT_EQ(Value(main, "ZDDJ").toDouble(), 4);
    s->FieldByID(102212)->Calculate(true);
    EXPECT_EQ(Value(main, "PJDJ").toDouble(), 0);
}

TEST_F(CalcAggregates, AnEmptyTableGivesZeroAndAnEmptyText) {
    Load(102);
    TInSheet* s = Show(1022);
    TSheetData* main = s->MainData();
    for (const char* column : {"ZDS", "MJHJ", "PGZZ", "PJDJ", "ZGDJ", "ZDDJ"}) {
        EXPECT_FALSE(Value(main, column).isNull()) << column;
        EXPECT_EQ(Value(main, column).toDouble(), 0) << column;
    }
    EXPECT_EQ(Value(main, "ZDDMHZ").toString(), "");
}

TEST_F(CalcAggregates, EveryRecordModeWritesEachRowAndTellsTheDependantsOnce) {
    for (int n = 1; n <= 5; ++n)
        AddRow(n, QString("Z%1").arg(n), n * 10, 2);
    Load(102);
    TInSheet* s = Show(1022);
    TSheetData* detail = DataOf("toSheetDYTDQDD102202");
    TCustomField* pgjz = s->FieldByID(102207);
    // The detail rows are sorted by PGJZ descending: negated values turn the order round.
    pgjz->SetCharInfo("0-#102205#*#102206#");
    pgjz->Calculate(false);
    EXPECT_TRUE(detail->DataSet.Eof());  // positioned after the last row
    EXPECT_FALSE(detail->DataSet.ControlsDisabled());
    double total = 0;
    for (TRow* row : detail->DataSet.View())
        total += row->Value(detail->DataSet.FieldByName("PGJZ")->Index()).toDouble();
    EXPECT_EQ(total, -(10 * 2 + 20 * 2 + 30 * 2 + 40 * 2 + 50 * 2));
    EXPECT_EQ(detail->DataSet.View()
                  .front()
                  ->Value(detail->DataSet.FieldByName("PGJZ")->Index())
                  .toDouble(),
              -20);
    // PGJZ names the sum 102211 in its UpdateField list.
    EXPECT_EQ(Value(s->MainData(), "PGZZ").toDouble(), total);
}

TEST_F(CalcFields, SystemDateKindsBindAndFill) {
    Rec->Execute("insert into toSheetSHYJ (RecID, DetailNum1, SHRQ) values (1, 1, ?)",
                 {QDateTime(QDate(2001, 2, 3), QTime(0, 0))});
    Rec->Execute("insert into toSheetDYSH (RecID, DetailNum1) values (1, 1)");
    const struct {
        int Biz, Sheet, Field;
        bool Editable, WithTime;
        std::optional<QDate> Kept;  // a value that was there already
    } cases[] = {
        {101, 1011, 101109, true, false, {}},
        {101, 1016, 101603, false, false, QDate(2001, 2, 3)},
        {102, 1021, 102107, true, true, {}},
        {102, 1025, 102503, false, true, {}},
    };
    for (const auto& c : cases) {
        Load(c.Biz);
        TInSheet* s = Show(c.Sheet);
        auto* f = dynamic_cast<TSysDateField*>(s->FieldByID(c.Field));
        ASSERT_TRUE(f) << c.Field;
        TField* column = f->OwnColumn();
        EXPECT_EQ(column->DisplayFormat, c.WithTime ? "yyyy-MM-dd hh:mm" : "yyyy-MM-dd");
        EXPECT_EQ(column->EditMask, c.WithTime ? "9999-99-99 99:99" : "9999-99-99");
        EXPECT_EQ(column->ReadOnly, !c.Editable) << c.Field;
        auto* edit = dynamic_cast<TDBEdit*>(TSheetBinder::ControlOf(*f));
        ASSERT_TRUE(edit) << c.Field;
        EXPECT_EQ(edit->inputMask().isEmpty(), !c.Editable) << c.Field;
        EXPECT_EQ(column->AsDateTime().date(), c.Kept.value_or(QDate::currentDate())) << c.Field;
    }
}

}  // namespace
