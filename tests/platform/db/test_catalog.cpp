/*
 * Tests that TCatalog reads tables, columns and indexes back from a database built with SQL, and
 * that a table described in code and created through CreateTable reads back equal. Table names
 * match without regard to case, and views are not counted as tables.
 */
#include <gtest/gtest.h>

#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "test_support.h"

namespace {

TEST(Catalog, TablesColumnsAndIndexes) {
    TTempFolder t;
    auto db = TDatabase::Create(t.Path("c.mdb"));
    db->Execute(
        "create table toRec (RecID long not null, RecGUID char(32), BizID long, Note memo, "
        "constraint PK primary key (RecID))");
    db->Execute("create index BizID on toRec (BizID, RecID)");
    db->Execute("create unique index GUID on toRec (RecGUID)");
    db->Execute("create table tcCounter (ID counter, Name varchar(20))");
    db->Execute("create view vcRec as select RecID from toRec");
    TCatalog cat(*db);
    // The view vcRec is left out of the list, so only the two tables appear.
    EXPECT_EQ(cat.Tables(), QStringList({"tcCounter", "toRec"}));
    EXPECT_TRUE(cat.TableExists("TOREC"));
    EXPECT_TRUE(cat.TableExists("dbo.toRec"));  // an owner prefix is ignored
    EXPECT_FALSE(cat.TableExists("vcRec"));
    const auto rec = cat.FindTable("torec");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Name, "toRec");
    ASSERT_EQ(rec->Columns.size(), 4);
    // char(32) reads back as a wide fixed-length type of size 32, with zero precision and scale.
    EXPECT_EQ(rec->Columns[1].Type, (TColumnType{adWChar, 32, 0, 0}));
    EXPECT_FALSE(rec->Columns[0].Nullable);
    EXPECT_TRUE(rec->Columns[1].Nullable);
    // A memo column reads back as a long wide text type.
    EXPECT_EQ(rec->Columns[3].Type.AdoType, adLongVarWChar);
    // The primary key constraint counts as an index beside the two created ones.
    ASSERT_EQ(rec->Indexes.size(), 3);
    int primary = 0;
    // The loop checks each index by kind, so it does not depend on the order the catalog returns
    // them in.
    for (const TCatalogIndex& i : rec->Indexes) {
        if (i.PrimaryKey) {
            ++primary;
            EXPECT_EQ(i.Columns, QStringList({"RecID"}));
        } else if (i.Name == "BizID") {
            EXPECT_EQ(i.Columns, QStringList({"BizID", "RecID"}));
            EXPECT_FALSE(i.Unique);
        } else {
            EXPECT_EQ(i.Name, "GUID");
            EXPECT_TRUE(i.Unique);
        }
    }
    EXPECT_EQ(primary, 1);
    const auto counter = cat.FindTable("tcCounter");
    ASSERT_TRUE(counter);
    // The table declares no key, yet one primary-key index is expected, which only the counter
    // column can give.
    ASSERT_EQ(counter->Indexes.size(), 1);
    EXPECT_TRUE(counter->Indexes[0].PrimaryKey);
}

TEST(Catalog, CreatedTableReadsBackTheSame) {
    TTempFolder t;
    auto db = TDatabase::Create(t.Path("c.mdb"));
    TCatalogTable table;
    table.Name = "toSheetTDQK";
    // Each column is name, {ado type, size, precision, scale} and nullable.
    table.Columns = {{"RecID", {adInteger, 4, 10, 0}, false},
                     {"ZDMJ", {adNumeric, 19, 18, 2}, true},
                     {"TDZL", {adVarWChar, 200, 0, 0}, true},
                     {"DJRQ", {adDate, 8, 0, 0}, true}};
    // The two flags are both true for the key and both false for the plain index.
    table.Indexes = {{"PrimaryKey", {"RecID"}, true, true}, {"TDZL", {"TDZL"}, false, false}};
    TCatalog cat(*db);
    cat.CreateTable(table);
    const auto back = cat.FindTable("toSheetTDQK");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Columns.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->Columns[i].Name, table.Columns[i].Name);
        // Streaming i names the column that differs.
        EXPECT_EQ(back->Columns[i].Type, table.Columns[i].Type) << i;
        EXPECT_EQ(back->Columns[i].Nullable, table.Columns[i].Nullable);
    }
    EXPECT_EQ(back->Indexes.size(), 2);
    // Text columns of a created table compare without regard to case.
    db->Execute("insert into toSheetTDQK (RecID, TDZL) values (1, 'Abc')");
    EXPECT_EQ(db->Query("select count(*) from toSheetTDQK where TDZL = 'aBC'").Value(0, 0).toInt(),
              1);
}

}  // namespace
