/*
 * Runs the command-line program in a fresh home folder holding a copy of the configuration
 * database, and checks its exit code, standard output and error output. "new" creates a report
 * file with an attachment folder beside it and prints the file's path. "open-check" reads that
 * file back and prints its business number and name, tab-separated. Refused requests end with code
 * 1 or 2 and a message. The file-check message is the same one the window shows, whichever command
 * meets the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/db/database.h"
#include "test_support.h"

namespace {

using TRun = TProgramRun;

// Trims both outputs so the exact comparisons below are not upset by the newline the program ends
// its output with.
TRun Cli(const QStringList& args) {
    const TProgramRun r = RunCli(args);
    return {r.Code, r.Out.trimmed(), r.Err.trimmed()};
}

class CliReportTest : public ::testing::Test {
  protected:
    // Each test gets its own copy of the configuration database in its temporary folder, which
    // every command is given as --home, so no test writes the build folder's copy.
    void SetUp() override { QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB")); }
    TTempFolder Temp;
};

TEST_F(CliReportTest, NewCreatesAReportFileThatOpenCheckAccepts) {
    const TRun created = Cli({"new", "--home", Temp.Path(), "--biz", "102"});
    ASSERT_EQ(created.Code, 0) << created.Err.toStdString();
    // Without --name the file is named after the business, here "土地抵押权登记" followed by "[", and is
    // put directly under the home folder.
    EXPECT_TRUE(created.Out.startsWith(Temp.Path("土地抵押权登记["))) << created.Out.toStdString();
    EXPECT_TRUE(QFileInfo(created.Out).isFile());
    // chopped(4) drops ".mdb", which leaves the path of the attachment folder created beside the
    // report file.
    EXPECT_TRUE(QFileInfo(created.Out.chopped(4)).isDir());
    const TRun checked = Cli({"open-check", created.Out, "--home", Temp.Path()});
    EXPECT_EQ(checked.Code, 0);
    EXPECT_EQ(checked.Out, "102\t土地抵押权登记");

    const TRun named = Cli({"new", "--home", Temp.Path(), "--biz", "101", "--name", "宗地一"});
    ASSERT_EQ(named.Code, 0) << named.Err.toStdString();
    EXPECT_EQ(named.Out, Temp.Path("宗地一.mdb"));
    EXPECT_TRUE(QFileInfo(Temp.Path("宗地一")).isDir());
    EXPECT_EQ(Cli({"open-check", named.Out, "--home", Temp.Path()}).Out,
              "101\t国有建设用地使用权首次登记");
    // Checking a case that a window is editing only reads it.
    {
        // A database opened and locked for writing stands for a window editing the case; the lock
        // lasts until the braces close and the handle is destroyed.
        auto window = TDatabase::Open(named.Out);
        window->LockForWriting();
        EXPECT_EQ(Cli({"open-check", named.Out, "--home", Temp.Path()}).Code, 0);
    }
    // The name is taken now: nothing is replaced.
    EXPECT_EQ(Cli({"new", "--home", Temp.Path(), "--biz", "101", "--name", "宗地一"}).Code, 1);
}

TEST_F(CliReportTest, RefusedRequests) {
    const struct {
        QStringList Args;
        int Code;
        const char* Text;
    } cases[] = {
        {{"new", "--biz", "999"}, 1, "配置库中没有业务 999"},
        {{"new", "--biz", "101", "--name", "../elsewhere"}, 2, "不能含有路径"},
        {{"new", "--biz", "101", "--name", "filora"}, 1, "Filora.mdb为系统保留文件名"},
        {{"new"}, 2, "用法"},
    };
    for (const auto& c : cases) {
        // The case's arguments are copied so that --home and the temporary folder can be appended
        // without touching the const table.
        const TRun r = Cli(QStringList{c.Args} << "--home" << Temp.Path());
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains(c.Text)) << r.Err.toStdString();
    }
    // The name "../elsewhere" was refused with code 2, and nothing was written one level above the
    // home folder.
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("../elsewhere.mdb")));
    // A home folder that does not exist has no configuration database, so "new" ends with code 1
    // and the missing-file message.
    const TRun noHome = Cli({"new", "--home", Temp.Path("none"), "--biz", "101"});
    EXPECT_EQ(noHome.Code, 1);
    EXPECT_TRUE(noHome.Err.contains("数据文件不存在"));
}

TEST_F(CliReportTest, OpenCheckRejectsWhatIsNoReportFile) {
    // A database whose toRec table has no rows, a text file and a missing file: open-check refuses
    // each with code 1 and prints a message on standard output.
    TDatabase::Create(Temp.Path("empty.mdb"))
        ->Execute("create table toRec (RecID long, BizID long)");
    Temp.Write("text.mdb", "just text");
    for (const QString& file :
         {Temp.Path("empty.mdb"), Temp.Path("text.mdb"), Temp.Path("none.mdb")}) {
        const TRun r = Cli({"open-check", file, "--home", Temp.Path()});
        EXPECT_EQ(r.Code, 1) << file.toStdString();
        EXPECT_FALSE(r.Out.isEmpty());
    }
    EXPECT_EQ(Cli({"open-check", Temp.Path("empty.mdb"), "--home", Temp.Path()}).Out,
              "选择的文件不是有效的电子报件文件！");
    EXPECT_EQ(Cli({"open-check", Temp.Path("none.mdb"), "--home", Temp.Path()}).Out,
              "文件" + Temp.Path("none.mdb") + "不存在！");

    // A database without the case table: every command says what the window says.
    TDatabase::Create(Temp.Path("parcels.mdb"))->Execute("create table Parcels (ID long)");
    // The file is always the second argument; "fill" also needs its assignment, which mid(1)
    // appends after --home.
    const QList<QStringList> commands = {{"open-check"}, {"show"}, {"fill", "101101=x"}};
    for (const QStringList& command : commands) {
        const TRun r = Cli(QStringList{command[0], Temp.Path("parcels.mdb"), "--home", Temp.Path()}
                           << command.mid(1));
        EXPECT_EQ(r.Code, 1) << command[0].toStdString();
        // Standard and error output are joined because this test only requires the one message,
        // whichever stream carries it.
        EXPECT_EQ((r.Out + r.Err).trimmed(), "选择的文件不是有效的电子报件文件！")
            << command[0].toStdString() << ": " << (r.Out + r.Err).toStdString();
    }
}

}  // namespace
