/*
 * Tests the data module's SQL helpers against a main and a case database, which the fixture
 * creates with one table each and then connects. The Exec helpers report success as 0 and any
 * failure as -1, while the Open helpers throw EDatabaseError. TDataMain::Instance must return the
 * fixture's object. ResolveAppPath is checked for its precedence of a --home option over the
 * environment over the executable folder.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "data/app_path.h"
#include "data/data_main.h"
#include "platform/db/db_error.h"
#include "test_support.h"

namespace {

class DataMainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TDatabase::Create(Temp.Path("Filora.MDB"))
            ->Execute("create table tcBiz (BizID long, BizName varchar(20))");
        TDatabase::Create(Temp.Path("case.mdb"))
            ->Execute("create table toRec (RecID long, BizID long)");
        Data.ConnectMain(Temp.Path("Filora.MDB"));
        Data.ConnectRec(Temp.Path("case.mdb"));
    }
    TTempFolder Temp;
    TDataMain Data;
};

TEST_F(DataMainTest, ExecRecSqlReturnsZeroOrMinusOneAndNeverRaises) {
    // Values bind to the ? marks in order; this insert is the one row counted below.
    EXPECT_EQ(ExecRecSQL("insert into toRec (RecID, BizID) values (?, ?)", {1, 101}), 0);
    EXPECT_EQ(ExecRecSQL("insert into toRec (RecID, Nothing) values (1, 2)"), -1);
    EXPECT_EQ(ExecRecSQL("this is not sql"), -1);
    // A null connection argument also yields -1 instead of a throw.
    EXPECT_EQ(ExecSQL("select 1", nullptr), -1);
    EXPECT_EQ(OpenRecSQL("select count(*) from toRec").Value(0, 0).toInt(), 1);
}

TEST_F(DataMainTest, OpenSqlRaisesOnMissingTablesAndColumns) {
    EXPECT_THROW(OpenRecSQL("select RecGUID from toRec"), EDatabaseError);
    // toRec exists only in the case database, so querying it through the main helper throws.
    EXPECT_THROW(OpenMainSQL("select * from toRec"), EDatabaseError);
    EXPECT_NO_THROW(OpenMainSQL("select * from tcBiz"));
    Data.DisconnectRec();
    // Once the case connection is dropped, the query helper throws and the exec helper returns -1.
    EXPECT_THROW(OpenRecSQL("select * from toRec"), EDatabaseError);
    EXPECT_EQ(ExecRecSQL("delete from toRec"), -1);
}

TEST_F(DataMainTest, NowIsLocalTime) {
    // The helper's time may differ from the local clock by at most two seconds.
    EXPECT_LE(qAbs(GetNow().secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(TDataMain::Instance(), &Data);
}

TEST(AppPath, HomeOptionThenEnvironmentThenExecutableFolder) {
    qunsetenv("FILORA_HOME");
    // A separate --home value wins even with no environment set, and both the option and its value
    // are removed from args.
    QStringList args = {"filora", "--home", "/srv/filora", "x.mdb"};
    EXPECT_EQ(ResolveAppPath(args, "/usr/bin"), "/srv/filora");
    EXPECT_EQ(args, QStringList({"filora", "x.mdb"}));
    qputenv("FILORA_HOME", "/opt/filora");
    args = {"filora"};
    EXPECT_EQ(ResolveAppPath(args, "/usr/bin"), "/opt/filora");
    // The --home= form still wins over the environment variable set above.
    args = {"filora", "--home=/a"};
    EXPECT_EQ(ResolveAppPath(args, "/usr/bin"), "/a");
    qunsetenv("FILORA_HOME");
    args = {"filora"};
    EXPECT_EQ(ResolveAppPath(args, "/usr/bin"), "/usr/bin");
    SetAppPath("/tmp");
    // AppPath returns the stored path with a trailing slash added.
    EXPECT_EQ(AppPath(), "/tmp/");
}

}  // namespace
