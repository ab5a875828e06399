/*
 * Tests of the task pane contents, each run against a fresh temporary program folder that holds a
 * copy of the sample database, a private registry folder, a visible main window and pane contents
 * built with stub hooks. Every hook appends a short word to Calls, so a test can compare the exact
 * order of hook calls. Prompts are scripted through Prompter, which also records each prompt it
 * was shown. The tests cover how the pane is built from businesses, external programs and recent
 * files, how the program list is loaded and saved, how item clicks are dispatched, and how the
 * stored visibility flag behaves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <memory>

#include "controls/task_pane.h"
#include "data/app_path.h"
#include "data/data_main.h"
#include "packaging_fixture.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"
#include "shell/task_pane_contents.h"

namespace {

// A program folder with the sample configuration, a registry of its own, a main window and
// pane contents whose hooks record what they are asked.
class TaskPaneContentsTest : public ::testing::Test {
  protected:
    // The order matters here: the database is copied before it is connected, and the registry
    // folder and program path are set before any data or pane object exists. This keeps the list
    // file and the registry values inside the temporary folder.
    void SetUp() override {
        QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB"));
        qputenv("FILORA_REGISTRY_DIR", Temp.Path("registry").toUtf8());
        SetAppPath(Temp.Path());
        Data = std::make_unique<TDataMain>();
        Data->ConnectMain(Temp.Path("Filora.MDB"));
        Main = std::make_unique<QMainWindow>();
        Main->setCentralWidget(new QWidget);
        Main->resize(800, 600);
        Main->show();
        // Any prompt without a scripted answer gets "cancel".
        Prompter->DefaultAnswer = "cancel";

        TTaskPaneHooks h;
        // This returns CloseOk, so a test can make closing the case windows fail and check that
        // the opening then stops.
        h.CloseAllWindows = [this] {
            Calls << "close";
            return CloseOk;
        };
        h.OpenReportFile = [this](const QString& p) { Calls << "open " + p; };
        h.OpenReportDialog = [this] { Calls << "dialog"; };
        h.NewReportFile = [this](int id, const QString& name) {
            Calls << QString("new %1 %2").arg(id).arg(name);
        };
        h.NewReport = [this] { Calls << "new"; };
        h.TaskPaneClosed = [this] { Calls << "closed"; };
        Contents = std::make_unique<TTaskPaneContents>(Main.get(), h);
    }
    // Objects are released in the reverse of their creation order, so the pane contents go before
    // the window they were built on.
    void TearDown() override {
        Contents.reset();
        Main.reset();
        Data.reset();
        qunsetenv("FILORA_REGISTRY_DIR");
    }
    void WritePrograms(const QByteArray& text) { Temp.Write("OutReportProgram.Ini", text); }
    // Writes a shell script, adds the owner execute bit and returns its full path.
    QString MakeProgram(const QString& name, const QByteArray& body) {
        Temp.Write(name, "#!/bin/sh\n" + body);
        QFile::setPermissions(Temp.Path(name),
                              QFile::permissions(Temp.Path(name)) | QFileDevice::ExeOwner);
        return Temp.Path(name);
    }
    QStringList Captions(TqxTaskPaneGroup* g) const {
        QStringList c;
        for (TqxTaskPaneItem* i : g->Items())
            c << i->Caption();
        return c;
    }

    TTempFolder Temp;
    std::unique_ptr<TDataMain> Data;
    std::unique_ptr<QMainWindow> Main;
    std::unique_ptr<TTaskPaneContents> Contents;
    TScopedPrompts Prompter;
    QStringList Calls;
    bool CloseOk = true;
};

TEST_F(TaskPaneContentsTest, ThePageListsBusinessesProgramsAndRecentFiles) {
    // The main window hands over the businesses of tcBiz and the recent files it read.
    Temp.Write("cases/宗地A.mdb", "x");
    // One section with a name and a program file gives one entry in the program group.
    WritePrograms("[甲]\nSysName=市局报盘\nExeFileName=/opt/a\n");
    Contents->Businesses = {{"国有建设用地使用权首次登记", 101},
                            {"土地抵押权登记", 102},
                            {"土地用途变更登记", 103},
                            {"土地登记资料查询申请", 104}};
    Temp.Write("2023/宗地A.mdb", "x");
    Contents->RecentFiles = {Temp.Path("cases/宗地A.mdb"), Temp.Path("2023/宗地A.mdb")};
    Contents->LoadOutReportPrograms();
    // Passing true makes the pane shown as soon as it is built.
    TqxPaneForm* form = Contents->BuildTaskPane(true);
    ASSERT_TRUE(form);
    TqxTaskPane* pane = Contents->Pane();
    EXPECT_EQ(pane->DockAlign(), TqxDockAlign::Right);
    EXPECT_EQ(pane->BorderIcons(), TqxBorderIcons(biClose));
    EXPECT_EQ(form->width(), 200);
    EXPECT_TRUE(form->PaneShown());
    ASSERT_EQ(pane->PageCount(), 1);
    TqxTaskPanePage* page = pane->Pages(0);
    EXPECT_EQ(page->Caption(), "电子报件");
    // The groups come in a fixed order: businesses, external programs, then recent files.
    ASSERT_EQ(page->Groups().size(), 3);
    TqxTaskPaneGroup* biz = page->Groups()[0];
    EXPECT_EQ(biz->Caption(), "新建");
    EXPECT_EQ(Captions(biz), QStringList({"国有建设用地使用权首次登记", "土地抵押权登记",
                                          "土地用途变更登记", "土地登记资料查询申请", "新建..."}));
    // A business item carries its numeric id in Data, here 102 for the second business.
    EXPECT_EQ(biz->Items()[1]->Tag(), tpBusiness);
    EXPECT_EQ(biz->Items()[1]->Data().toInt(), 102);
    EXPECT_EQ(biz->Items()[1]->ImageIndex(), 0);
    EXPECT_EQ(biz->Items().last()->Tag(), tpNewReport);
    EXPECT_EQ(biz->Items().last()->ImageIndex(), 2);
    TqxTaskPaneGroup* programs = page->Groups()[1];
    EXPECT_EQ(programs->Caption(), "部下发电子报盘系统");
    EXPECT_EQ(Captions(programs), QStringList({"市局报盘"}));
    EXPECT_EQ(programs->Items()[0]->Tag(), tpOutProgram);
    // Program items have no image, shown by the index -1.
    EXPECT_EQ(programs->Items()[0]->ImageIndex(), -1);
    TqxTaskPaneGroup* recent = page->Groups()[2];
    EXPECT_EQ(recent->Caption(), "打开已有...");
    // Captions show only the file name, so two files with the same name both show as the same
    // caption.
    EXPECT_EQ(Captions(recent), QStringList({"宗地A.mdb", "宗地A.mdb", "其他电子报件..."}));
    EXPECT_EQ(recent->Items()[0]->Tag(), tpRecentFile);
    // Files of the same name tell their folders apart.
    EXPECT_EQ(recent->Items()[0]->toolTip(), Temp.Path("cases"));
    EXPECT_EQ(recent->Items()[1]->toolTip(), Temp.Path("2023"));
    EXPECT_EQ(recent->Items()[2]->Tag(), tpOtherReport);
    EXPECT_EQ(recent->Items()[2]->ImageIndex(), 1);
}

// No list file is written here, so zero programs load and the recent-file group moves up to index
// 1. Passing false leaves the pane hidden.
TEST_F(TaskPaneContentsTest, WithoutProgramsTheirGroupIsLeftOut) {
    Contents->LoadOutReportPrograms();
    EXPECT_EQ(Contents->Programs.Count(), 0);
    Contents->BuildTaskPane(false);
    const QList<TqxTaskPaneGroup*> groups = Contents->Pane()->Pages(0)->Groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1]->Caption(), "打开已有...");
    EXPECT_FALSE(Contents->TaskPaneShown());
}

// Each id is 100000000 plus the one-based position of its section among all sections. Section b
// has no SysName and is skipped, but it still uses up position 2, so a and c get 100000001 and
// 100000003.
TEST_F(TaskPaneContentsTest, ProgramIdsCountEverySectionAndSavingRenumbers) {
    WritePrograms(
        "[a]\nSysName=甲系统\nExeFileName=/opt/jia\n"
        "[b]\nExeFileName=/opt/nameless\n"
        "[c]\nSysName=丙系统\nExeFileName=/opt/bing\n");
    Contents->LoadOutReportPrograms();
    EXPECT_EQ(Contents->Programs.Names, QStringList({"甲系统", "丙系统"}));
    EXPECT_EQ(Contents->Programs.IDs, QList<int>({100000001, 100000003}));
    EXPECT_EQ(Contents->Programs.IndexOfID(100000003), 1);

    Contents->Programs.ExeFileNames[1] = "/opt/moved";
    ASSERT_TRUE(Contents->SaveOutReportPrograms());
    const TIniFile ini(Temp.Path("OutReportProgram.Ini"));
    // Saving writes only the loaded programs, under sections numbered from "0". The filter keeps
    // only non-empty section names.
    EXPECT_EQ(ini.Sections().filter(QRegularExpression(".+")), QStringList({"0", "1"}));
    EXPECT_EQ(ini.ReadString("1", "SysName"), "丙系统");
    EXPECT_EQ(ini.ReadString("1", "ExeFileName"), "/opt/moved");
    Contents->LoadOutReportPrograms();
    // After saving, the two remaining sections are at positions 1 and 2, so reloading gives
    // consecutive ids.
    EXPECT_EQ(Contents->Programs.IDs, QList<int>({100000001, 100000002}));
}

TEST_F(TaskPaneContentsTest, AMissingProgramIsLookedForAndStartedWithoutAShell) {
    WritePrograms("[0]\nSysName=市局报盘\nExeFileName=/nowhere/prog\n");
    Contents->LoadOutReportPrograms();
    // Declined: nothing happens.
    Prompter->Answers = {"no"};
    EXPECT_FALSE(Contents->RunOutReportProgram(0));
    ASSERT_EQ(Prompter->Records.size(), 1);
    EXPECT_EQ(Prompter->Records[0].Kind, "confirm");
    EXPECT_EQ(Prompter->Records[0].Text, "没有找到外部报件程序，是否进行查找? ");

    // A file that is no program is not kept.
    Temp.Write("notes.txt", "text");
    Prompter->Answers = {"yes", Temp.Path("notes.txt")};
    // The chosen text file is refused with a warning, and the stored path stays as it was.
    EXPECT_FALSE(Contents->RunOutReportProgram(0));
    EXPECT_EQ(Prompter->Records.last().Kind, "warning");
    EXPECT_EQ(Contents->Programs.ExeFileNames[0], "/nowhere/prog");

    // A program whose name a shell would split runs as itself, and is remembered.
    const QString program = MakeProgram(
        "run me; touch pwned", "echo started > \"" + Temp.Path("marker").toUtf8() + "\"\n");
    Prompter->Answers = {"yes", program};
    EXPECT_TRUE(Contents->RunOutReportProgram(0));
    // The program starts without waiting, so the test waits up to 5000 ms for the marker file it
    // writes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Temp.Path("marker")); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));
    // The accepted path is written back to the list file under the same section.
    EXPECT_EQ(TIniFile(Temp.Path("OutReportProgram.Ini")).ReadString("0", "ExeFileName"), program);
    // Next time it starts without a question.
    Prompter->Records.clear();
    QFile::remove(Temp.Path("marker"));
    EXPECT_TRUE(Contents->RunOutReportProgram(0));
    EXPECT_TRUE(Prompter->Records.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Temp.Path("marker")); }, 5000));
}

// B.mdb is listed but never written, so it stands for a recent file that has since been removed.
TEST_F(TaskPaneContentsTest, ItemClicksDispatchByTag) {
    Temp.Write("cases/A.mdb", "x");
    Contents->Businesses = {{"土地抵押权登记", 102}};
    Contents->RecentFiles = {Temp.Path("cases/A.mdb"), Temp.Path("cases/B.mdb")};
    Contents->BuildTaskPane(true);
    const QList<TqxTaskPaneGroup*> groups = Contents->Pane()->Pages(0)->Groups();
    auto click = [&](int group, int item) {
        Calls.clear();
        Prompter->Records.clear();
        // The point (30, 10) falls inside the item, so the click reaches it.
        QTest::mouseClick(groups[group]->Items()[item], Qt::LeftButton, {}, QPoint(30, 10));
    };
    click(0, 0);
    EXPECT_EQ(Calls, QStringList({"new 102 土地抵押权登记"}));
    click(0, 1);
    EXPECT_EQ(Calls, QStringList({"new"}));
    click(1, 0);
    // Opening a recent file first asks every case window to close.
    EXPECT_EQ(Calls, QStringList({"close", "open " + Temp.Path("cases/A.mdb")}));
    // A recent file deleted meanwhile keeps its item and is reported.
    click(1, 1);
    EXPECT_EQ(Calls, QStringList({"close"}));
    ASSERT_EQ(Prompter->Records.size(), 1);
    EXPECT_EQ(Prompter->Records[0].Text, "文件" + Temp.Path("cases/B.mdb") + "不存在！");
    click(1, 2);
    // The other-files item opens the dialog without closing any window.
    EXPECT_EQ(Calls, QStringList({"dialog"}));
    // A case window that refuses to close stops the opening.
    CloseOk = false;
    // When the close hook returns false, the file is not opened and no message is shown.
    click(1, 0);
    EXPECT_EQ(Calls, QStringList({"close"}));
    EXPECT_TRUE(Prompter->Records.isEmpty());
}

TEST_F(TaskPaneContentsTest, TheCloseIconAndTaskPaneBtnShowAndHideThePane) {
    Contents->BuildTaskPane(true);
    TqxTaskPane* pane = Contents->Pane();
    // Pending events are handled first, so the close button has its final rectangle before the
    // click.
    QApplication::processEvents();
    const QPoint close = pane->ButtonRect(pbClose).center();
    QTest::mousePress(pane, Qt::LeftButton, {}, close);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, close);
    // The close icon hides the pane and calls the TaskPaneClosed hook.
    EXPECT_EQ(Calls, QStringList({"closed"}));
    EXPECT_FALSE(Contents->TaskPaneShown());
    // TaskPaneBtnClick flips the shown state and returns the new state.
    EXPECT_TRUE(Contents->TaskPaneBtnClick());
    EXPECT_TRUE(Contents->TaskPaneShown());
    EXPECT_TRUE(Contents->PaneForm()->isVisible());
    EXPECT_FALSE(Contents->TaskPaneBtnClick());
    EXPECT_FALSE(Contents->TaskPaneShown());
}

TEST_F(TaskPaneContentsTest, TheVisibilityFlagIsCreatedShownAndKept) {
    // The registry starts empty, so the first read returns true and also creates the stored value.
    EXPECT_TRUE(TTaskPaneContents::ReadTaskPaneFlag());
    EXPECT_TRUE(
        ReadRegValue(TRegRoot::CurrentUser, "Software\\Solvane\\QX500\\Filora\\TaskPane", "Visible")
            .isValid());
    TTaskPaneContents::WriteTaskPaneFlag(false);
    EXPECT_FALSE(TTaskPaneContents::ReadTaskPaneFlag());
    TTaskPaneContents::WriteTaskPaneFlag(true);
    EXPECT_TRUE(TTaskPaneContents::ReadTaskPaneFlag());
}

}  // namespace
