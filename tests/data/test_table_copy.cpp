/*
 * Tests copying a table between two databases. CopyTable creates a missing destination table from
 * the source catalogue, with its columns and indexes, then copies the rows that pass an optional
 * filter and returns how many it copied. The fixture's source table has a two-column primary key,
 * a unique index Second, a plain index ByPart and three rows, two of them with RecID 0. Other
 * cases cover filters with bound values, semicolon field lists that also drop indexes on omitted
 * columns, a renamed target, partial copies when a row fails, and the exceptions for a missing
 * source or existing destination. The last two tests check how a copy mode is chosen from provider
 * names and how column types are translated between Jet and Oracle.
 */
#include <gtest/gtest.h>

#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "test_support.h"

namespace {

// Each test gets a fresh source and an empty destination in its own temporary folder.
class TableCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Src = TDatabase::Create(Temp.Path("Filora.MDB"));
        Dst = TDatabase::Create(Temp.Path("case.mdb"));
        Src->Execute(
            "create table toRecImpDoc (RecID long not null, ImpDocNum long not null, ImpDocName "
            "varchar(100), "
            "PartID long, RecordGUID char(32), constraint PrimaryKey primary key (RecID, "
            "ImpDocNum))");
        // ImpDocName and PartID repeat across rows, so later tests can rely on these indexes to
        // accept or reject rows.
        Src->Execute("create unique index Second on toRecImpDoc (ImpDocName, RecID)");
        Src->Execute("create index ByPart on toRecImpDoc (PartID)");
        Src->Execute("insert into toRecImpDoc values (0, 1, '申请书', 1, null)");
        Src->Execute("insert into toRecImpDoc values (0, 2, '身份证明', 2, null)");
        Src->Execute("insert into toRecImpDoc values (5, 1, '其他', 2, null)");
    }
    TTempFolder Temp;
    std::unique_ptr<TDatabase> Src, Dst;
};

TEST_F(TableCopyTest, CopiesStructureIndexesAndFilteredRows) {
    int pumps = 0;
    // After the filter come a field list, a target name and a callback; the callback count matches
    // the two copied rows.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true, "RecID = 0", "", "", [&] { ++pumps; }), 2);
    EXPECT_EQ(pumps, 2);
    const auto t = TCatalog(*Dst).FindTable("toRecImpDoc");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Columns.size(), 5);
    // The primary key, Second and ByPart all reach the new table.
    EXPECT_EQ(t->Indexes.size(), 3);
    // RecID keeps its not-null rule in the copy.
    EXPECT_FALSE(t->Columns[0].Nullable);
    EXPECT_EQ(
        Dst->Query("select ImpDocName from toRecImpDoc order by ImpDocNum").Value(1, 0).toString(),
        "身份证明");
}

TEST_F(TableCopyTest, AFilterTakesItsValuesBound) {
    // Values bind to the ? marks in order; only the row with RecID 0 and PartID 2 matches.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true, {"RecID = ? and PartID = ?", {0, 2}}), 1);
    EXPECT_EQ(Dst->Query("select ImpDocName from toRecImpDoc").Value(0, 0).toString(), "身份证明");
    // The values also count the rows for a destination that lacks a column.
    Dst->Execute("create table toOther (RecID long, Other varchar(5))");
    // RecID 99 matches nothing, so the missing columns of toOther cause no error; RecID 5 matches
    // one row, and writing that row into toOther throws.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true, {"RecID = ?", {99}}, "", "toOther"), 0);
    EXPECT_THROW(CopyTable(*Src, *Dst, "toRecImpDoc", true, {"RecID = ?", {5}}, "", "toOther"),
                 EDatabaseError);
}

TEST_F(TableCopyTest, AFilterWithoutRowsStillGivesTheWholeStructure) {
    // An empty match still creates all five columns and the three indexes.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true, "RecID = 99"), 0);
    const auto t = TCatalog(*Dst).FindTable("toRecImpDoc");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Columns.size(), 5);
    EXPECT_EQ(t->Indexes.size(), 3);
}

TEST_F(TableCopyTest, AnExistingTableReceivesRowsWithoutChange) {
    Dst->Execute(
        "create table toRecImpDoc (RecID long, ImpDocNum long, ImpDocName varchar(100), PartID "
        "long, "
        "RecordGUID char(32), Extra varchar(5))");
    // The existing table gets all three rows, keeps its Extra column and gains no indexes.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true), 3);
    const auto t = TCatalog(*Dst).FindTable("toRecImpDoc");
    EXPECT_EQ(t->Columns.size(), 6);
    EXPECT_TRUE(t->Indexes.isEmpty());
}

TEST_F(TableCopyTest, OnlyTheFirstPrimaryKeyStaysPrimary) {
    // Two primary-key indexes, as a catalogue may describe them, reach the created table
    // with only the first one primary.
    TCatalogTable t = *TCatalog(*Src).FindTable("toRecImpDoc");
    t.Name = "toTwoKeys";
    for (TCatalogIndex& i : t.Indexes)
        i.PrimaryKey = i.Name == "PrimaryKey" || i.Name == "Second";
    TCatalog(*Src).CreateTable(t);
    CreateTableStructure(*Src, *Dst, "toTwoKeys", true);
    const auto copied = TCatalog(*Dst).FindTable("toTwoKeys");
    ASSERT_TRUE(copied);
    int primary = 0;
    for (const TCatalogIndex& i : copied->Indexes)
        primary += i.PrimaryKey;
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(copied->Indexes.size(), 3);  // the second key stays as a unique index
}

TEST_F(TableCopyTest, FieldListLeavesOutColumnsAndTheirIndexes) {
    // Field names match regardless of case.
    EXPECT_EQ(
        CopyTable(*Src, *Dst, "toRecImpDoc", true, "", "recid;IMPDOCNUM;ImpDocName", "toCopy"), 3);
    const auto t = TCatalog(*Dst).FindTable("toCopy");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Columns.size(), 3);
    ASSERT_EQ(t->Indexes.size(), 2);  // the index over PartID is not created
    for (const TCatalogIndex& i : t->Indexes)
        EXPECT_NE(i.Name, "ByPart");
}

TEST_F(TableCopyTest, MissingAndExistingTablesRaiseTheirExceptions) {
    try {
        CopyTable(*Src, *Dst, "toNothing", true);
        FAIL();
    } catch (const ESrcTableNotExist& e) {
        // The message quotes the missing table's name.
        EXPECT_EQ(e.Message(), "源数据库中 \"toNothing\" 不存在!");
    }
    // Creates the destination table with no rows, so the structure-only call below finds it
    // already there.
    CopyTable(*Src, *Dst, "toRecImpDoc", true, "RecID = 99");
    try {
        CreateTableStructure(*Src, *Dst, "toRecImpDoc", true);
        FAIL();
    } catch (const EDesTableExist& e) {
        EXPECT_EQ(e.Message(), "目标数据库中 \"toRecImpDoc\" 已存在!");
    }
    // TableExists matches the name regardless of case.
    EXPECT_TRUE(TableExists(*Dst, "TORECIMPDOC"));
}

TEST_F(TableCopyTest, ADestinationWithOtherColumnsFailsAndKeepsWhatItHas) {
    Dst->Execute("create table toRecImpDoc (RecID long, Other varchar(5))");
    Dst->Execute("insert into toRecImpDoc values (7, 'x')");
    // The destination lacks the source's columns, so the copy throws and the table keeps only its
    // one original row.
    EXPECT_THROW(CopyTable(*Src, *Dst, "toRecImpDoc", true), EDatabaseError);
    EXPECT_EQ(Dst->Query("select count(*) from toRecImpDoc").Value(0, 0).toInt(), 1);
    // Without rows to copy nothing is assigned, so nothing fails.
    EXPECT_EQ(CopyTable(*Src, *Dst, "toRecImpDoc", true, "RecID = 99"), 0);
}

TEST_F(TableCopyTest, ARowThatFailsKeepsTheRowsBeforeIt) {
    Dst->Execute(
        "create table toRecImpDoc (RecID long, ImpDocNum long, ImpDocName varchar(100), PartID "
        "long, "
        "RecordGUID char(32))");
    Dst->Execute("create unique index Part on toRecImpDoc (PartID)");
    // The unique index on PartID rejects the third source row; the two rows written before it are
    // not rolled back.
    EXPECT_THROW(CopyTable(*Src, *Dst, "toRecImpDoc", false),
                 EDatabaseError);  // the third row repeats PartID 2
    EXPECT_EQ(Dst->Query("select count(*) from toRecImpDoc").Value(0, 0).toInt(), 2);
}

TEST(CopyModes, DecidedByProviderNames) {
    const QString jet = JetConnectionString("/x/a.mdb");
    const QString ora = "Provider=OraOLEDB.Oracle.1;Data Source=orcl";
    // A Jet string on both sides gives JetToJet and an exact Oracle provider name on both sides
    // gives OracleToOracle; the two pairs below that fit neither exact pattern both come out as
    // OracleToJet.
    EXPECT_EQ(DecideCopyMode(ora, jet), TCopyMode::OracleToJet);
    EXPECT_EQ(DecideCopyMode(ora, ora), TCopyMode::OracleToOracle);
    EXPECT_EQ(DecideCopyMode(jet, jet), TCopyMode::JetToJet);
    EXPECT_EQ(DecideCopyMode(jet, ora), TCopyMode::JetToOracle);
    EXPECT_EQ(DecideCopyMode("Provider=SQLOLEDB", jet), TCopyMode::OracleToJet);
    EXPECT_EQ(DecideCopyMode(jet, "Provider=oraoledb.oracle.1"),
              TCopyMode::OracleToJet);  // case matters
}

TEST(CopyModes, TypeTranslation) {
    struct TCase {
        TCopyMode Mode;
        TColumnType Field, Expected;
    };
    // This source column is passed to both steps and supplies the size 60 that the JetToOracle
    // VarWChar case ends with.
    const TColumnType src{adVarWChar, 60, 0, 0};
    // Under OracleToJet a numeric with a scale becomes a double, one without becomes an integer
    // with sizes zeroed, a 400-wide VarWChar becomes long text while a 300-wide VarChar only
    // becomes wide, and timestamps become dates; under JetToOracle integers become a 19, 38, 0
    // numeric, dates become timestamps and fixed wide text becomes narrow.
    const TCase cases[] = {
        {TCopyMode::JetToJet, {adVarWChar, 50, 0, 0}, {adVarWChar, 50, 0, 0}},
        {TCopyMode::OracleToJet, {adNumeric, 22, 38, 4}, {adDouble, 22, 38, 4}},
        {TCopyMode::OracleToJet, {adNumeric, 22, 10, 0}, {adInteger, 0, 0, 0}},
        {TCopyMode::OracleToJet, {adVarNumeric, 22, 10, 2}, {adInteger, 0, 0, 0}},
        {TCopyMode::OracleToJet, {adVarWChar, 400, 0, 0}, {adLongVarWChar, 0, 0, 0}},
        {TCopyMode::OracleToJet, {adVarChar, 300, 0, 0}, {adVarWChar, 300, 0, 0}},
        {TCopyMode::OracleToJet, {adLongVarChar, 4000, 0, 0}, {adLongVarWChar, 0, 0, 0}},
        {TCopyMode::OracleToJet, {adChar, 2, 0, 0}, {adWChar, 2, 0, 0}},
        {TCopyMode::OracleToJet, {adDBTimeStamp, 16, 0, 0}, {adDate, 16, 0, 0}},
        {TCopyMode::JetToOracle, {adInteger, 4, 10, 0}, {adNumeric, 19, 38, 0}},
        {TCopyMode::JetToOracle, {adVarNumeric, 4, 10, 0}, {adNumeric, 19, 38, 0}},
        {TCopyMode::JetToOracle, {adDate, 8, 0, 0}, {adDBTimeStamp, 8, 0, 0}},
        {TCopyMode::JetToOracle, {adWChar, 32, 0, 0}, {adChar, 32, 0, 0}},
        {TCopyMode::JetToOracle, {adVarWChar, 50, 0, 0}, {adVarWChar, 60, 0, 0}},
        {TCopyMode::JetToOracle, {adLongVarWChar, 0, 0, 0}, {adLongVarChar, 0, 0, 0}},
    };
    // Each case runs ChooseColumnType then AdjustColumnType with the same source column, so a case
    // fails if either step is wrong.
    for (const TCase& c : cases) {
        const TColumnType got =
            AdjustColumnType(c.Mode, ChooseColumnType(c.Mode, src, c.Field), src);
        EXPECT_EQ(got, c.Expected) << static_cast<int>(c.Mode) << " " << c.Field.AdoType;
    }
    // Without a query field the source column's own type is taken.
    EXPECT_EQ(ChooseColumnType(TCopyMode::JetToJet, src, std::nullopt), src);
}

}  // namespace
