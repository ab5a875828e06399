// Start-up of the whole program until the business dialog shows (run under Xvfb:
// xvfb-run -a build/bin/bench_shell), and a new report file for the largest sample
// business, against copying the same template tables with SQLite's own INSERT ... SELECT
// over ATTACH.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>

#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "platform/db/catalog.h"
#include "platform/text/strings.h"
#include "platform/ui/prompts.h"
#include "shell/main_window.h"
#include "shell/report_commands.h"
#include "workspace/report_file.h"

namespace {

const QString kBinDir = QStringLiteral(FILORA_BIN_DIR);
constexpr int kLargestBiz = 101;  // six sheets, the most tables of the sample businesses
const QString kLargestBizName = QStringLiteral("国有建设用地使用权首次登记");

// A program folder with the sample configuration database.
struct TFolder {
    TFolder() {
        QFile::copy(kBinDir + "/Filora.MDB", Dir.filePath("Filora.MDB"));
        QDir().mkpath(Dir.filePath("reg"));
        QDir().mkpath(Dir.filePath("run"));
        QFile::setPermissions(Dir.filePath("run"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
    }
    QTemporaryDir Dir;
};

void BM_StartupToBusinessDialog(benchmark::State& state) {
    TFolder folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This program draws offscreen itself; the program it starts uses the display when there is
    // one.
    if (env.value("DISPLAY").isEmpty())
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.remove("QT_QPA_PLATFORM");
    env.insert("FILORA_STARTUP_PROBE", "1");
    env.insert("FILORA_REGISTRY_DIR", folder.Dir.filePath("reg"));
    env.insert("XDG_RUNTIME_DIR", folder.Dir.filePath("run"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        p.start(kBinDir + "/filora", {"--home", folder.Dir.path()});
        while (!p.canReadLine() && p.waitForReadyRead(30000)) {
        }
        const qint64 ns = timer.nsecsElapsed();
        if (p.readLine().trimmed() != "shown") {
            state.SkipWithError("the business dialog never showed");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        p.waitForFinished(30000);
    }
    state.SetLabel(env.value("QT_QPA_PLATFORM") == "offscreen" ? "offscreen" : "X11");
}
BENCHMARK(BM_StartupToBusinessDialog)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The data module on a copy of the configuration; the files a run makes are removed.
struct TDataFolder : TFolder {
    TDataFolder() {
        SetAppPath(Dir.path());
        Data.ConnectMain(Dir.filePath("Filora.MDB"));
    }
    void RemoveReports() {
        Data.DisconnectRec();
        for (const QString& f : QDir(Dir.path()).entryList({"*].mdb"}))
            QFile::remove(Dir.filePath(f));
        for (const QString& d : QDir(Dir.path()).entryList({"*]"}, QDir::Dirs))
            QDir(Dir.filePath(d)).removeRecursively();
    }
    TDataMain Data;
};

void BM_CreateReportFile(benchmark::State& state) {
    TDataFolder folder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CreateReportFile(kLargestBiz, kLargestBizName));
        state.PauseTiming();
        folder.RemoveReports();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateReportFile)->Unit(benchmark::kMillisecond)->MinTime(2);

// From the choice of a business to its case window open in the main window.
void BM_NewReportFileToOpenCase(benchmark::State& state) {
    TDataFolder folder;
    qputenv("FILORA_REGISTRY_DIR", folder.Dir.filePath("reg").toUtf8());
    TScopedPrompts prompts;
    prompts->DefaultAnswer = "no";  // closing the new case discards it
    TFiloraMainForm form;
    form.show();
    for (auto _ : state) {
        NewReportFile(kLargestBiz, kLargestBizName);
        state.PauseTiming();
        if (form.MdiArea()->subWindowList().size() != 1)
            state.SkipWithError("no case window");
        form.CloseAllWindows();
        folder.RemoveReports();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewReportFileToOpenCase)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same tables copied by SQLite itself: the configuration attached to the new file, each
// table created from its stored definition and filled with INSERT ... SELECT.
void CopyByAttach(const QString& configDb, const QString& path) {
    auto db = TDatabase::Create(path);
    db->ExecuteNative("ATTACH DATABASE ? AS cfg", {configDb});
    QStringList tables = {"toRec",
                          "toRecAct",
                          "toRecImpDoc",
                          "toRecImpDocPage",
                          "toRecPub",
                          "tcBiz",
                          QString("toBiz%1GroupInfo").arg(kLargestBiz)};
    const TRecordSet sheets = db->Query(
        "select distinct a.InSheetPhyName from cfg.vcInField a where exists (select b.InSheetID "
        "from cfg.tcBizInSheet b where a.InsheetID=b.InsheetID and b.BizID = ?)",
        {kLargestBiz});
    for (int r = 0; r < sheets.RowCount(); ++r)
        tables << sheets.Value(r, 0).toString();
    const TRecordSet groups = db->QueryNative(
        "select name from cfg.sqlite_master where type = 'table' and name like 'tcBiz%GroupInfo'");
    for (int r = 0; r < groups.RowCount(); ++r)
        tables << groups.Value(r, 0).toString();
    db->ExecuteNative("BEGIN");
    for (const QString& t : tables) {
        const TRecordSet defs = db->QueryNative(
            "select type, sql from cfg.sqlite_master where tbl_name = ? collate nocase and sql is "
            "not null order by type = 'index'",
            {t});
        if (defs.RowCount() == 0)
            continue;
        for (int r = 0; r < defs.RowCount(); ++r)
            db->ExecuteNative(defs.Value(r, 1).toString());
        const QString name = CheckIdentifier(t);
        if (t == "tcBiz")
            db->ExecuteNative(
                QString("insert into main.[%1] select * from cfg.[%1] where BizID = ?").arg(name),
                {kLargestBiz});
        else
            db->ExecuteNative(
                QString("insert into main.[%1] select * from cfg.[%1] where RecID = 0").arg(name));
    }
    db->ExecuteNative("COMMIT");
    db->ExecuteNative("DETACH DATABASE cfg");
    db->Execute(
        "insert into toRec(RecID, BizID, RecYear, RecYearNum, ProcDefID, RecGUID) values "
        "(1, ?, 2003, 1, 1, ?)",
        {kLargestBiz, NewGUIDString()});
    db->Execute("insert into toRecPub(RecID, BizAliasName) values (1, ?)", {kLargestBizName});
}

void BM_CopyByAttachInsertSelect(benchmark::State& state) {
    TFolder folder;
    const QString path = folder.Dir.filePath("attach.mdb");
    for (auto _ : state) {
        CopyByAttach(folder.Dir.filePath("Filora.MDB"), path);
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyByAttachInsertSelect)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
