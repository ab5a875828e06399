// The print window: from the print command to the first page of the first report sheet
// painted, on the sample configuration and a case with 60 boundary points.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "data/config_builder.h"
#include "data/data_main.h"
#include "data/rec_data.h"
#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "print/prn_sheet_form.h"

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Builds everything once: the configuration, and a case file with empty "to" tables, case 1 of
// business 101, one applicant row, one boundary sheet row and 60 points J1 to J60. The inner block
// destroys the two database handles before TDataMain connects to the same files.
TDataMain& Data() {
    static TDataMain* data = [] {
        BuildConfigDatabase(QStringLiteral(FILORA_SOURCE_ROOT) + QStringLiteral("/config"),
                            Folder().filePath("Filora.MDB"));
        {
            auto main = TDatabase::Open(Folder().filePath("Filora.MDB"));
            auto rec = TDatabase::Create(Folder().filePath("case.mdb"));
            for (const QString& t : TCatalog(*main).Tables())
                if (t.startsWith("to"))
                    CopyTable(*main, *rec, t, true, "1<>1");
            rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");
            rec->Execute(
                "insert into toSheetTDDJSQS (RecID, SQRMC, ZL) values (1, "
                "'和平里建设开发有限公司', '和平里街道一号')");
            rec->Execute(
                "insert into toSheetJZD (RecID, DetailNum1, ZBX) values (1, 1, "
                "'2000国家大地坐标系')");
            for (int i = 1; i <= 60; ++i)
                rec->Execute(
                    "insert into toSheetJZDD101306 (RecID, DetailNum1, SeniorDetailNum, "
                    "XH, JZDH, XZB, YZB) values (1, ?, 1, ?, ?, ?, ?)",
                    {i, i, QStringLiteral("J%1").arg(i), 3500000.0 + i, 39500000.0 + i});
        }
        auto* d = new TDataMain;
        d->ConnectMain(Folder().filePath("Filora.MDB"));
        d->ConnectRec(Folder().filePath("case.mdb"), TDataMain::TRecUse::Look);
        return d;
    }();
    return *data;
}

// Each iteration builds a new form, runs Setup, shows the form, processes events and grabs the
// window into a pixmap. DoNotOptimize keeps the grab from being dropped.
void BM_FirstPreviewFromTheClick(benchmark::State& state) {
    Data();
    TScopedPrompts prompts;
    for (auto _ : state) {
        TPrnSheetForm form;
        TRecItem* item = form.RecData().AddItem(1);
        item->BizID = 101;
        item->Rights = kAllRights;
        item->DispName = QStringLiteral("和平里一号");
        // A nonzero result from Setup marks the benchmark as failed and leaves the loop, since a
        // later iteration would fail the same way.
        if (form.Setup(kActPrint) != 0) {
            state.SkipWithError("no print sheet");
            break;
        }
        form.resize(1000, 700);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.grab());
    }
}
BENCHMARK(BM_FirstPreviewFromTheClick)->Unit(benchmark::kMillisecond);

}  // namespace
