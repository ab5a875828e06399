/*
 * Tests the report-file functions. CreateReportFile builds a new timestamped database beside the
 * application and opens it. GetReportBizID reads the business back out of the open file.
 * SaveReportFileAs names or moves a report together with its attachment folder, sending anything
 * it replaces to the trash. DeleteTempReportFile removes unnamed files, and the recent-file list
 * is kept in the registry. The fixture points XDG_DATA_HOME into the test folder, so trashed files
 * land where the tests can read them. Queued prompt answers are used up in order by each dialog
 * the code raises.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/app_state.h"
#include "data/data_main.h"
#include "impdoc/imp_docs.h"
#include "platform/db/catalog.h"
#include "platform/settings/registry.h"
#include "platform/ui/prompts.h"
#include "workspace/report_file.h"
#include "workspace_fixture.h"

namespace {

// Each test gets a fresh program folder and prompt recorder. XDG_DATA_HOME is set before the test
// body runs and cleared after it.
class ReportFileTest : public ::testing::Test {
  protected:
    // The trash of the test's own.
    void SetUp() override { qputenv("XDG_DATA_HOME", Folder.Path("xdg").toUtf8()); }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    // Gives the path of a trashed item's content, which the freedesktop trash layout keeps under
    // Trash/files of the data home.
    QString Trashed(const QString& name) const { return Folder.Path("xdg/Trash/files/" + name); }
    QByteArray Content(const QString& path) const {
        QFile f(path);
        // An unreadable file yields "<missing>", so it compares unequal to any expected content
        // and shows up in the failure message.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    TRecordSet Rec(const QString& sql) { return Folder.Data->RecConn()->Query(sql); }
    // A new report file with one attachment page, as the documents window leaves it.
    QString NewWithPage() {
        const QString path = CreateReportFile(101, "国有建设用地使用权首次登记");
        const QString base = QFileInfo(path).completeBaseName();
        Folder.Temp.Write(base + "/R1_1_1_申请书.jpg", "jpeg");
        // The page location is stored relative to the report, as the base name, a backslash and
        // the file name. The rename tests expect this value to be rewritten.
        Folder.Data->RecConn()->Execute(
            "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc, "
            "ImpDocContentID) values (1, 1, 1, ?, 7)",
            {base + "\\R1_1_1_申请书.jpg"});
        return path;
    }
    TProgramFolder Folder;
    TScopedPrompts Prompts;
};

TEST_F(ReportFileTest, ANewFileHoldsTheTemplateTablesAndOneCase) {
    const QString path = CreateReportFile(101, "国有建设用地使用权首次登记");
    EXPECT_EQ(CurReportFile(), path);
    // The name is the business name followed by eight digits, a dash and six digits in brackets,
    // then .mdb. The file goes into AppPath, its attachment folder is created, and the record
    // connection is switched to it.
    EXPECT_TRUE(QRegularExpression(R"(^国有建设用地使用权首次登记\[\d{8}-\d{6}\]\.mdb$)")
                    .match(QFileInfo(path).fileName())
                    .hasMatch())
        << path.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath() + "/", AppPath());
    EXPECT_TRUE(QFileInfo(AttachmentFolderOf(path)).isDir());
    EXPECT_EQ(Folder.Data->RecConn()->FileName(), QFileInfo(path).absoluteFilePath());

    const TRecordSet rec =
        Rec("select RecID, BizID, RecYear, RecYearNum, ProcDefID, RecGUID from toRec");
    ASSERT_EQ(rec.RowCount(), 1);
    EXPECT_EQ(rec.Value(0, 0).toInt(), 1);
    EXPECT_EQ(rec.Value(0, 1).toInt(), 101);
    EXPECT_EQ(rec.Value(0, 2).toInt(), 2003);
    EXPECT_EQ(rec.Value(0, 3).toInt(), 1);
    EXPECT_EQ(rec.Value(0, 4).toInt(), 1);
    // The case GUID is stored as 32 uppercase hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(rec.Value(0, 5).toString()).hasMatch());
    EXPECT_EQ(Rec("select BizAliasName from toRecPub where RecID = 1").Value(0, 0).toString(),
              "国有建设用地使用权首次登记");
    // tcBiz keeps only the row of the chosen business.
    EXPECT_EQ(Rec("select count(*), min(BizID) from tcBiz").Value(0, 0).toInt(), 1);
    EXPECT_EQ(Rec("select BizID from tcBiz").Value(0, 0).toInt(), 101);

    TCatalog catalog(*Folder.Data->RecConn());
    for (const char* table : {"toRecAct", "toRecImpDoc", "toRecImpDocPage", "toBiz101GroupInfo",
                              "tcBiz101GroupInfo", "tcBiz103GroupInfo", "toSheetJZDD101306"})
        EXPECT_TRUE(catalog.TableExists(table)) << table;
    // The business-specific to-table of another business is not created, although the tc-tables of
    // both businesses are.
    EXPECT_FALSE(catalog.TableExists("toBiz103GroupInfo"));
    EXPECT_EQ(catalog.FindTable("toRecImpDoc")->Indexes.size(), 2);
    EXPECT_EQ(GetReportBizID(), 101);
    EXPECT_EQ(CurBizName(), "国有建设用地使用权首次登记");
}

TEST_F(ReportFileTest, ABusinessWithoutProcessAndATakenName) {
    const QString first = CreateReportFile(104, "土地登记资料查询申请");
    // Business 104 has no process definition, so ProcDefID is 0.
    EXPECT_EQ(Rec("select ProcDefID from toRec").Value(0, 0).toInt(), 0);
    const QString second = CreateReportFile(104, "土地登记资料查询申请");
    // A second file made within the same second gets a distinct name instead of overwriting the
    // first.
    EXPECT_NE(first, second);  // created within one second: the name gets a number
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(ReportFileTest, FilesThatAreNoReportFilesGiveZero) {
    // Each case is a small database that is not a valid report. All four must make GetReportBizID
    // return 0.
    const struct {
        const char* Name;
        const char* Setup;
    } cases[] = {
        {"empty toRec", "create table toRec (RecID long, BizID long)"},
        {"no toRec", "create table other (a long)"},
        {"unknown business",
         "create table toRec (RecID long, BizID long); insert into toRec values (1, 999)"},
        {"null business",
         "create table toRec (RecID long, BizID long); insert into toRec values (1, null)"}};
    for (const auto& c : cases) {
        const QString path = Folder.Path(QString("%1.mdb").arg(c.Name));
        {
            auto db = TDatabase::Create(path);
            // Setup statements are split on "; " and run one at a time.
            for (const QString& sql : QString(c.Setup).split("; "))
                db->Execute(sql);
        }
        Folder.Data->ConnectRec(path);
        EXPECT_EQ(GetReportBizID(), 0) << c.Name;
    }
}

TEST_F(ReportFileTest, NamingWithTheSameNameMovesNothing) {
    const QString path = NewWithPage();
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // Answering the file's own path counts as naming it: nothing moves, and isNew becomes false.
    Prompts->Answers << path;
    EXPECT_EQ(SaveReportFileAs(disp, isNew), path);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(disp, QFileInfo(path).fileName());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(Prompts->Texts(), QStringList{"请输入报件文件名称"});
    // Named already: nothing is asked.
    EXPECT_EQ(SaveReportFileAs(disp, isNew), QString());
    EXPECT_EQ(Prompts->Records.size(), 1);
}

TEST_F(ReportFileTest, NamingMovesTheFileAndItsFolder) {
    const QString path = NewWithPage();
    QDir().mkpath(Folder.Path("out"));
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // The reserved name first, then a name without extension in another folder.
    Prompts->Answers << Folder.Path("out/filora.MDB") << Folder.Path("out/宗地一");
    const QString chosen = SaveReportFileAs(disp, isNew);
    EXPECT_EQ(chosen, Folder.Path("out/宗地一.mdb"));
    EXPECT_EQ(Prompts->Texts(),
              QStringList({"请输入报件文件名称",
                           "Filora.mdb为系统保留文件名，不能用于电子报件文件，请重新选择文件名！",
                           "请输入报件文件名称"}));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(disp, "宗地一.mdb");
    EXPECT_EQ(CurReportFile(), chosen);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(AttachmentFolderOf(path)));
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("out/宗地一/R1_1_1_申请书.jpg")));
    EXPECT_EQ(Folder.Data->RecConn()->FileName(), chosen);
    // The stored page location now starts with the new base name.
    EXPECT_EQ(Rec("select ImpDocStorageLoc from toRecImpDocPage").Value(0, 0).toString(),
              "宗地一\\R1_1_1_申请书.jpg");
    // The documents of the named file find their page in its new folder.
    Folder.Data->RecConn()->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName) values (1, 1, '申请书')");
    // Opening the documents of the moved case proves its page resolves under the new folder.
    TImpDocCase docs(*Folder.Data->RecConn(), *Folder.Data->MainConn(), {1, 101, 0, chosen});
    ASSERT_EQ(docs.Prepare(), 0);
    docs.Load(TImpDocScope::All());
    ASSERT_EQ(docs.PageCount(), 1);
    const QString working = docs.FetchPageFile(*docs.Docs()[0]->Pages[0]);
    EXPECT_EQ(Content(working), "jpeg");
    docs.RemoveWorkingCopies();
}

TEST_F(ReportFileTest, AnExistingTargetIsReplacedOnlyWhenTheUserSaysSo) {
    Folder.Temp.Write("out/旧.mdb", "old report");
    Folder.Temp.Write("out/旧/old.jpg", "old page");
    const QString path = NewWithPage();
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // "no" refuses the replacement and the next name prompt is cancelled. The call then returns
    // the cancel marker with everything left in place.
    Prompts->Answers << Folder.Path("out/旧.mdb") << "no"
                     << "cancel";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), kSaveCancelledMarker);
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("out/旧/old.jpg")));

    // Once confirmed, the old file and folder go to the trash and the report takes their place.
    Prompts->Answers << Folder.Path("out/旧.mdb") << "yes";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), Folder.Path("out/旧.mdb"));
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("out/旧/old.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("out/旧/R1_1_1_申请书.jpg")));
    EXPECT_EQ(Rec("select BizID from toRec").Value(0, 0).toInt(), 101);
    EXPECT_EQ(QDir(Folder.Path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"旧", "旧.mdb"}));
    // What was replaced is in the trash, where the user can restore it.
    EXPECT_EQ(Content(Trashed("旧.mdb")), "old report");
    EXPECT_EQ(Content(Trashed("旧/old.jpg")), "old page");
    // A .trashinfo entry is what lets the trash restore the item to its old place.
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("xdg/Trash/info/旧.mdb.trashinfo")));
}

TEST_F(ReportFileTest, AnUnrelatedFolderOfTheNameGoesToTheTrashWhole) {
    // Only a folder of the same base name, with no report file beside it.
    Folder.Temp.Write("out/宗地/合同/扫描.pdf", "contract");
    Folder.Temp.Write("out/宗地/说明.txt", "notes");
    const QString path = NewWithPage();
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // Records[1] is the confirmation asked before a folder without a matching report is trashed.
    Prompts->Answers << Folder.Path("out/宗地.mdb") << "yes";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), Folder.Path("out/宗地.mdb"));
    EXPECT_EQ(Prompts->Records.value(1).Kind, "confirm");
    EXPECT_EQ(Content(Trashed("宗地/合同/扫描.pdf")), "contract");
    EXPECT_EQ(Content(Trashed("宗地/说明.txt")), "notes");
    // The report's folder holds its own pages only.
    EXPECT_EQ(QDir(Folder.Path("out/宗地")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"R1_1_1_申请书.jpg"});
}

TEST_F(ReportFileTest, WithoutATrashNothingIsReplaced) {
    // The data folder is a plain file: no trash can be made there, not even by root.
    Folder.Temp.Write("xdg", "not a folder");
    Folder.Temp.Write("out/旧.mdb", "old report");
    Folder.Temp.Write("out/旧/old.jpg", "old page");
    const QString path = NewWithPage();
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    Prompts->Answers << Folder.Path("out/旧.mdb") << "yes"
                     << "cancel";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), kSaveCancelledMarker);
    // Records are the name prompt, the replace confirmation, the trash error and the cancelled
    // second name prompt.
    ASSERT_EQ(Prompts->Records.size(), 4);
    EXPECT_EQ(Prompts->Records[2].Kind, "error");
    EXPECT_TRUE(Prompts->Records[2].Text.startsWith("回收站不可用"))
        << Prompts->Records[2].Text.toStdString();
    EXPECT_TRUE(isNew);
    EXPECT_EQ(disp, QFileInfo(path).fileName());
    EXPECT_EQ(Content(Folder.Path("out/旧.mdb")), "old report");
    EXPECT_EQ(Content(Folder.Path("out/旧/old.jpg")), "old page");
    EXPECT_EQ(QDir(Folder.Path("out/旧")).entryList(QDir::Files), QStringList{"old.jpg"});
    EXPECT_TRUE(QFileInfo::exists(AttachmentFolderOf(path) + "/R1_1_1_申请书.jpg"));
    EXPECT_EQ(CurReportFile(), path);
    EXPECT_EQ(Folder.Data->RecConn()->FileName(), QFileInfo(path).absoluteFilePath());
    // Nothing went astray into the working folder either.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/旧")));
}

TEST_F(ReportFileTest, AFailedFolderMoveKeepsTheOldFileOpen) {
    // The chosen folder lies below a plain file: nothing can be moved there.
    Folder.Temp.Write("plain.txt", "x");
    const QString path = NewWithPage();
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    // The move fails, a warning says where the report remains, and the next prompt is cancelled.
    Prompts->Answers << Folder.Path("plain.txt/宗地.mdb") << "cancel";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), kSaveCancelledMarker);
    EXPECT_TRUE(isNew);
    ASSERT_EQ(Prompts->Records.size(), 3);
    EXPECT_EQ(Prompts->Records[1].Kind, "warning");
    EXPECT_TRUE(Prompts->Records[1].Text.contains("报件仍保存在原处"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(AttachmentFolderOf(path) + "/R1_1_1_申请书.jpg"));
    EXPECT_EQ(CurReportFile(), path);
    EXPECT_EQ(Rec("select BizID from toRec").Value(0, 0).toInt(), 101);
}

// A name of 252 plus ".mdb" is 256 bytes, one more than the usual 255-byte limit on Linux file
// systems. The folder move succeeds but the file move fails.
TEST_F(ReportFileTest, AFailedFileMovePutsTheFolderBack) {
    // A base name of 252 bytes makes a folder but no file: the file name is too long.
    const QString base = QString(252, 'a');
    const QString path = NewWithPage();
    QDir().mkpath(Folder.Path("out"));
    QString disp = QFileInfo(path).fileName();
    bool isNew = true;
    Prompts->Answers << Folder.Path("out/" + base + ".mdb") << "cancel";
    EXPECT_EQ(SaveReportFileAs(disp, isNew), kSaveCancelledMarker);
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(Prompts->Texts()[1].contains("报件文件"))
        << Prompts->Texts().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(AttachmentFolderOf(path) + "/R1_1_1_申请书.jpg"));
    // The half-made folder is moved back, and the stored page location keeps the old base name.
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("out/" + base)));
    EXPECT_EQ(Rec("select ImpDocStorageLoc from toRecImpDocPage").Value(0, 0).toString(),
              QFileInfo(path).completeBaseName() + "\\R1_1_1_申请书.jpg");
}

TEST_F(ReportFileTest, DeletingATemporaryFile) {
    const QString path = NewWithPage();
    const QString disp = QFileInfo(path).fileName();
    // Passing false keeps the file.
    DeleteTempReportFile(disp, false);
    EXPECT_TRUE(QFileInfo::exists(path));
    Folder.Temp.Write("keep.mdb", "x");
    // A name that climbs out of the application folder with ".." is not deleted, even when
    // deletion is asked for.
    DeleteTempReportFile("../" + QFileInfo(Folder.Path()).fileName() + "/keep.mdb", true);
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("keep.mdb")));
    DeleteTempReportFile(disp, true);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(AttachmentFolderOf(path)));
    // Deleting the open report also drops the record connection.
    EXPECT_EQ(Folder.Data->RecConn(), nullptr);
}

TEST_F(ReportFileTest, RecentFilesKeepNineWithoutRepeats) {
    // The first load creates the key with empty slots up to MRU9.
    EXPECT_TRUE(LoadRecentFiles().isEmpty());
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, RecentFileRegKey()));
    // The key is made with nine free slots.
    EXPECT_EQ(
        ReadRegValue(TRegRoot::CurrentUser, "Software\\Solvane\\QX500\\Filora\\RecentFile", "MRU9"),
        QVariant(QString()));
    QStringList files;
    for (int i = 1; i <= 10; ++i) {
        files << Folder.Path(QString("f%1.mdb").arg(i));
        Folder.Temp.Write(QString("f%1.mdb").arg(i), "x");
        AddRecentFile(files.last());
    }
    QStringList expected;
    // Ten additions keep the newest nine, most recent first, so f1 falls off.
    for (int i = 10; i >= 2; --i)
        expected << files[i - 1];
    EXPECT_EQ(LoadRecentFiles(), expected);

    // In the list f10..f2, f5 is sixth. Adding it again moves it to the top, and a repeated add
    // changes nothing.
    AddRecentFile(files[4]);  // f5, at position 6, moves to the top
    expected.removeAll(files[4]);
    expected.prepend(files[4]);
    EXPECT_EQ(LoadRecentFiles(), expected);
    AddRecentFile(files[4]);
    EXPECT_EQ(LoadRecentFiles(), expected);

    QFile::remove(files[9]);  // a vanished file is skipped, not removed
    // A file that no longer exists is left out of the loaded list but stays in the registry. With
    // f5 in MRU1, f10 is in MRU2.
    EXPECT_EQ(LoadRecentFiles().size(), 8);
    QVariant mru2;
    ASSERT_TRUE(
        ReadRegValue(TRegRoot::CurrentUser, RecentFileRegKey(), "MRU2", TRegValueKind::Text, mru2));
    EXPECT_EQ(mru2.toString(), files[9]);
}

}  // namespace
