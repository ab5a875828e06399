#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "test_support.h"

namespace {

struct TRun {
    int Code;
    QString Out, Err;
};

TRun Cli(const QStringList& args) {
    QProcess p;
    p.start(BinDir() + "/filora-cli", args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class CliSqlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Db = Temp.Path("t.mdb");
        // The shipped configuration database is a real one to start from.
        ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", Db));
        ASSERT_EQ(
            Cli({"sql", Db,
                 "create table t (id long, name varchar(20), born datetime, r double, n memo)"})
                .Code,
            0);
    }
    TTempFolder Temp;
    QString Db;
};

TEST_F(CliSqlTest, QueriesPrintRowsAndStatementsPrintChanges) {
    TRun r = Cli({"sql", Db, "insert into t values (?, ?, #2024-05-06 07:08:09#, 2.50, ?)",
                  "--param", "1", "--param", "宗地", "--param", "a\tb"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "OK 1\n");
    Cli({"sql", Db, "insert into t (id) values (2)"});
    r = Cli({"sql", Db, "select id, name, born, r, n, r * 2 from t order by id"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out,
              "id\tname\tborn\tr\tn\tExpr1000\n"
              "1\t宗地\t2024-05-06 07:08:09\t2.5\ta\\tb\t5\n"
              "2\t\\N\t\\N\t\\N\t\\N\t\\N\n");
    r = Cli({"sql", Db, "update t set name = 'x'"});
    EXPECT_EQ(r.Out, "OK 2\n");
}

TEST_F(CliSqlTest, ErrorsGoToStandardErrorWithExitCodeOne) {
    TRun r = Cli({"sql", Db, "select nothing from t"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Out.isEmpty());
    EXPECT_FALSE(r.Err.isEmpty());
    r = Cli({"sql", Temp.Path("missing.mdb"), "select 1"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("missing.mdb")));
    r = Cli({"sql", Db, "select 1; drop table t"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(Cli({"sql", Db, "select count(*) as n from t"}).Out, "n\n0\n");
}

TEST(CliMkConfig, BuildsTheShippedConfiguration) {
    TTempFolder t;
    const TRun r = Cli({"mkconfig", SourceDir() + "/config", t.Path("Filora.MDB")});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(t.Path("Filora.MDB")));
    const TRun bad = Cli({"mkconfig", t.Path("nothing"), t.Path("x.mdb")});
    EXPECT_EQ(bad.Code, 1);
}

}  // namespace

namespace {

TEST(CliCopyTable, CopiesAndReportsRows) {
    TTempFolder t;
    const QString src = t.Path("src.mdb"), dst = t.Path("dst.mdb");
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", src));
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", dst));
    Cli({"sql", src, "create table toSheet (RecID long, Name varchar(10), Extra long)"});
    Cli({"sql", src, "insert into toSheet values (0, '模板', 1)"});
    Cli({"sql", src, "insert into toSheet values (3, '其他', 2)"});
    TRun r = Cli({"copy-table", src, dst, "toSheet", "--filter", "RecID = 0", "--fields",
                  "RecID;Name", "--to", "toCopy"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "1\n");
    EXPECT_EQ(Cli({"sql", dst, "select * from toCopy"}).Out, "RecID\tName\n0\t模板\n");
    r = Cli({"copy-table", src, dst, "toMissing"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains("源数据库中 \"toMissing\" 不存在!")) << r.Err.toStdString();
}

}  // namespace
