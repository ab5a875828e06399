/*
 * Tests OpenWithAssociatedProgram. It checks that the file can be read, asks xdg-mime for the
 * default application of the file's type, then runs xdg-open on the full path. It returns empty
 * text on success, or else a text from ShellErrorText's table. ScriptedLauncher swaps the launcher
 * through SetProgramLauncher, so both answers are scripted and nothing runs. RealLauncherTest runs
 * LaunchProgram for real against shell scripts placed first on PATH.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QTest>

#include "impdoc/views/associated_program.h"
#include "test_support.h"

namespace {

// Puts a launcher in place for one test and records what it was asked to run.
class ScriptedLauncher {
  public:
    // SetProgramLauncher returns the launcher it replaces, and the destructor puts it back so the
    // next test finds the launcher it had. Each call is logged as program and arguments joined by
    // spaces; xdg-mime gets Query and any other program gets Open.
    ScriptedLauncher() {
        Previous_ =
            SetProgramLauncher([this](const QString& program, const QStringList& args, int, bool) {
                Calls << program + u' ' + args.join(u' ');
                return program == "xdg-mime" ? Query : Open;
            });
    }
    ~ScriptedLauncher() { SetProgramLauncher(std::move(Previous_)); }

    // Fields in order are started, finished, exit code and output. By default the query names a
    // desktop file and the open exits with 0.
    TLaunchResult Query{true, true, 0, "org.example.Viewer.desktop\n"};
    TLaunchResult Open{true, true, 0, {}};
    QStringList Calls;

  private:
    TProgramLauncher Previous_;
};

// An empty default gives the no-association text, whether the answer is a bare newline or xdg-mime
// never started. A query that fails or hangs still lets xdg-open try. From xdg-open, exit code 3
// gives the same text as ShellErrorText(31), and 2 gives the code-2 text. Other codes and -1 give
// the unknown-error text, while a viewer still open counts as success.
TEST(OpenWithAssociatedProgram, WhatTheDesktopAnswersBecomesTheShellsText) {
    TTempFolder temp;
    temp.Write("page.doc", "x");
    const QString page = temp.Path("page.doc");
    const TLaunchResult notStarted{false, false, -1, {}};
    const TLaunchResult stillRunning{true, false, -1, {}};
    const TLaunchResult noDefault{true, true, 0, "\n"};
    const struct {
        const char* Case;
        TLaunchResult Query;
        TLaunchResult Open;
        const char* Text;
    } cases[] = {
        {"opened", {true, true, 0, "viewer.desktop"}, {true, true, 0, {}}, ""},
        {"viewer still open", {true, true, 0, "viewer.desktop"}, stillRunning, ""},
        {"nothing associated", noDefault, {true, true, 0, {}}, "给定的文件没有关联"},
        {"no xdg-utils", notStarted, notStarted, "给定的文件没有关联"},
        {"query inconclusive", {true, true, 4, {}}, {true, true, 0, {}}, ""},
        {"query hangs", stillRunning, {true, true, 0, {}}, ""},
        {"no method", {true, true, 0, "v.desktop"}, {true, true, 3, {}}, "给定的文件没有关联"},
        {"file gone", {true, true, 0, "v.desktop"}, {true, true, 2, {}}, "文件未发现"},
        {"action failed", {true, true, 0, "v.desktop"}, {true, true, 4, {}}, "未知错误"},
        {"killed", {true, true, 0, "v.desktop"}, {true, true, -1, {}}, "未知错误"},
    };
    for (const auto& c : cases) {
        ScriptedLauncher launcher;
        launcher.Query = c.Query;
        launcher.Open = c.Open;
        EXPECT_EQ(OpenWithAssociatedProgram(page), QString::fromUtf8(c.Text)) << c.Case;
    }
}

TEST(OpenWithAssociatedProgram, AMissingOrUnreadableFileIsNotHandedOn) {
    TTempFolder temp;
    temp.Write("locked.jpg", "x");
    ScriptedLauncher launcher;
    EXPECT_EQ(OpenWithAssociatedProgram(temp.Path("gone.jpg")), "文件未发现");
    EXPECT_EQ(OpenWithAssociatedProgram(temp.Path("no/such/folder/a.jpg")), "路径未发现");
    // Root reads any file whatever its permissions, so this case runs only for other users.
    // Write-only for the owner makes the file unreadable, which gives the code-5 text.
    if (geteuid() != 0) {
        QFile::setPermissions(temp.Path("locked.jpg"), QFileDevice::WriteOwner);
        EXPECT_EQ(OpenWithAssociatedProgram(temp.Path("locked.jpg")), "操作系统无法存取指定文件");
    }
    EXPECT_TRUE(launcher.Calls.isEmpty()) << launcher.Calls.join("; ").toStdString();
}

TEST(OpenWithAssociatedProgram, AsksForTheKindOfTheFileThenOpensItsFullPath) {
    TTempFolder temp;
    temp.Write("scan.pdf", "%PDF-1.4");
    ScriptedLauncher launcher;
    EXPECT_EQ(OpenWithAssociatedProgram(temp.Path("scan.pdf")), "");
    // The type is asked for as a MIME type, and the path reaches xdg-open exactly as given.
    EXPECT_EQ(launcher.Calls, QStringList({"xdg-mime query default application/pdf",
                                           "xdg-open " + temp.Path("scan.pdf")}));
}

// Codes outside the table, here 1 and 33, give the unknown-error text; 0 has an entry of its own.
TEST(ShellErrorText, EveryCodeOfTheTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "操作系统内存资源不足"},
        {2, "文件未发现"},
        {3, "路径未发现"},
        {5, "操作系统无法存取指定文件"},
        {8, "内存不足"},
        {11, "指定的.Exe文件非法"},
        {26, "共享错误"},
        {27, "文件关联错误"},
        {28, "DDE超时"},
        {29, "DDE失败"},
        {30, "DDE无法完成"},
        {31, "给定的文件没有关联"},
        {32, "指定的DLL未发现"},
        {1, "未知错误"},
        {33, "未知错误"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ShellErrorText(code), QString::fromUtf8(text)) << code;
}

// The real launcher, with stand-ins for xdg-mime and xdg-open first on the path.
class RealLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        OldPath = qgetenv("PATH");
        // The scripts' folder goes before the old PATH so that it shadows any installed xdg-mime
        // and xdg-open.
        qputenv("PATH", Temp.Path("bin").toLocal8Bit() + ':' + OldPath);
    }
    void TearDown() override { qputenv("PATH", OldPath); }
    void Script(const QString& name, const QByteArray& body) {
        Temp.Write("bin/" + name, "#!/bin/sh\n" + body);
        QFile::setPermissions(Temp.Path("bin/" + name), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
    }
    QByteArray Read(const QString& name) {
        QFile f(Temp.Path(name));
        // A file that is absent reads as empty, so a script that never ran fails the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TTempFolder Temp;
    QByteArray OldPath;
};

TEST_F(RealLauncherTest, ThePathReachesXdgOpenAsOneArgumentUntouched) {
    const QByteArray log = Temp.Path("args.txt").toLocal8Bit();
    Script("xdg-mime", "echo viewer.desktop\n");
    Script("xdg-open", "printf '%s|' \"$#\" \"$1\" > '" + log + "'\nexit 0\n");
    const QString name = "报件 $(touch pwned) 'a' \"b\".jpg";
    Temp.Write(name, "x");
    EXPECT_EQ(OpenWithAssociatedProgram(Temp.Path(name)), "");
    EXPECT_EQ(QString::fromUtf8(Read("args.txt")), "1|" + Temp.Path(name) + u'|');
    EXPECT_FALSE(QFile::exists(Temp.Path("pwned")));
}

TEST_F(RealLauncherTest, ExitCodesAndOutputAreReported) {
    Script("xdg-mime", "echo \"$1 $2 $3\"\n");
    Script("xdg-open", "exit 3\n");
    Temp.Write("a.txt", "x");
    const TLaunchResult query =
        LaunchProgram("xdg-mime", {"query", "default", "text/plain"}, 5000, true);
    EXPECT_TRUE(query.Started && query.Finished);
    EXPECT_EQ(query.Output, "query default text/plain\n");
    EXPECT_EQ(OpenWithAssociatedProgram(Temp.Path("a.txt")), "给定的文件没有关联");
    const TLaunchResult missing = LaunchProgram("no-such-program-here", {}, 1000, false);
    EXPECT_FALSE(missing.Started);
}

TEST_F(RealLauncherTest, AProgramStillRunningAfterTheWaitGoesOn) {
    const QByteArray done = Temp.Path("done").toLocal8Bit();
    Script("slow-viewer", "sleep 0.5\ntouch '" + done + "'\n");
    // The wait is 50 ms and the script sleeps half a second, so the result is started but not
    // finished. The done file appearing later shows the program kept running after the wait.
    const TLaunchResult run = LaunchProgram("slow-viewer", {}, 50, false);
    EXPECT_TRUE(run.Started);
    EXPECT_FALSE(run.Finished);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Temp.Path("done")), 10000);
}

}  // namespace
