/*
 * Drives the main window in-process, and the installed-style program as child processes, over a
 * temporary program folder with its own registry, runtime folder and trash. Scripted prompts
 * record every message in Prompts->Records and take replies from Prompts->Answers, so dialogs
 * never block; where a real dialog must be seen, the prompts are swapped out with
 * SetPrompts(nullptr) and a timer drives the modal widget. The tests cover startup and exit
 * settings, help, the single-instance lock, handing files to a running program, packing, opening
 * and converting report files, the case windows' life cycle, the settings dialog and the about
 * box. FirstSave covers a new case that is named while its documents window is open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>

#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/rec_data.h"
#include "impdoc/windows/imp_doc_form.h"
#include "packaging/packager.h"
#include "platform/archive/zip_archive.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"
#include "shell/about_form.h"
#include "shell/app_title.h"
#include "shell/case_placeholder_form.h"
#include "shell/ini_options.h"
#include "shell/main_window.h"
#include "shell/report_commands.h"
#include "shell/setting_form.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "test_support.h"
#include "workspace/imp_doc_panel.h"
#include "workspace/in_sheet_edit_form.h"
#include "workspace/rec_biz_sel_form.h"
#include "workspace/report_file.h"

namespace {

// A program folder with a copy of the sample configuration database (unless told not to),
// its own registry and runtime folder, and a data module.
class ShellTest : public ::testing::Test {
  protected:
    // The environment and program folder are set before any window exists, because the registry,
    // the lock file and the trash are found through them when they are first used.
    void SetUp() override {
        qputenv("FILORA_REGISTRY_DIR", Temp.Path("registry").toUtf8());
        qputenv("XDG_RUNTIME_DIR", Temp.Path().toUtf8());
        // Files the program replaces go to a trash of the test's own.
        qputenv("XDG_DATA_HOME", Temp.Path("xdg").toUtf8());
        SetAppPath(Temp.Path());
        // IniOptions() is shared by all tests; resetting it keeps options read or changed by an
        // earlier test from reaching this one.
        IniOptions() = TIniOptions();
    }
    void TearDown() override {
        // Clears the factory override that a test may install, so a failing case window does not
        // carry over to later tests.
        SetCaseWindowFactory(TCaseWindowKind::InSheet, nullptr);
        qunsetenv("FILORA_REGISTRY_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_DATA_HOME");
    }
    void CopyConfig() { QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB")); }
    // The main window over the copied configuration.
    std::unique_ptr<TFiloraMainForm> Start() {
        // The configuration is copied only when absent, so a test can first copy and change it
        // (one test deletes every business) before starting the window.
        if (!QFileInfo::exists(Temp.Path("Filora.MDB")))
            CopyConfig();
        auto form = std::make_unique<TFiloraMainForm>();
        // A fixed size makes the window's layout the same on every run; the startup test checks
        // the progress bar's width.
        form->resize(1000, 700);
        form->show();
        return form;
    }
    QList<QMdiSubWindow*> Windows(TFiloraMainForm& form) { return form.MdiArea()->subWindowList(); }
    QString UserRegistry() const { return Temp.Path("registry/user.ini"); }

    // Members are destroyed in reverse order, so the prompts and the data module go before the
    // temporary folder is removed.
    TTempFolder Temp;
    TDataMain Data;
    // Records each message shown and answers questions and file dialogs from its Answers list, in
    // order.
    TScopedPrompts Prompts;
};

// Ticks a business in the business dialog, once it is open, and confirms it.
void ChooseInDialog(const QString& bizName) {
    // The business dialog is modal and opened by the call that follows this one, which blocks; the
    // timer polls every 10 ms until that dialog is the active modal widget.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, bizName] {
        auto* form = qobject_cast<TRecBizSelForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Scheduled for deletion before the work, so polling stops once the dialog is found, even
        // if the assertion below ends the lambda early.
        timer->deleteLater();
        const auto found =
            form->GroupBizTree()->findItems(bizName, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        // The business is found by its exact name anywhere in the tree, ticked in column 0 and
        // confirmed with OK.
        found.first()->setCheckState(0, Qt::Checked);
        form->OkBtn()->click();
    });
    timer->start(10);
}

TEST_F(ShellTest, WithoutTheConfigurationDatabaseNothingStartsAndNothingIsWritten) {
    {
        // The window is destroyed inside the braces, so whatever it would write at exit has been
        // written before the checks below.
        TFiloraMainForm form;
        EXPECT_FALSE(form.StartupOk());
    }
    EXPECT_EQ(Prompts->Texts(), QStringList{"数据文件不存在，请与软件供应者联系！"});
    // Neither the user's registry file nor the settings file is created when startup fails.
    EXPECT_FALSE(QFileInfo::exists(UserRegistry()));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("Filora.Ini")));
}

TEST_F(ShellTest, StartUpReadsAndExitWritesTheSettings) {
    // ImagePath "." is relative: it is read as the program folder but written back at exit as ".",
    // as given.
    Temp.Write("Filora.Ini",
               "[Package]\nAutoOpen=1\n[Help]\nImagePath=.\nImageName=help.png\nImageDisp=1\n");
    // A 40 by 30 picture, so the size of the help picture shown can be checked.
    QImage(40, 30, QImage::Format_RGB32).save(Temp.Path("help.png"));
    {
        auto form = Start();
        ASSERT_TRUE(form->StartupOk());
        EXPECT_EQ(form->windowTitle(), "电子报件平台");
        EXPECT_EQ(CurUserID(), 1);
        EXPECT_EQ(CurUserName(), "系统录入员");
        QStringList names;
        for (const TBizListItem& b : form->BizList())
            names << b.Name;
        EXPECT_EQ(names, QStringList({"国有建设用地使用权首次登记", "土地抵押权登记",
                                      "土地用途变更登记", "土地登记资料查询申请"}));
        // The relative "." of the settings file resolves to the program folder.
        EXPECT_EQ(IniOptions().ImagePath, AppPath());
        EXPECT_EQ(IniOptions().AutoOpen, 1);
        EXPECT_EQ(form->HelpPicture()->pixmap().size(), QSize(40, 30));
        EXPECT_TRUE(form->HelpPicture()->isVisible());
        // No TaskPane key: the pane is shown and the key made at once.
        EXPECT_TRUE(form->Action("TaskPaneBtn")->isChecked());
        // The pane's key is read back while the window is still open, which shows it was written
        // at startup and not only at exit.
        QVariant visible;
        ASSERT_TRUE(ReadRegValue(TRegRoot::CurrentUser, TaskPaneRegKey(), "Visible",
                                 TRegValueKind::Boolean, visible));
        EXPECT_TRUE(visible.toBool());
        // F1 opens the user guide, so its command is in the menu.
        EXPECT_TRUE(form->Action("HelpBtn")->isVisible());
        EXPECT_EQ(form->ProgressBar()->width(), 552);
        EXPECT_EQ(form->ProgressBar()->maximum(), 100);
        // Hiding the pane now must be stored at exit as false, and the next start reads it back.
        form->Action("TaskPaneBtn")->trigger();
        EXPECT_FALSE(form->TaskPaneVisible());
    }
    const TIniFile ini(Temp.Path("Filora.Ini"));
    EXPECT_EQ(ini.ReadString("Help", "ImagePath"), ".");
    EXPECT_EQ(ini.ReadString("Help", "ImageName"), "help.png");
    EXPECT_EQ(ini.ReadInteger("Package", "AutoOpen"), 1);
    // AutoName was not in the file written by the test, yet it is there after exit: exit writes
    // the option whether or not it was read.
    EXPECT_TRUE(ini.ValueExists("Package", "AutoName"));
    QVariant visible;
    ASSERT_TRUE(ReadRegValue(TRegRoot::CurrentUser, TaskPaneRegKey(), "Visible",
                             TRegValueKind::Boolean, visible));
    EXPECT_FALSE(visible.toBool());
    // The second start reads the stored false, so the pane's action starts unchecked.
    auto again = Start();
    EXPECT_FALSE(again->Action("TaskPaneBtn")->isChecked());
}

TEST_F(ShellTest, PictureHelpReportsAMissingPicture) {
    auto form = Start();
    // First a named picture that does not exist, then no picture named at all; each gives its own
    // message, in that order.
    IniOptions().ImagePath = AppPath();
    IniOptions().ImageName = "none.jpg";
    form->ImgHelpBtnClick();
    IniOptions().ImagePath.clear();
    IniOptions().ImageName.clear();
    form->ImgHelpBtnClick();
    EXPECT_EQ(Prompts->Texts(), QStringList({"加载图片帮助文件失败，请检查文件设置！",
                                             "未定义的图片帮助文件，请先进行文件设置！"}));
}

// F1: the user guide shipped in the program folder, in a window of its own; told when missing.
TEST_F(ShellTest, F1OpensTheShippedUserGuide) {
    auto form = Start();
    // Drops the messages of startup so only those of F1 are compared.
    Prompts->Records.clear();
    form->Action("HelpBtn")->trigger();
    // The guide is looked for as help.html in the program folder; the message names its full path.
    EXPECT_EQ(Prompts->Texts(), QStringList{"帮助文件" + Temp.Path("help.html") + "不存在！"});
    // Once the guide is in the program folder, F1 shows no message and opens a browser named
    // "HelpText" in a visible window of its own.
    QFile::copy(BinDir() + "/help.html", Temp.Path("help.html"));
    Prompts->Records.clear();
    form->Action("HelpBtn")->trigger();
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join("|").toStdString();
    auto* guide = form->findChild<QTextBrowser*>("HelpText");
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->window()->isVisible());
    EXPECT_TRUE(guide->toPlainText().contains("切换表单会保留已录入的内容"));
    EXPECT_EQ(form->Action("HelpBtn")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(ShellTest, TheShippedHelpPictureIsWhereF2LooksByDefault) {
    // With no picture named in the settings, help.jpg in the program folder is the default, and F2
    // shows it without a message.
    QFile::copy(BinDir() + "/help.jpg", Temp.Path("help.jpg"));
    auto form = Start();
    ASSERT_EQ(IniOptions().ImageFile(), Temp.Path("help.jpg"));
    form->Action("ImgHelpBtn")->trigger();
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join("|").toStdString();
    EXPECT_GE(form->HelpPicture()->pixmap().width(), 600);
}

TEST_F(ShellTest, ASecondStartEndsWithAMessage) {
    // This test holds the lock under the program's title, so the start below finds another
    // instance running, returns 0 and shows its message without creating a main window.
    TSingleInstance first(ApplicationTitle());
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_EQ(RunFilora({"filora", "--home", Temp.Path()}), 0);
    EXPECT_EQ(Prompts->Texts(), QStringList{"Lumara03[电子报件平台]已在本机运行！"});
    EXPECT_EQ(TFiloraMainForm::Instance(), nullptr);
}

TEST_F(ShellTest, TheLockOfARunningProgramHoldsAndThatOfACrashedOneDoesNot) {
    CopyConfig();
    // The child inherits the variables set in SetUp, so it takes its lock in this test's runtime
    // folder, where TSingleInstance looks too.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("FILORA_HOME", Temp.Path());
    program.setProcessEnvironment(env);
    program.start(BinDir() + "/filora", {});
    ASSERT_TRUE(program.waitForStarted());
    TSingleInstance second(ApplicationTitle());
    // Waits up to 100 times 50 ms, five seconds, for the child to create its lock file.
    for (int i = 0; i < 100 && !QFileInfo::exists(second.LockFileName()); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(second.LockFileName()));
    EXPECT_FALSE(second.TryAcquire());
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(second.LockFileName()));  // left behind by the crash
    EXPECT_TRUE(second.TryAcquire());
}

// Double-clicking files: the first start opens its file, and a later start hands its file to
// the running program and ends; the running program opens it (and lists it as recent).
TEST_F(ShellTest, AFileGivenAtStartOpensAndALaterStartHandsItsFileOver) {
    CopyConfig();
    QStringList reports;
    for (const char* name : {"甲", "乙"}) {
        // Two report files of business 103, made by the command line, named after the strings
        // given.
        const TProgramRun made =
            RunCli({"new", "--home", Temp.Path(), "--biz", "103", "--name", name});
        ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
        reports << made.Out.trimmed();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("FILORA_HOME", Temp.Path());
    // The other process writes the recent files list on its own schedule; this polls it up to 300
    // times 50 ms, fifteen seconds, through the registry folder both processes share.
    const auto recentHas = [](const QString& file) {
        for (int i = 0; i < 300; ++i) {
            if (LoadRecentFiles().contains(file))
                return true;
            QThread::msleep(50);
        }
        return false;
    };
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(BinDir() + "/filora", {reports[0]});
    ASSERT_TRUE(first.waitForStarted());
    EXPECT_TRUE(recentHas(reports[0]));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(BinDir() + "/filora", {reports[1]});
    // The second start must hand its file over and end within ten seconds with code 0, while the
    // first keeps running and lists the handed file as recent.
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(recentHas(reports[1]));
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    first.waitForFinished();
}

// In the running program a handed-over file opens as a report file, a package is unpacked and
// its report opened.
TEST_F(ShellTest, AGivenFileOpensAndAGivenPackageIsUnpackedAndOpened) {
    auto form = Start();
    const QString path = CreateReportFile(103, "土地用途变更登记");
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // The answer is the path SaveReportFileAs asks for, which names the new case given/变更.mdb.
    Prompts->Answers << Temp.Path("given/变更.mdb");
    QDir().mkpath(Temp.Path("given"));
    SaveReportFileAs(disp, isNew);
    ASSERT_TRUE(form->CloseAllWindows());
    OpenGivenFile(Temp.Path("given/变更.mdb"));
    ASSERT_EQ(Windows(*form).size(), 1);
    EXPECT_EQ(CurReportFile(), Temp.Path("given/变更.mdb"));
    // Packed, moved away and given as a package: unpacked beside it and opened.
    IniOptions().AutoName = 1;
    form->Action("ZipBtn")->trigger();
    ASSERT_TRUE(QFileInfo::exists(Temp.Path("given/变更.zip")));
    QDir().mkpath(Temp.Path("received"));
    // Moved into another folder, the package is unpacked there and its report opened from there.
    ASSERT_TRUE(QFile::rename(Temp.Path("given/变更.zip"), Temp.Path("received/变更.zip")));
    ASSERT_TRUE(form->CloseAllWindows());
    Prompts->Records.clear();
    OpenGivenFile(Temp.Path("received/变更.zip"));
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join("|").toStdString();
    ASSERT_EQ(Windows(*form).size(), 1);
    EXPECT_EQ(CurReportFile(), Temp.Path("received/变更.mdb"));
    ASSERT_TRUE(form->CloseAllWindows());
    // A given file that does not exist is reported with its full path.
    OpenGivenFile(Temp.Path("nowhere.mdb"));
    EXPECT_EQ(Prompts->Texts().last(), "文件" + Temp.Path("nowhere.mdb") + "不存在！");
}

// "数据打包" with the windows' own file dialog: the report's name is proposed in its folder,
// and the case's name typed with Enter (the attachment folder bears it too) writes the package
// beside the report, never into the folder; a package found in the folder is never packed.
TEST_F(ShellTest, ThePackDialogProposesTheReportNameAndNeverPacksIntoTheAttachmentFolder) {
    auto form = Start();
    const QString path = CreateReportFile(103, "土地用途变更登记");
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    QDir().mkpath(Temp.Path("given"));
    // Names the case given/变更.mdb; the folder given/变更 made above is its attachment folder and
    // holds one page.
    Prompts->Answers << Temp.Path("given/变更.mdb");
    SaveReportFileAs(disp, isNew);
    ASSERT_TRUE(form->CloseAllWindows());
    QDir().mkpath(Temp.Path("given/变更"));
    Temp.Write("given/变更/R1_1_1_申请书.jpg", "page");
    OpenGivenFile(Temp.Path("given/变更.mdb"));
    ASSERT_EQ(Windows(*form).size(), 1);

    QString proposed;
    QStringList told;
    int enters = 0;
    QTimer driver;
    // Runs every 20 ms while packing blocks: message boxes are recorded and closed, and the
    // visible file dialog gets the name typed and Enter.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told << box->text();
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        // The first look at the dialog records the path it proposes, before anything is typed.
        if (enters == 0)
            proposed = dialog->directory().filePath(edit->text());
        // After three Enters the dialog is rejected, so a dialog that keeps showing cannot hang
        // the test; the test expects a single Enter.
        if (enters >= 3) {
            dialog->reject();
            return;
        }
        // As the clerk types the name, once more when the dialog is still open.
        edit->setFocus();
        edit->clear();
        // A key event with no key code carrying the text types the Chinese name into the edit in
        // one step.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, "变更");
        QApplication::sendEvent(edit, &typed);
        QTest::keyClick(edit, Qt::Key_Return);
        ++enters;
    });
    driver.start(20);
    // Packing here uses the windows' own file dialog and message boxes; the scripted prompts are
    // put back afterwards.
    std::unique_ptr<TPrompts> scripted = SetPrompts(nullptr);
    form->Action("ZipBtn")->trigger();
    SetPrompts(std::move(scripted));
    driver.stop();
    EXPECT_EQ(proposed, Temp.Path("given/变更.zip"));
    // One Enter is enough, although a folder of the same name sits beside the report; the package
    // is written beside the report and no package lands in that folder.
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(Temp.Path("given/变更.zip")));
    EXPECT_EQ(QDir(Temp.Path("given/变更")).entryList({"*.zip", "*.ZIP"}, QDir::Files),
              QStringList());

    // A package put into the attachment folder by hand stays out of the next package, and
    // no package is written there.
    ASSERT_TRUE(QFile::copy(Temp.Path("given/变更.zip"), Temp.Path("given/变更/旧包.zip")));
    // Opened again, as the packing above left no case window open.
    OpenGivenFile(Temp.Path("given/变更.mdb"));
    Prompts->Records.clear();
    // The first answer is a path inside the attachment folder and is refused with a message; the
    // second names the package that is written.
    Prompts->Answers << Temp.Path("given/变更/新包.zip") << Temp.Path("given/变更2.zip");
    form->Action("ZipBtn")->trigger();
    // The refusal is the second message recorded; it names the folder with native separators.
    EXPECT_EQ(Prompts->Texts().value(1), "电子报件包不能放在要件文件夹" +
                                             QDir::toNativeSeparators(Temp.Path("given/变更")) +
                                             "中，请选择其他位置！");
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("given/变更/新包.zip")));
    TZipReader reader(Temp.Path("given/变更2.zip"));
    ASSERT_TRUE(reader.Open()) << reader.ErrorString().toStdString();
    QStringList names;
    for (const TZipEntry& e : reader.Entries())
        names << e.Name;
    // The entries keep the attachment folder's name as prefix; the page is packed and the package
    // found in the folder is not.
    EXPECT_TRUE(names.contains("变更/R1_1_1_申请书.jpg")) << names.join('|').toStdString();
    EXPECT_FALSE(names.contains("变更/旧包.zip")) << names.join('|').toStdString();
}

TEST_F(ShellTest, NewReportWithoutBusinesses) {
    CopyConfig();
    // Deleting every row of tcBiz leaves the configuration without businesses, so New shows its
    // message and opens no window.
    TDatabase::Open(Temp.Path("Filora.MDB"))->Execute("delete from tcBiz");
    auto form = Start();
    form->NewBtnClick();
    EXPECT_EQ(Prompts->Texts(), QStringList{"没有电子报件数据类型"});
    EXPECT_TRUE(Windows(*form).isEmpty());
}

TEST_F(ShellTest, NewReportOpensTheCaseWindowOnANewFile) {
    auto form = Start();
    // Set up before New, whose business dialog is modal and blocks the call.
    ChooseInDialog("土地抵押权登记");
    form->NewBtnClick();
    ASSERT_EQ(Windows(*form).size(), 1);
    const QString path = CurReportFile();
    EXPECT_TRUE(QFileInfo(path).isFile());
    // AppPath() ends with a slash, hence the one appended: the new file is created directly in the
    // program folder.
    EXPECT_EQ(QFileInfo(path).absolutePath() + "/", AppPath());
    EXPECT_EQ(CurBizName(), "土地抵押权登记");
    QWidget* window = Windows(*form)[0]->widget();
    EXPECT_EQ(window->windowTitle(), "填表-当前案卷:" + QFileInfo(path).fileName());
    EXPECT_EQ(form->WindowList(), QList<QObject*>{window});
    TCaseWindow* c = AsCaseWindow(window);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->NewFlag());
    // The case record carries the chosen business, 102, with every right.
    EXPECT_EQ(c->RecData().Items(0)->BizID, 102);
    EXPECT_EQ(c->RecData().Items(0)->Rights, kAllRights);

    // Closing a never-saved case without saving removes its file.
    Prompts->Answers << "no";
    EXPECT_TRUE(form->CloseAllWindows());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(AttachmentFolderOf(path)));
    EXPECT_TRUE(CurReportFile().isEmpty());
    EXPECT_TRUE(form->WindowList().isEmpty());
}

TEST_F(ShellTest, CancellingTheSaveQuestionKeepsTheProgramOpen) {
    auto form = Start();
    NewReportFile(101, "国有建设用地使用权首次登记");
    ASSERT_EQ(Windows(*form).size(), 1);
    // "cancel" answers the save question: close() returns false and the window stays.
    Prompts->Answers << "cancel";
    EXPECT_FALSE(form->close());
    EXPECT_EQ(Windows(*form).size(), 1);
    EXPECT_EQ(Prompts->Texts(), QStringList{"是否保存当前案卷数据？"});
    // Saving names the file; the window then closes without a question.
    auto* window = qobject_cast<TInSheetEditForm*>(Windows(*form)[0]->widget());
    ASSERT_TRUE(window);
    // Saving an unnamed case asks for a file name; the window's title and the first recent file
    // then follow the new name.
    Prompts->Answers << Temp.Path("宗地一.mdb");
    ASSERT_TRUE(window->Controller()->SaveAll(false));
    EXPECT_EQ(window->windowTitle(), "填表-当前案卷:宗地一.mdb");
    QVariant mru1;
    ReadRegValue(TRegRoot::CurrentUser, RecentFileRegKey(), "MRU1", TRegValueKind::Text, mru1);
    EXPECT_EQ(mru1.toString(), Temp.Path("宗地一.mdb"));
    // The case was just saved, so the close asks nothing.
    EXPECT_TRUE(form->close());
}

// The applicant of the query in the report file that a package holds.
QString PackedApplicant(const QString& package, const QString& folder, const QString& reportName) {
    // On any failure the reader's error is returned in angle brackets, so a failed comparison
    // shows why.
    TZipReader reader(package);
    if (!reader.Open() || !QDir().mkpath(folder) || !reader.Extract(folder, {}))
        return "<" + reader.ErrorString() + ">";
    return TDatabase::Open(folder + "/" + reportName)
        ->Query("select CXR from toSheetCXSQ where RecID = 1")
        .Value(0, 0)
        .toString();
}

TEST_F(ShellTest, PackingAsksAboutUnsavedInputAndPacksWhatTheAnswerSays) {
    auto form = Start();
    // With AutoName on, the package is written beside the report as the report's name with ".zip",
    // with no name asked.
    IniOptions().AutoName = 1;
    const struct {
        const char* Answer;
        const char* Packed;  // the applicant in the package; null: no package
        bool WindowStays;
    } cases[] = {{"yes", "乙", false}, {"no", "甲", true}, {"cancel", nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Each answer gets a file of its own, so the cases do not overwrite one another's report
        // or package.
        const QString name = QString("查询-%1").arg(c.Answer);
        NewReportFile(104, "土地登记资料查询申请");
        ASSERT_EQ(Windows(*form).size(), 1);
        auto* window = qobject_cast<TInSheetEditForm*>(Windows(*form)[0]->widget());
        ASSERT_TRUE(window);
        window->BuildSheetTree();
        TInSheetCtrl* ctrl = window->Controller();
        ASSERT_GE(ctrl->CurrentSheet, 0);
        TInSheet* sheet = ctrl->Sheet(ctrl->CurrentSheet);
        ASSERT_EQ(sheet->InSheetID, 1041);
        // Fields 104101 and 104102 of sheet 1041: the applicant, read back from the package as
        // CXR, and a number.
        sheet->FieldByID(104101)->WriteText("甲");
        sheet->FieldByID(104102)->WriteText("320102195001010011");
        Prompts->Answers << Temp.Path(name + ".mdb");
        ASSERT_TRUE(ctrl->SaveAll(true));
        // Typed after the save, so the case has unsaved changes and packing must ask.
        sheet->FieldByID(104101)->WriteText("乙");
        ASSERT_GT(ctrl->ModifiedCount, 0);

        Prompts->Records.clear();
        Prompts->Answers << c.Answer;
        form->Action("ZipBtn")->trigger();
        EXPECT_EQ(Prompts->Texts(), QStringList{"是否保存当前案卷数据？"});
        EXPECT_EQ(Prompts->Records.value(0).Kind, "warning");
        const QString package = Temp.Path(name + ".zip");
        if (c.Packed)
            EXPECT_EQ(PackedApplicant(package, Temp.Path("unpacked-" + name), name + ".mdb"),
                      c.Packed);
        else
            EXPECT_FALSE(QFileInfo::exists(package));
        if (!c.WindowStays) {
            EXPECT_TRUE(Windows(*form).isEmpty());
            continue;
        }
        // The window keeps its input, still unsaved.
        ASSERT_EQ(Windows(*form).size(), 1);
        EXPECT_GT(ctrl->ModifiedCount, 0);
        EXPECT_EQ(sheet->FieldByID(104101)->GetText(), "乙");
        // "no" discards the unsaved change on closing, so the next case starts with no window.
        Prompts->Answers << "no";
        ASSERT_TRUE(form->CloseAllWindows());
    }
    // An unmodified case is packed without a question.
    OpenReportFile(Temp.Path("查询-no.mdb"));
    ASSERT_EQ(Windows(*form).size(), 1);
    Prompts->Records.clear();
    QFile::remove(Temp.Path("查询-no.zip"));
    form->Action("ZipBtn")->trigger();
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join("|").toStdString();
    EXPECT_EQ(PackedApplicant(Temp.Path("查询-no.zip"), Temp.Path("unpacked-again"), "查询-no.mdb"),
              "甲");
    // Packing ends with no case window open.
    EXPECT_TRUE(Windows(*form).isEmpty());
}

TEST_F(ShellTest, ACaseEditedByAnotherProgramIsNotOpenedForEditing) {
    auto form = Start();
    const QString path = CreateReportFile(103, "土地用途变更登记");
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    Prompts->Answers << Temp.Path("他处.mdb");
    SaveReportFileAs(disp, isNew);
    // Drops this program's connection to the report file, so that only the other connection below
    // holds it.
    TDataMain::Instance()->DisconnectRec();
    // Another program has the case open for editing.
    auto elsewhere = TDatabase::Open(Temp.Path("他处.mdb"));
    // Another connection locks the file for writing, as another program editing it would; opening
    // it here then shows one error and opens nothing.
    elsewhere->LockForWriting();
    Prompts->Records.clear();
    OpenReportFile(Temp.Path("他处.mdb"));
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Prompts->Records[0].Kind, "error");
    EXPECT_TRUE(Prompts->Records[0].Text.contains("正在被另一个程序修改"));
    EXPECT_TRUE(Windows(*form).isEmpty());
    EXPECT_TRUE(CurReportFile().isEmpty());
    // Once it is closed there, the case opens here: filling the work area, its sheets listed.
    elsewhere.reset();
    OpenReportFile(Temp.Path("他处.mdb"));
    ASSERT_EQ(Windows(*form).size(), 1);
    // The reopened case fills the work area, its sheet tree has items and one is current.
    EXPECT_TRUE(Windows(*form)[0]->isMaximized());
    auto* window = qobject_cast<TInSheetEditForm*>(Windows(*form)[0]->widget());
    ASSERT_TRUE(window);
    EXPECT_GT(window->Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(window->Tree()->currentItem());
    EXPECT_TRUE(form->CloseAllWindows());
}

TEST_F(ShellTest, OpeningFiles) {
    auto form = Start();
    {
        auto db = TDatabase::Create(Temp.Path("empty.mdb"));
        // A toRec table without rows: the file is refused as no report file and no case becomes
        // current.
        db->Execute("create table toRec (RecID long, BizID long)");
    }
    OpenReportFile(Temp.Path("empty.mdb"));
    EXPECT_EQ(Prompts->Texts(), QStringList{"选择的文件不是有效的电子报件文件！"});
    EXPECT_TRUE(CurReportFile().isEmpty());
    EXPECT_TRUE(Windows(*form).isEmpty());

    Prompts->Records.clear();
    // The file dialog's answer names a file that does not exist.
    Prompts->Answers << Temp.Path("missing.mdb");
    form->OpenBtnClick();
    EXPECT_EQ(Prompts->Texts().last(), "文件" + Temp.Path("missing.mdb") + "不存在！");

    // A saved report opens as a named case and enters the recent files.
    const QString path = CreateReportFile(103, "土地用途变更登记");
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    Prompts->Answers << Temp.Path("变更.mdb");
    SaveReportFileAs(disp, isNew);
    Prompts->Records.clear();
    OpenReportFile(Temp.Path("变更.mdb"));
    ASSERT_EQ(Windows(*form).size(), 1);
    EXPECT_FALSE(AsCaseWindow(Windows(*form)[0]->widget())->NewFlag());
    EXPECT_EQ(CurBizName(), "土地用途变更登记");
    // The opened file is the only recent file.
    EXPECT_EQ(LoadRecentFiles(), QStringList{Temp.Path("变更.mdb")});

    // The input-sheet action on the same case brings its window forward.
    TRecData data;
    // An input-sheet action on record 1, the case already open: it shows no message and opens no
    // second window.
    data.AddItem(1);
    ASSERT_TRUE(data.CreateAction(kActInSheet));
    EXPECT_TRUE(data.Execute());
    EXPECT_EQ(Windows(*form).size(), 1);
    EXPECT_TRUE(Prompts->Records.isEmpty());
    EXPECT_TRUE(form->CloseAllWindows());

    // A file the Windows program made (an Access database) is converted when the user agrees;
    // the original stays beside it as ".bak". This sample is no report, which is then told.
    const QString samples = SharedDataDir("mdb");
    // The sample files are optional; without them the test ends here.
    if (samples.isEmpty())
        return;
    QFile::copy(QDir(samples).filePath("testV1997.mdb"), Temp.Path("旧版.mdb"));
    // The file's bytes before conversion, to compare with the backup afterwards.
    const QByteArray original = [&] {
        QFile f(Temp.Path("旧版.mdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Prompts->Records.clear();
    // "no" to converting leaves the file an Access database and writes no backup.
    Prompts->Answers << "no";
    OpenReportFile(Temp.Path("旧版.mdb"));
    EXPECT_EQ(Prompts->Texts(), QStringList{"该报件文件由旧版程序创建，是否转换为本系统格式？"});
    EXPECT_EQ(DatabaseFileKind(Temp.Path("旧版.mdb")), TDatabaseFileKind::Access);
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("旧版.mdb.bak")));
    Prompts->Records.clear();
    Prompts->Answers << "yes";
    // "yes" converts the file in place and keeps the original as ".bak"; the converted file lacks
    // the case table, so the second message follows.
    OpenReportFile(Temp.Path("旧版.mdb"));
    EXPECT_EQ(Prompts->Texts(), QStringList({"该报件文件由旧版程序创建，是否转换为本系统格式？",
                                             "选择的文件不是有效的电子报件文件！"}));
    EXPECT_EQ(DatabaseFileKind(Temp.Path("旧版.mdb")), TDatabaseFileKind::Ours);
    QFile bak(Temp.Path("旧版.mdb.bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), original);
    // The converted file keeps the sample's table and its two rows.
    EXPECT_EQ(
        TDatabase::Open(Temp.Path("旧版.mdb"))->Query("SELECT COUNT(*) FROM Table1").Value(0, 0),
        2);
}

// An input sheet window that cannot load its sheets.
class TFailingWindow : public QWidget, public TCaseWindow {
    Q_OBJECT
    Q_INTERFACES(TCaseWindow)
  public:
    // The result every Setup call returns, whatever it is asked to set up.
    explicit TFailingWindow(int result) : Result_(result) {}
    QObject* WindowObject() override { return this; }
    TCaseWindowKind Kind() const override { return TCaseWindowKind::InSheet; }
    // An empty TRecData, so the window can answer for its case without one.
    TRecData& RecData() override { return Data_; }
    int Setup(int) override { return Result_; }

  private:
    int Result_;
    TRecData Data_;
};

TEST_F(ShellTest, ACaseWindowThatCannotLoadLeavesNoFileBehind) {
    auto form = Start();
    // Every input sheet window the shell makes is now a TFailingWindow whose setup returns 4;
    // TearDown removes the factory.
    SetCaseWindowFactory(TCaseWindowKind::InSheet,
                         [] { return std::make_unique<TFailingWindow>(4); });
    NewReportFile(101, "国有建设用地使用权首次登记");
    EXPECT_EQ(Prompts->Texts(), QStringList{"表单中有类型与结构不一致的表单！"});
    EXPECT_TRUE(Windows(*form).isEmpty());
    // The new report file was removed again: the only .mdb file left in the program folder is the
    // configuration.
    EXPECT_EQ(QDir(Temp.Path()).entryList({"*.mdb"}), QStringList{"Filora.MDB"});
    EXPECT_TRUE(CurReportFile().isEmpty());
}

TEST_F(ShellTest, WindowsTileAndTheActiveOneIsMarked) {
    auto form = Start();
    auto* a = new QWidget;
    auto* b = new QWidget;
    form->AddMDIChild(a);
    form->AddMDIChild(b);
    // Registering a window gives it the title it is registered under.
    RegisterWindow(kWindowListName, "甲", a);
    RegisterWindow(kWindowListName, "乙", b);
    EXPECT_EQ(a->windowTitle(), "甲");
    // Horizontal tiling puts the two windows one above the other with equal widths; vertical
    // tiling puts them side by side.
    form->TileBtnClick(Qt::Horizontal);
    const QRect ra = Windows(*form)[0]->geometry(), rb = Windows(*form)[1]->geometry();
    EXPECT_EQ(ra.width(), rb.width());
    EXPECT_NE(ra.top(), rb.top());
    form->TileBtnClick(Qt::Vertical);
    EXPECT_NE(Windows(*form)[0]->geometry().left(), Windows(*form)[1]->geometry().left());
    form->ShowMDIChild(a);
    EXPECT_EQ(form->MdiArea()->activeSubWindow()->widget(), a);
    // b's parent is the QMdiSubWindow wrapping it; deleting it deletes b as well, and the window
    // list drops b without being told.
    delete b->parentWidget();
    EXPECT_EQ(form->WindowList(), QList<QObject*>{a});
    UnregisterWindow(kWindowListName, a);
    EXPECT_TRUE(form->WindowList().isEmpty());
}

TEST_F(ShellTest, SettingsDialog) {
    // The settings dialog reads the web service address and the file server from Filora.Ini when
    // it is built.
    Temp.Write("Filora.Ini",
               "[DXPWS]\nWSURL=http://x/ws\n[FileServer]\nHost=files.example.org\nPort=2121\n");
    TSettingForm form;
    // The upload group names the file server that packages are sent to.
    EXPECT_TRUE(form.grpUpload->isVisibleTo(&form));
    EXPECT_EQ(form.edtFtpHost->text(), "files.example.org");
    EXPECT_EQ(form.edtFtpPort->text(), "2121");
    EXPECT_EQ(form.edtFtpUser->text(), "");
    EXPECT_EQ(form.edtFtpPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.edtWSURL->text(), "http://x/ws");
    EXPECT_LT(form.btnOk->geometry().bottom(), form.height());
    // Afterwards automatic opening is checked and automatic naming is not.
    form.SetValues(2, 0, 1, "/x/help.jpg", 1);
    EXPECT_TRUE(form.chkOpenAuto->isChecked());
    EXPECT_FALSE(form.chkAutoName->isChecked());
    form.edtUserCode->setText("320100");
    form.chkDispHelp->setChecked(false);
    // The first picture chosen does not exist and is refused; the dialog opens again and is
    // cancelled, and the picture stays "/x/help.jpg". The dialog's title is recorded along with
    // the message.
    Prompts->Answers << Temp.Path("none.jpg") << "cancel";
    form.BrowseClick();
    EXPECT_EQ(Prompts->Texts(),
              QStringList({"选择帮助图片", "选择的文件不存在！", "选择帮助图片"}));
    EXPECT_EQ(form.Picture(), "/x/help.jpg");
    // OK writes the user code typed into Filora.Ini, and the unchecked box gives ImageDisp 0.
    form.OkClick();
    EXPECT_EQ(form.AutoOpen(), 1);
    EXPECT_EQ(form.ImageDisp(), 0);
    EXPECT_EQ(TIniFile(Temp.Path("Filora.Ini")).ReadString("DXPWS", "UserCode"), "320100");
    form.edtFtpUser->setText("clerk");
    form.edtFtpPassword->setText("s3cret");
    form.edtFtpFolder->setText("收件");
    form.OkClick();
    const TIniFile ini(Temp.Path("Filora.Ini"));
    EXPECT_EQ(ini.ReadString("FileServer", "User"), "clerk");
    EXPECT_EQ(ini.ReadString("FileServer", "Folder"), "收件");
    // The password is not written into Filora.Ini, yet a new dialog shows it, so it is stored
    // outside that file.
    EXPECT_EQ(ini.ReadString("FileServer", "Password"), "");
    TSettingForm again;
    EXPECT_EQ(again.edtFtpPassword->text(), "s3cret");
}

TEST_F(ShellTest, ALongErrorIsShownWholeInABoxOverTheMainWindow) {
    auto form = Start();
    form->setGeometry(100, 60, 600, 440);
    // One line of more than a thousand characters, longer than a message box is wide.
    const QString text = "不能读取表单数据：select " +
                         QString("toSheetDYSQS.DYRMC_ABCDEFGHIJKLMNOPQRSTUVWXYZ,").repeated(60) +
                         "RecID from toSheetDYSQS where RecID = 1";
    QRect box, screen;
    QString shown;
    // Fires once the message's modal dialog runs its event loop: records the dialog's frame, the
    // available screen area and the text of its text view, then closes it.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        box = dialog->frameGeometry();
        screen = dialog->screen()->availableGeometry();
        if (auto* view = dialog->findChild<QPlainTextEdit*>())
            shown = view->toPlainText();
        dialog->close();
    });
    // The windows' own dialogs, for once.
    std::unique_ptr<TPrompts> scripted = SetPrompts(nullptr);
    ::Prompts().Message(TPromptKind::Error, text);
    SetPrompts(std::move(scripted));
    EXPECT_EQ(shown, text);
    EXPECT_TRUE(screen.contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    // Centred on the main window, give or take the frame.
    EXPECT_LE((box.center() - form->frameGeometry().center()).manhattanLength(), 60);
}

TEST_F(ShellTest, AboutBoxShowsMemoryWithThousandsSeparators) {
    const struct {
        qint64 KB;
        const char* Text;
    } cases[] = {{0, "0 KB"}, {999, "999 KB"}, {1000, "1,000 KB"}, {16318480, "16,318,480 KB"}};
    for (const auto& c : cases)
        EXPECT_EQ(MemoryText(c.KB), c.Text) << c.KB << " KB";
    TAboutForm about;
    EXPECT_GT(PhysicalMemoryKB(), 0);
    EXPECT_TRUE(about.MemoryLabel()->text().endsWith(" KB"));
    EXPECT_FALSE(about.OsLabel()->text().isEmpty());
}

// A new case named at its first save while its documents are open: the input window's panel,
// the documents window and the sheets all go on with the report file under its new name.
class FirstSave : public ShellTest {
  protected:
    // A main window with a new, unnamed mortgage case; the path of its temporary report file is
    // kept to show later that it is gone.
    void SetUp() override {
        ShellTest::SetUp();
        Main = Start();
        // A new mortgage case with its mortgagor and mortgagee typed in, not yet named.
        NewReportFile(102, "土地抵押权登记");
        TempFile = CurReportFile();
        Input = Window<TInSheetEditForm>();
        ASSERT_TRUE(Input);
        Input->BuildSheetTree();
        TInSheetCtrl* ctrl = Input->Controller();
        ASSERT_GE(ctrl->CurrentSheet, 0);
        TInSheet* sheet = ctrl->Sheet(ctrl->CurrentSheet);
        // The current sheet must be 1021, whose fields 102101 and 102103 are typed in.
        ASSERT_EQ(sheet->InSheetID, 1021);
        sheet->FieldByID(102101)->WriteText("张三");
        sheet->FieldByID(102103)->WriteText("某某银行");
    }
    void TearDown() override {
        // Drops leftover answers and makes "no" the reply to any save question, so closing never
        // saves a case.
        Prompts->Answers.clear();
        Prompts->DefaultAnswer = "no";
        if (Main)
            Main->CloseAllWindows();
        Main.reset();
        ShellTest::TearDown();
    }
    template <class W>
    W* Window() const {
        for (QMdiSubWindow* s : Main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<W*>(s->widget()))
                return w;
        return nullptr;
    }
    // A number typed and "存盘" of the input window, naming the file `name` in the program
    // folder. (Opening the documents window saves the sheet of document fields as it is.)
    void SaveAs(const QString& name) {
        TInSheetCtrl* ctrl = Input->Controller();
        // Types field 102102, then saves; the file dialog's answer names the file, which must then
        // be the current report while the temporary file is gone.
        ctrl->Sheet(ctrl->CurrentSheet)->FieldByID(102102)->WriteText("430102199001010011");
        Prompts->Answers << Temp.Path(name + ".mdb");
        Input->Action("SaveBtn")->trigger();
        ASSERT_EQ(CurReportFile().toStdString(), Temp.Path(name + ".mdb").toStdString())
            << Prompts->Texts().join("|").toStdString();
        ASSERT_FALSE(QFileInfo::exists(TempFile));
    }
    // "填写要件": the documents window of the case.
    TImpDocForm* OpenDocuments() {
        Input->Action("ImpDocBtn")->trigger();
        return Window<TImpDocForm>();
    }
    QString Image(const QString& name) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(Temp.Path("src/" + name));
        return Temp.Path("src/" + name);
    }
    QStringList Column(const QString& sql) const {
        // Reads the named file read-only and returns the first column of every row as text.
        const TRecordSet rs =
            TDatabase::Open(CurReportFile(), TDatabase::TOpenMode::ReadOnly)->QueryNative(sql);
        QStringList out;
        for (int r = 0; r < rs.RowCount(); ++r)
            out << rs.Value(r, 0).toString();
        return out;
    }
    // Work files of a save left anywhere in the program folder.
    QStringList WorkFiles() const {
        QStringList out;
        QDirIterator it(Temp.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString f = it.next(); f.endsWith(".part"))
                out << f;
        return out;
    }
    QStringList PanelCaptions() const {
        QStringList out;
        // The captions of the top-level items of the input window's documents panel.
        QTreeWidget* tree = Input->DocPanel()->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    std::unique_ptr<TFiloraMainForm> Main;
    TInSheetEditForm* Input = nullptr;
    QString TempFile;
};

TEST_F(FirstSave, DocumentsOpenedAfterNamingAreSavedAndTheInputWindowListsThem) {
    QDir().mkpath(Temp.Path("src"));
    SaveAs("抵押一");
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    // A new document with one page is saved into the named case.
    docs->NewPrivateDoc();
    docs->AddPages({Image("合同.jpg")});
    ASSERT_TRUE(docs->Save()) << Prompts->Texts().join("\n").toStdString();
    // The input window was told of the save and lists the document from the named file.
    EXPECT_EQ(PanelCaptions(), QStringList{"新增要件1(1)"});
    // The page is stored under the named case's folder, written with a backslash, and the input
    // window's panel lists the document with its page count.
    EXPECT_EQ(Column("select ImpDocStorageLoc from toRecImpDocPage"),
              QStringList{"抵押一\\R1_1_1_合同.jpg"});
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("抵押一/R1_1_1_合同.jpg")));
}

TEST_F(FirstSave, ThePanelRefreshedAfterNamingShowsThePagesFromTheNewFolder) {
    QDir().mkpath(Temp.Path("src"));
    // Here the document is saved while the case is still unnamed; naming the case then moves it
    // along.
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("合同.jpg")});
    ASSERT_TRUE(docs->Save());
    docs->close();
    SaveAs("抵押二");
    Prompts->Records.clear();
    // Refreshing the panel after naming shows the one page with no message, and the attachment
    // folder named after the temporary file is gone.
    Input->DocPanel()->RefreshButton()->click();
    EXPECT_EQ(PanelCaptions(), QStringList{"新增要件1(1)"});
    ASSERT_EQ(Input->DocPanel()->PageList()->count(), 1);
    EXPECT_TRUE(Prompts->Texts().isEmpty()) << Prompts->Texts().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(Temp.Path(QFileInfo(TempFile).completeBaseName())));
}

// A case never named and thrown away takes its documents window along without asking about
// documents that have nowhere to go.
TEST_F(FirstSave, ThrowingTheUnnamedCaseAwayClosesItsDocumentsWindowWithoutAQuestion) {
    QDir().mkpath(Temp.Path("src"));
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("合同.jpg")});
    Prompts->Records.clear();
    // "no" answers the save question; it is the only question asked, and the documents window
    // closes without asking about its unsaved page.
    Prompts->Answers = {"no", "yes"};
    EXPECT_TRUE(Input->close());
    EXPECT_EQ(Prompts->Texts(), QStringList{"是否保存当前案卷数据？"});
    EXPECT_FALSE(Window<TImpDocForm>());
    EXPECT_FALSE(QFileInfo::exists(TempFile));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path(QFileInfo(TempFile).completeBaseName())));
}

TEST_F(FirstSave, ADocumentsWindowOpenDuringNamingSavesIntoTheNamedFile) {
    QDir().mkpath(Temp.Path("src"));
    TImpDocForm* docs = OpenDocuments();
    ASSERT_TRUE(docs);
    docs->NewPrivateDoc();
    docs->AddPages({Image("合同.jpg")});
    SaveAs("抵押三");
    // The documents window follows the case's new name in its title.
    EXPECT_EQ(docs->windowTitle(), "要件-当前案卷抵押三.mdb");
    // The input window still holds back what it writes until the clerk saves.
    EXPECT_TRUE(Data.RecConn()->HoldsWrites());
    // Its unsaved page goes into the named file's folder, and nothing is left in the old one.
    Prompts->Records.clear();
    // The unsaved page is saved into the named case's folder; no work file of the save is left and
    // the old folder is gone.
    ASSERT_TRUE(docs->Save()) << Prompts->Texts().join("\n").toStdString();
    EXPECT_EQ(Column("select ImpDocStorageLoc from toRecImpDocPage"),
              QStringList{"抵押三\\R1_1_1_合同.jpg"});
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("抵押三/R1_1_1_合同.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path(QFileInfo(TempFile).completeBaseName())));
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join("\n").toStdString();
    EXPECT_EQ(PanelCaptions(), QStringList{"新增要件1(1)"});
}

}  // namespace

#include "test_shell.moc"
