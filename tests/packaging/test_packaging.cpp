/*
 * Tests the packager that zips a report file together with its folder of the same name, checks and
 * unpacks such packages, and uploads them to an FTP server. The main window's part is played by
 * hooks set in the fixture: they record closes, disconnects, opened files, status texts and
 * progress, and they let a test decide whether the case windows were settled or could be closed.
 * Scripted prompts hand out dialog answers in order and record the kind and text of each prompt.
 * UnpackTest starts from a package packed from the case, and the FileTransProgress tests drive the
 * progress window through the watch callbacks of a loopback upload.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "data/app_path.h"
#include "data/app_state.h"
#include "ftp_server.h"
#include "packaging/packager.h"
#include "packaging/upload.h"
#include "packaging_fixture.h"
#include "platform/archive/zip_archive.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/prompts.h"
#include "raw_zip.h"

namespace {

// The four status texts a successful pack reports, in this order: start and end of the report
// file, then start and end of its folder.
const QString kStartPack = "正在压缩电子报件文件MDB....";
const QString kEndMdb = "压缩电子报件文件MDB完成！";
const QString kStartFolder = "正在压缩电子报件要件文件夹....";
const QString kEndFolder = "压缩电子报件要件文件夹完成！";

// The packager with hooks that record what the main window would be asked to do.
class PackagingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recycle bin of the test's own.
        qputenv("XDG_DATA_HOME", Temp.Path("xdg").toUtf8());
        // The application folder lives inside the temporary folder, so the file server settings
        // and the password file that tests write stay there.
        QDir().mkpath(Temp.Path("app"));
        SetAppPath(Temp.Path("app"));
        // Clears the global current and packed report files, so that values left by an earlier
        // test cannot leak into this one.
        SetCurReportFile(QString());
        SetPackedReportFile(QString());
        // The case: a report file named 土地登记.mdb with its folder. Original keeps its contents for
        // checking that packing never touches them.
        WriteCase(Temp, "case", "土地登记");
        Report = Temp.Path("case/土地登记.mdb");
        Original = Tree(Temp.Path("case"));
        // A prompt with no scripted answer left gets "cancel", so an unexpected dialog packs or
        // unpacks nothing.
        Script->DefaultAnswer = "cancel";

        TPackagingHooks h;
        // Current stays empty unless a test sets it, which is how the first test finds no open
        // report file.
        h.CurrentReportFile = [this] { return Current; };
        h.SettleCaseWindows = [this] { return Settled; };
        h.CloseAllWindows = [this] {
            ++Closes;
            return CloseOk;
        };
        h.DisconnectRecConn = [this] { ++Disconnects; };
        h.OpenReportFile = [this](const QString& p) { Opened << p; };
        // Cancelling on the first progress report stops a pack midway; the cancelled-pack test
        // relies on this.
        h.Progress = [this](int p) {
            Progress << p;
            if (CancelOnProgress)
                Packager.Cancel();
        };
        h.Status = [this](const QString& t) { Status << t; };
        h.Options = [this] { return Options; };
        Packager.SetHooks(h);
    }
    // Unset so that later tests use the usual data folder for the recycle bin.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // The kinds of the prompts in the order they were shown, for example open, warning, warning.
    QStringList Kinds() {
        QStringList k;
        for (const auto& r : Script->Records)
            k << r.Kind;
        return k;
    }
    // Temporary *.part files, hidden ones included, found in a folder. Packing must leave none
    // behind, whether it completes or is cancelled.
    QStringList PartFiles(const QString& folder) const {
        return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden);
    }

    TTempFolder Temp;
    TScopedPrompts Script;
    TPackager Packager;
    TPackageOptions Options;
    QString Report;
    QMap<QString, QByteArray> Original;
    QString Current;
    // By default the case windows settle with everything saved and close when asked, which is the
    // path a normal pack takes.
    TCaseSettlement Settled = TCaseSettlement::Saved;
    bool CloseOk = true;
    bool CancelOnProgress = false;
    int Closes = 0;
    int Disconnects = 0;
    QStringList Opened, Status;
    QList<int> Progress;
};

// With no report file open, the packer only warns and closes no window.
TEST_F(PackagingTest, PackingWithoutAReportFileOnlyWarns) {
    Packager.ZipBtnClick();
    ASSERT_EQ(Script->Records.size(), 1);
    EXPECT_EQ(Script->Records[0].Kind, "warning");
    EXPECT_EQ(Script->Records[0].Text, "请先打开一个电子报件文件！");
    EXPECT_EQ(Closes, 0);
}

// "上传数据包": without a file server it only says so; with one the package is packed as
// "数据打包" packs it and lands in the server's folder, with the progress window on the way.
TEST_F(PackagingTest, UploadPacksAndSendsThePackageToTheFileServer) {
    Current = Report;
    Options.AutoName = true;
    Packager.UploadBtnClick();
    EXPECT_EQ(Script->Texts(), QStringList({"请先在“设置”的“上传设定”中填写文件服务器！"}));
    // Without file server settings the upload stops before packing, so no package exists beside
    // the report.
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/土地登记.zip")));

    TFtpServerProcess server(Temp);
    if (!server.Problem().isEmpty())
        GTEST_SKIP() << server.Problem().toStdString();
    TFileServerSettings settings;
    settings.Server.Host = "127.0.0.1";
    settings.Server.Port = server.Port();
    // A folder written with backslashes turns up on the server as nested folders, pub/收件/2026.
    settings.Folder = "pub\\收件\\2026";
    ASSERT_TRUE(WriteFileServerSettings(AppPath(), settings));
    Script->Records.clear();
    Packager.UploadBtnClick();
    EXPECT_EQ(Script->Texts(), QStringList({"数据包土地登记.zip已上传到文件服务器。"}));
    const QString sent = server.Path("pub/收件/2026/土地登记.zip");
    ASSERT_TRUE(QFileInfo::exists(sent));
    EXPECT_EQ(TPackager::CheckPackage(sent, true), "");

    // A server that does not answer, after the tries the settings allow: told.
    server.Stop();
    {
        // Tries and pause are written straight into the shared settings file so the failing upload
        // gives up quickly: two tries, pause of 10.
        TIniFile ini(AppPath() + "Filora.Ini");
        ini.WriteInteger("FileServer", "Tries", 2);
        ini.WriteInteger("FileServer", "RetryPause", 10);
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_EQ(ReadFileServerSettings(AppPath()).Tries, 2);
    Script->Records.clear();
    // The earlier upload left the package beside the report. The first of the two prompts is
    // therefore the overwrite question, answered yes, and the second is the error.
    Script->Answers = {"yes"};  // the package of the same name is replaced
    Packager.UploadBtnClick();
    ASSERT_EQ(Script->Records.size(), 2);
    EXPECT_EQ(Script->Records[1].Kind, "error");
    EXPECT_TRUE(Script->Records[1].Text.startsWith("数据包上传失败：文件服务器传输失败"))
        << Script->Records[1].Text.toStdString();
}

// The progress window follows the transfer and its cancel button stops it.
TEST(FileTransProgress, ShowsThePercentageAndCancels) {
    TFileTransProgressForm form;
    const TTransferWatch watch = form.Watch();
    // A caption shows the window. While preparing, the cancel button stays disabled; once
    // uploading, it is enabled.
    watch.Caption("准备上传文件");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "准备上传文件");
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    watch.Caption("正在上传文件");
    EXPECT_TRUE(form.CancelButton()->isEnabled());
    // 50 of 200 bytes gives 25%, and true lets the transfer go on.
    EXPECT_TRUE(watch.Progress(50, 200));
    EXPECT_EQ(form.Percent()->text(), "25%");
    form.CancelButton()->click();
    EXPECT_FALSE(form.isVisible());
    // After cancel, the watch answers false, which stops the transfer.
    EXPECT_FALSE(watch.Progress(60, 200));
    // The next upload starts afresh.
    watch.Caption("准备上传文件");
    // The preparing caption clears the cancelled state, so progress is accepted again.
    EXPECT_TRUE(watch.Progress(0, 200));
}

// A server slower than the connection: what the window shows is never more than the server's
// copy holds, and while bytes sent wait for the server the window says so.
TEST(FileTransProgress, ShowsWhatTheServerHasConfirmed) {
    TTempFolder temp;
    // The server is rate-limited to 500000, so loopback sends faster than it stores, and bytes
    // pile up unconfirmed.
    TFtpServerProcess server(temp, 500000);
    if (!server.Problem().isEmpty())
        GTEST_SKIP() << server.Problem().toStdString();
    temp.Write("p.zip", QByteArray(1000000, 'x'));
    TFtpServer s;
    s.Host = "127.0.0.1";
    s.Port = server.Port();
    s.User = "anonymous";
    TFTPFileTransfer transfer(s);
    TFileTransProgressForm form;
    TTransferWatch watch = form.Watch();
    // The form's own progress handler is kept here, so the wrapper can still update the window
    // before it inspects it.
    const auto show = watch.Progress;
    QStringList ahead;
    bool toldWaiting = false;
    watch.Progress = [&](qint64 done, qint64 total) {
        const bool go = show(done, total);
        const qint64 onServer = QFileInfo(server.Path("pub/p.zip")).size();
        // The bar value scaled back to bytes. For example, a bar at half its maximum with a total
        // of 1,000,000 stands for 500,000 bytes.
        const qint64 bar = qint64(form.Bar()->value()) * total / form.Bar()->maximum();
        // The number before '%' in the label, scaled to bytes: "25%" of 1,000,000 gives 250,000. A
        // label without a leading number parses as 0.
        const qint64 percent =
            form.Percent()->text().section(u'%', 0, 0).toLongLong() * total / 100;
        // Either figure showing more than the server's copy holds at that moment is recorded as a
        // failure.
        if (bar > onServer || percent > onServer)
            ahead
                << QString("%1 shown, %2 on the server").arg(std::max(bar, percent)).arg(onServer);
        toldWaiting = toldWaiting || form.Percent()->text().contains("正在等待服务器确认");
        return go;
    };
    EXPECT_EQ(transfer.UploadFile(temp.Path(), "p.zip", "pub", watch), TFTPFileTransfer::Uploaded);
    EXPECT_TRUE(ahead.isEmpty()) << ahead.join("\n").toStdString();
    EXPECT_TRUE(toldWaiting);
    EXPECT_EQ(form.Percent()->text(), "100%");
    EXPECT_EQ(form.Bar()->value(), form.Bar()->maximum());
}

// The settings keep the password out of the shared settings file, in a file for its owner.
TEST_F(PackagingTest, TheFileServerPasswordIsKeptApartAndForItsOwnerOnly) {
    TFileServerSettings s;
    s.Server.Host = "files.example.org";
    s.Server.Port = 2121;
    s.Server.User = "clerk";
    s.Server.Password = "s3cret";
    s.Folder = "收件";
    ASSERT_TRUE(WriteFileServerSettings(AppPath(), s));
    // The shared settings file must not contain the password, which goes to a file of its own
    // instead.
    QFile ini(AppPath() + "Filora.Ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
    // Masks Qt's group (0x0070) and other (0x0007) permission bits; both must be clear, leaving
    // the file to its owner.
    EXPECT_EQ(QFileInfo(AppPath() + kFileServerPasswordFile).permissions() & 0x0077, 0);
    const TFileServerSettings back = ReadFileServerSettings(AppPath());
    EXPECT_EQ(back.Server.Host, "files.example.org");
    EXPECT_EQ(back.Server.Port, 2121);
    EXPECT_EQ(back.Server.User, "clerk");
    EXPECT_EQ(back.Server.Password, "s3cret");
    EXPECT_EQ(back.Folder, "收件");
}

TEST_F(PackagingTest, AutoNamePacksBesideTheReportWithStatusAndProgress) {
    Options.AutoName = true;
    Current = Report;
    Packager.ZipBtnClick();
    const QString package = Temp.Path("case/土地登记.zip");
    ASSERT_TRUE(QFileInfo::exists(package)) << Script->Texts().join("\n").toStdString();
    EXPECT_TRUE(Script->Records.isEmpty());
    EXPECT_EQ(TPackager::CheckPackage(package, true), "");
    // All four status texts, in order, and nothing from verification, since AutoDel is off.
    EXPECT_EQ(Status, QStringList({kStartPack, kEndMdb, kStartFolder, kEndFolder}));
    ASSERT_FALSE(Progress.isEmpty());
    // The last progress report is 0, which resets the bar.
    EXPECT_EQ(Progress.last(), 0);
    // The windows are closed once and the report connection dropped once before packing, because
    // an open connection would hold the report file.
    EXPECT_EQ(Closes, 1);
    EXPECT_EQ(Disconnects, 1);
    EXPECT_EQ(PackedReportFile(), Report);
    EXPECT_TRUE(PartFiles(Temp.Path("case")).isEmpty());

    // The report file at the root, then the folder's entries under its name.
    TZipReader r(package);
    ASSERT_TRUE(r.Open());
    QStringList names;
    for (const TZipEntry& e : r.Entries())
        names << e.Name;
    EXPECT_EQ(names.first(), "土地登记.mdb");
    for (const QString& n : names.mid(1))
        EXPECT_TRUE(n.startsWith("土地登记/")) << n.toStdString();
    // An empty folder is kept as its own entry with a trailing slash.
    EXPECT_TRUE(names.contains("土地登记/空文件夹/"));
    // The originals are untouched.
    QMap<QString, QByteArray> now = Tree(Temp.Path("case"));
    now.remove("土地登记.zip");
    EXPECT_EQ(now, Original);
}

TEST_F(PackagingTest, PackageNamesFollowTheExtensionRule) {
    const struct {
        QString Chosen, Package;
    } cases[] = {
        {"/x/A.mdb", "/x/A.zip"}, {"/x/A.ZIP", "/x/A.ZIP"}, {"/x/A.zip", "/x/A.zip"},
        {"/x/A.Zip", "/x/A.Zip"}, {"/x/A.rar", "/x/A.zip"}, {"/x/A.b.c", "/x/A.b.zip"},
        {"/x/A", "/x/A.zip"},
    };
    // A .zip extension is kept in whatever case it is written. Any other last extension is
    // replaced by .zip: A.b.c gives A.b.zip. A name with no extension gets .zip appended.
    for (const auto& c : cases)
        EXPECT_EQ(TPackager::PackageFileName(c.Chosen), c.Package) << c.Chosen.toStdString();

    // In the dialog a name without an extension gets the default one.
    Current = Report;
    // The save dialog's answer has no extension, and the package is written with .ZIP in upper
    // case, unlike PackageFileName.
    Script->Answers = {Temp.Path("case/交付")};
    Packager.ZipBtnClick();
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("case/交付.ZIP")));
}

TEST_F(PackagingTest, AnExistingPackageIsReplacedOnlyWhenTheUserSaysYes) {
    Options.AutoName = true;
    Current = Report;
    Temp.Write("case/土地登记.zip", "old package");
    // Answering no keeps the old package as it was and closes no window.
    Script->Answers = {"no"};
    Packager.ZipBtnClick();
    ASSERT_EQ(Script->Records.size(), 1);
    EXPECT_EQ(Script->Records[0].Kind, "warning");
    EXPECT_EQ(Script->Records[0].Text,
              "文件" + Temp.Path("case/土地登记.zip") + "已经存在，是否覆盖?");
    EXPECT_EQ(ReadAll(Temp.Path("case/土地登记.zip")), "old package");
    EXPECT_EQ(Closes, 0);

    Script->Answers = {"yes"};
    Packager.ZipBtnClick();
    EXPECT_EQ(TPackager::CheckPackage(Temp.Path("case/土地登记.zip"), true), "");
}

TEST_F(PackagingTest, TheSaveDialogAsksBeforeItOverwrites) {
    Current = Report;
    const QString other = Temp.Path("case/其他.zip");
    Temp.Write("case/其他.zip", "old");
    // Answers are taken in order: a path, then no, which brings the save dialog back; then the
    // same path again, then yes.
    Script->Answers = {other, "no", other, "yes"};
    Packager.ZipBtnClick();
    EXPECT_EQ(Kinds(), QStringList({"save", "confirm", "save", "confirm"}));
    EXPECT_EQ(Script->Records[1].Text, "该电子报件包文件已经存在！是否覆盖？");
    EXPECT_EQ(TPackager::CheckPackage(other, false), "");

    // Cancelling the dialog packs nothing.
    Script->Records.clear();
    Script->Answers = {"cancel"};
    // Remembered so that the cancelled dialog can be shown to have closed no window.
    const int closes = Closes;
    Packager.ZipBtnClick();
    EXPECT_EQ(Kinds(), QStringList({"save"}));
    EXPECT_EQ(Closes, closes);
}

TEST_F(PackagingTest, NothingIsPackedWhenSavingOrClosingTheCaseIsRefused) {
    Options.AutoName = true;
    Current = Report;
    // When the case windows cannot be settled or closed, nothing is packed, the connection stays,
    // and no packed report file is recorded.
    Settled = TCaseSettlement::Cancelled;
    Packager.ZipBtnClick();
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/土地登记.zip")));
    Settled = TCaseSettlement::Saved;
    CloseOk = false;
    Packager.ZipBtnClick();
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/土地登记.zip")));
    EXPECT_EQ(Disconnects, 0);
    EXPECT_TRUE(PackedReportFile().isEmpty());
}

TEST_F(PackagingTest, UnsavedInputKeptInItsWindowPacksTheFileOnDiskAndDeletesNothing) {
    Options.AutoName = true;
    Options.AutoDel = true;
    Current = Report;
    // The unsaved input stays in its window, so the file on disk is packed as it is. Even with
    // AutoDel set, no window closes and no original is deleted, and one message says why.
    Settled = TCaseSettlement::KeptUnsaved;
    Packager.ZipBtnClick();
    EXPECT_EQ(TPackager::CheckPackage(Temp.Path("case/土地登记.zip"), true), "");
    // The window with its input stays, and with it the report file and its folder.
    EXPECT_EQ(Closes, 0);
    EXPECT_EQ(Disconnects, 0);
    QMap<QString, QByteArray> now = Tree(Temp.Path("case"));
    now.remove("土地登记.zip");
    EXPECT_EQ(now, Original);
    EXPECT_EQ(Script->Texts(),
              QStringList{"电子报件已打包；案卷窗口中还有未保存的数据，原始文件没有删除！"});
}

TEST_F(PackagingTest, AutoDelRemovesTheOriginalsAfterThePackageWasReadBack) {
    Options.AutoName = true;
    Options.AutoDel = true;
    Current = Report;
    Packager.ZipBtnClick();
    const QString package = Temp.Path("case/土地登记.zip");
    EXPECT_EQ(TPackager::CheckPackage(package, true), "");
    // The package is read back and checked before the originals go, yet the last status is still
    // the folder's end.
    EXPECT_TRUE(Status.contains("正在校验电子报件打包文件...."));
    EXPECT_EQ(Status.last(), kEndFolder);
    EXPECT_EQ(Tree(Temp.Path("case")).keys(), QStringList({"土地登记.zip"}));
    // The folder went to the recycle bin.
    EXPECT_TRUE(QFileInfo(Temp.Path("xdg/Trash/files/土地登记/说明/备注.txt")).isFile());
    // At least two closes: one before packing and more around removing the originals.
    EXPECT_GE(Closes, 2);
}

TEST_F(PackagingTest, ACancelledPackLeavesNoPackageAndTheOriginals) {
    Options.AutoName = true;
    Options.AutoDel = true;
    Current = Report;
    Temp.Write("case/土地登记.zip", "previous");
    Script->Answers = {"yes"};
    // Cancelling at the first progress report leaves the previous package as it was, no .part
    // files, and no packed report file. The only prompt is the overwrite question; no error is
    // shown.
    CancelOnProgress = true;
    Packager.ZipBtnClick();
    EXPECT_EQ(Kinds(), QStringList({"warning"})) << "only the overwrite question, no error";
    QMap<QString, QByteArray> now = Tree(Temp.Path("case"));
    EXPECT_EQ(now.take("土地登记.zip"), "previous");
    EXPECT_EQ(now, Original);
    EXPECT_TRUE(PartFiles(Temp.Path("case")).isEmpty());
    EXPECT_TRUE(PackedReportFile().isEmpty());
}

TEST_F(PackagingTest, PackagesOfOtherToolsOrWithAnotherCommentAreRefused) {
    QDir().mkpath(Temp.Path("in"));
    Temp.Write("in/a.txt", "a");
    // A zip made by the zip tool with no comment, two packages whose comment differs only in
    // letter case or in a trailing space, and a text file named .zip. Each is refused with the
    // same error, and nothing is written.
    ASSERT_EQ(RunProgram("zip", {"-q", "plain.zip", "a.txt"}, Temp.Path("in")).Code, 0);
    ASSERT_TRUE(WriteRawZip(Temp.Path("in/lower.zip"), {{"a.mdb", "x"}}, "pelgrafilora"));
    ASSERT_TRUE(WriteRawZip(Temp.Path("in/space.zip"), {{"a.mdb", "x"}}, "PelgraFilora "));
    Temp.Write("in/text.zip", "no archive at all");
    const QMap<QString, QByteArray> before = Tree(Temp.Path("in"));
    for (const QString name : {"plain.zip", "lower.zip", "space.zip", "text.zip"}) {
        Script->Records.clear();
        Script->Answers = {Temp.Path("in/" + name)};
        Packager.UnZipBtnClick();
        EXPECT_EQ(Kinds(), QStringList({"open", "error"})) << name.toStdString();
        EXPECT_EQ(Script->Records.value(1).Text, "你选择报件文件包不是合法的电子报件压缩包！");
        EXPECT_EQ(Tree(Temp.Path("in")), before) << name.toStdString();
    }
}

TEST_F(PackagingTest, ZipSlipPackagesAreRefusedWithTheEntryNamedAndNothingWritten) {
    QDir().mkpath(Temp.Path("in"));
    // The second entry's name climbs two folders with backslashes; the error must name that entry
    // and say that nothing was unpacked.
    ASSERT_TRUE(WriteRawZip(Temp.Path("in/evil.zip"),
                            {{"案卷.mdb", "db"}, {Gbk("案卷\\..\\..\\evil.mdb"), "x"}},
                            "PelgraFilora"));
    Script->Answers = {Temp.Path("in/evil.zip")};
    Packager.UnZipBtnClick();
    ASSERT_EQ(Kinds(), QStringList({"open", "error"}));
    EXPECT_TRUE(Script->Records[1].Text.contains("案卷\\..\\..\\evil.mdb"));
    EXPECT_TRUE(Script->Records[1].Text.contains("上级文件夹"));
    EXPECT_TRUE(Script->Records[1].Text.contains("均未解开"));
    // The refusal comes before any entry is written, so not even the report file lands beside the
    // package.
    EXPECT_EQ(Tree(Temp.Path("in")).keys(), QStringList({"evil.zip"}));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("evil.mdb")));
}

// Adds a package of the case in the folder "in", and clears status and progress so that each test
// sees only what unpacking reports.
class UnpackTest : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        QDir().mkpath(Temp.Path("in"));
        Package = Temp.Path("in/土地登记.zip");
        ASSERT_TRUE(Packager.PackReport(Report, Package, false).Ok);
        Status.clear();
        Progress.clear();
    }
    QString Package;
};

TEST_F(UnpackTest, EachExistingFileIsAskedAboutAndTheReportIsOpened) {
    Options.AutoOpen = true;
    Temp.Write("in/土地登记.mdb", "old report");
    Temp.Write("in/土地登记/说明/备注.txt", "old note");
    // The answers are the package path, yes for the existing report file, and no for the existing
    // note. The page image and the empty folder did not exist, so they are written without being
    // asked.
    Script->Answers = {Package, "yes", "no"};
    Packager.UnZipBtnClick();
    EXPECT_EQ(Kinds(), QStringList({"open", "warning", "warning"}));
    EXPECT_EQ(Script->Records[1].Text,
              "文件" + Temp.Path("in/土地登记.mdb") + "已经存在，是否覆盖?");
    EXPECT_EQ(Script->Records[2].Text,
              "文件" + Temp.Path("in/土地登记/说明/备注.txt") + "已经存在，是否覆盖?");
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记.mdb")), Original.value("土地登记.mdb"));
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记/说明/备注.txt")), "old note");
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记/R1_1_1_身份证明.jpg")),
              Original.value("土地登记/R1_1_1_身份证明.jpg"));
    EXPECT_TRUE(QFileInfo(Temp.Path("in/土地登记/空文件夹")).isDir());
    EXPECT_EQ(Status, QStringList({"电子报件文件解包中....", "电子报件文件解包完成！"}));
    EXPECT_EQ(Progress.last(), 0);
    EXPECT_EQ(PackedReportFile(), Temp.Path("in/土地登记.mdb"));
    // AutoOpen opens the unpacked report file, which is also recorded as the packed report file.
    EXPECT_EQ(Opened, QStringList({Temp.Path("in/土地登记.mdb")}));
}

TEST_F(UnpackTest, AKeptReportFileIsNotOpenedAndARefusedCloseOpensNothing) {
    Options.AutoOpen = true;
    Temp.Write("in/土地登记.mdb", "old report");
    // The report file is kept as it was, so it is neither recorded nor opened.
    Script->Answers = {Package, "no"};
    Packager.UnZipBtnClick();
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记.mdb")), "old report");
    EXPECT_TRUE(PackedReportFile().isEmpty());
    EXPECT_TRUE(Opened.isEmpty());

    QFile::remove(Temp.Path("in/土地登记.mdb"));
    // Spare yes answers cover any questions. Because the windows refuse to close, the report is
    // unpacked and recorded but not opened.
    CloseOk = false;
    Script->Answers = {Package, "yes", "yes", "yes"};
    Packager.UnZipBtnClick();
    EXPECT_EQ(PackedReportFile(), Temp.Path("in/土地登记.mdb"));
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(UnpackTest, OverwritingTheOpenReportClosesItsCaseFirstOrKeepsIt) {
    Temp.Write("in/土地登记.mdb", "open report");
    SetCurReportFile(Temp.Path("in/土地登记.mdb"));
    // The report about to be replaced is the one open. While its windows refuse to close, it stays
    // as it was and the connection is not dropped.
    CloseOk = false;
    Script->Answers = {Package, "yes"};
    Packager.UnZipBtnClick();
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记.mdb")), "open report");
    EXPECT_EQ(Disconnects, 0);

    CloseOk = true;
    Script->Answers = {Package, "yes", "yes", "yes"};
    Packager.UnZipBtnClick();
    EXPECT_EQ(ReadAll(Temp.Path("in/土地登记.mdb")), Original.value("土地登记.mdb"));
    EXPECT_EQ(Disconnects, 1);
    // Reset so the global current report file cannot leak into later tests.
    SetCurReportFile(QString());
}

// A package that unpacks to more than the limits asks first; "no" writes nothing.
TEST_F(UnpackTest, ALargePackageAsksBeforeItIsUnpacked) {
    TZipReader reader(Package);
    ASSERT_TRUE(reader.Open());
    // The uncompressed size of all entries, used to set each limit just past what this package
    // reaches.
    qint64 total = 0;
    for (const TZipEntry& e : reader.Entries())
        total += e.Size;
    const qint64 packageBytes = QFileInfo(Package).size();
    const struct {
        const char* Name;
        TPackager::TUnpackLimits Limits;
    } cases[] = {
        {"total", {total - 1, 100, qint64(64) << 20}},
        {"ratio", {qint64(2) << 30, static_cast<int>(total / packageBytes), 0}},
    };
    for (const auto& c : cases) {
        Packager.LargeUnpack = c.Limits;
        Script->Answers = {Package, "no"};
        Packager.UnZipBtnClick();
        EXPECT_EQ(Kinds(), QStringList({"open", "confirm"})) << c.Name;
        EXPECT_EQ(Script->Records.last().Text, TPackager::LargeUnpackText(total) + "，是否继续？")
            << c.Name;
        // The case is tiny, so the size rounds to 0.0 GB.
        EXPECT_TRUE(Script->Records.last().Text.startsWith("压缩包解压后约 0.0 GB")) << c.Name;
        EXPECT_EQ(Tree(Temp.Path("in")).keys(), QStringList({"土地登记.zip"})) << c.Name;
        Script->Records.clear();
    }
    // Answering yes unpacks everything, which gives back the original case.
    Script->Answers = {Package, "yes"};
    Packager.UnZipBtnClick();
    QMap<QString, QByteArray> unpacked = Tree(Temp.Path("in"));
    unpacked.remove("土地登记.zip");
    EXPECT_EQ(unpacked, Original);

    // Within the limits nothing is asked.
    Packager.LargeUnpack = {};
    Script->Records.clear();
    // With default limits, the direct unpack with an overwrite-everything callback asks nothing.
    const TUnpackResult r =
        Packager.UnpackPackage(Package, [](const QString&) { return TOverwriteAnswer::Overwrite; });
    EXPECT_EQ(r.Kind, TUnpackResult::Done);
    EXPECT_TRUE(Script->Records.isEmpty());
}

TEST_F(UnpackTest, AFileWhereThePackageHasAFolderStopsItBeforeAnythingIsWritten) {
    // A file stands where the package's folder must go. The error comes first, and not even the
    // report file is written.
    Temp.Write("in/土地登记", "a file, not the folder");
    Script->Answers = {Package};
    Packager.UnZipBtnClick();
    ASSERT_EQ(Kinds(), QStringList({"open", "error"}));
    EXPECT_TRUE(Script->Records[1].Text.contains("不能在那里建立文件夹"));
    EXPECT_EQ(Tree(Temp.Path("in")).keys(), QStringList({"土地登记", "土地登记.zip"}));
}

TEST_F(PackagingTest, PackagesFromChineseWindowsAndFromInfoZipAreUnpacked) {
    QDir().mkpath(Temp.Path("win"));
    // Entry names given the treatment of packages made on Chinese Windows, with backslashes: they
    // must unpack into nested folders.
    ASSERT_TRUE(WriteRawZip(Temp.Path("win/p.zip"),
                            {{Gbk("宗地.mdb"), "db"}, {Gbk("宗地\\扫描\\第1页.jpg"), "jpg"}},
                            "PelgraFilora"));
    TUnpackResult r = Packager.UnpackPackage(Temp.Path("win/p.zip"), {});
    EXPECT_EQ(r.Kind, TUnpackResult::Done) << r.Error.toStdString();
    EXPECT_EQ(r.ReportFile, Temp.Path("win/宗地.mdb"));
    EXPECT_EQ(ReadAll(Temp.Path("win/宗地/扫描/第1页.jpg")), "jpg");

    QDir().mkpath(Temp.Path("zipped"));
    ASSERT_EQ(RunProgram("zip", {"-q", "-r", "../zipped/p.zip", "土地登记.mdb", "土地登记"},
                         Temp.Path("case"))
                  .Code,
              0);
    // zip -z takes the archive comment from standard input, given here as the fourth argument.
    ASSERT_EQ(RunProgram("zip", {"-q", "-z", "p.zip"}, Temp.Path("zipped"), "PelgraFilora").Code,
              0);
    r = Packager.UnpackPackage(Temp.Path("zipped/p.zip"), {});
    EXPECT_EQ(r.Kind, TUnpackResult::Done) << r.Error.toStdString();
    QMap<QString, QByteArray> unpacked = Tree(Temp.Path("zipped"));
    unpacked.remove("p.zip");
    // The unpacked Info-ZIP package must match the original case exactly.
    EXPECT_EQ(unpacked, Original);
}

}  // namespace
