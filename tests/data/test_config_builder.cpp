/*
 * Tests building a configuration database from a source folder of SQL schema scripts and
 * tab-separated data files named after their tables. Each test writes sources into a TTempFolder,
 * calls BuildConfigDatabase, then reopens the built file through TDatabase to read rows back. Bad
 * sources must raise EConfigSourceError whose message names the source file and line. A failed
 * build must leave the earlier database unchanged and no file with the .building suffix behind.
 * SplitTsvLine escapes and @file: cells are checked on their own.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "data/config_builder.h"
#include "platform/db/database.h"
#include "test_support.h"

namespace {

// Each call overwrites both files, so later calls in one test replace the schema and the rows that
// came before.
void WriteSources(const TTempFolder& t, const QByteArray& schema, const QByteArray& rows) {
    t.Write("src/schema/10_a.sql", schema);
    t.Write("src/data/tcBiz.tsv", rows);
}

TEST(ConfigBuilder, BuildsTablesAndRows) {
    TTempFolder t;
    // In the TSV text, backslash-n inside a cell becomes a newline in the stored value, and a cell
    // holding backslash-N is stored as NULL.
    WriteSources(
        t,
        "-- 业务\ncreate table tcBiz (\n  BizID long,\n  BizName varchar(50),\n  Note memo\n);\n",
        "BizID\tBizName\tNote\n101\t土地登记\t第一行\\n第二行\n102\t抵押\t\\N\n");
    BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB"));
    auto db = TDatabase::Open(t.Path("Filora.MDB"));
    const TRecordSet rs = db->Query("select BizID, BizName, Note from tcBiz order by BizID");
    ASSERT_EQ(rs.RowCount(), 2);
    EXPECT_EQ(rs.Value(0, 0).toInt(), 101);
    EXPECT_EQ(rs.Value(0, 2).toString(), "第一行\n第二行");
    EXPECT_TRUE(rs.Value(1, 2).isNull());
}

TEST(ConfigBuilder, ErrorsNameFileAndLineAndKeepTheOldDatabase) {
    TTempFolder t;
    WriteSources(t, "create table tcBiz (BizID long, BizName varchar(50));\n",
                 "BizID\tBizName\n1\ta\n");
    BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB"));
    // The size of the first good build is kept so the test can show that the failed builds below
    // did not replace the file.
    const qint64 size = QFileInfo(t.Path("Filora.MDB")).size();

    WriteSources(t, "create table tcBiz (BizID long, BizName varchar(50));\n",
                 "BizID\tBizName\n1\ta\n2\n");
    try {
        BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB"));
        FAIL();
    } catch (const EConfigSourceError& e) {
        EXPECT_TRUE(e.Message().contains("tcBiz.tsv:3")) << e.Message().toStdString();
    }
    WriteSources(
        t, "create table tcBiz (BizID long,\n BizName varchar(50));\n\ncreate tabel x (a long);\n",
        "BizID\tBizName\n");
    try {
        BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB"));
        FAIL();
    } catch (const EConfigSourceError& e) {
        EXPECT_TRUE(e.Message().contains("10_a.sql:4")) << e.Message().toStdString();
    }
    EXPECT_EQ(QFileInfo(t.Path("Filora.MDB")).size(), size);
    EXPECT_FALSE(QFileInfo::exists(t.Path("Filora.MDB.building")));
}

TEST(ConfigBuilder, TsvEscapes) {
    // Cells split only on real tabs: backslash-t gives a tab inside a cell, backslash-N a null
    // QString, an empty cell an empty but non-null string, and a doubled backslash one backslash.
    EXPECT_EQ(SplitTsvLine("a\\tb\t\\N\t\t\\\\"), QStringList({"a\tb", QString(), "", "\\"}));
    EXPECT_TRUE(SplitTsvLine("\\N")[0].isNull());
    // A trailing tab yields a second cell that is empty, not null.
    EXPECT_FALSE(SplitTsvLine("x\t")[1].isNull());
}

}  // namespace

namespace {

TEST(ConfigBuilder, FileReferencesStoreTheFileContent) {
    TTempFolder t;
    t.Write("src/schema/10_a.sql",
            "create table tcInSheetDesign (InSheetID long, Content longbinary);\n");
    t.Write("src/designs/1001.dfm", "object Form1: TScrollBox\nend\n");
    // The @file: cell is stored as the bytes of the named file, resolved against the source
    // folder.
    t.Write("src/data/tcInSheetDesign.tsv", "InSheetID\tContent\n1001\t@file:designs/1001.dfm\n");
    BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB"));
    auto db = TDatabase::Open(t.Path("Filora.MDB"));
    EXPECT_EQ(db->Query("select Content from tcInSheetDesign").Value(0, 0).toByteArray(),
              QByteArray("object Form1: TScrollBox\nend\n"));
    // A reference that climbs out of the source folder, an absolute path, and a file that does not
    // exist must each fail the build.
    for (const char* bad :
         {"@file:../outside.dfm", "@file:/etc/passwd", "@file:designs/missing.dfm"}) {
        t.Write("src/data/tcInSheetDesign.tsv",
                QByteArray("InSheetID\tContent\n1001\t") + bad + "\n");
        EXPECT_THROW(BuildConfigDatabase(t.Path("src"), t.Path("Filora.MDB")), EConfigSourceError)
            << bad;
    }
}

}  // namespace
