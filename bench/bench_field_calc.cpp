// Computed fields: a numeric formula over every row of a detail table of 10,000 rows (the
// sample's 抵押宗地 of sheet 1022, PGJZ = MJ * PGDJ), with the table's controls disabled, once
// writing a new value into every row and once finding every value unchanged; and the
// aggregates of the sheet over the same rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "data/config_builder.h"
#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "sheets/binding/sheet_binder.h"
#include "sheets/sheet_ctrl.h"

namespace {

// Every benchmark here reads the same world, so this count sizes both the inserted detail rows and
// the items-processed counters below.
constexpr int kRows = 10000;

// Holds what all the benchmarks share: the temporary folder holding both database files, the
// configuration and record databases, the sheet controller, the widget last handed out as a
// container, and the sheet being timed.
struct TWorld {
    QTemporaryDir Folder;
    std::unique_ptr<TDatabase> Main, Rec;
    std::unique_ptr<TInSheetCtrl> Ctrl;
    std::unique_ptr<QWidget> Container;
    TInSheet* Sheet = nullptr;
};

// The world is built on the first call inside a static initializer, so its setup never falls
// inside a benchmark's timing, and every later call returns the same object, which is kept for the
// whole process.
TWorld& World() {
    static TWorld* w = [] {
        auto* world = new TWorld;
        BuildConfigDatabase(QStringLiteral(FILORA_SOURCE_ROOT) + QStringLiteral("/config"),
                            world->Folder.filePath("Filora.MDB"));
        world->Main = TDatabase::Open(world->Folder.filePath("Filora.MDB"));
        // The record database starts empty; each table whose name starts with "to" is copied from
        // the configuration database with the condition 1<>1, which no row meets.
        world->Rec = TDatabase::Create(world->Folder.filePath("case.mdb"));
        for (const QString& t : TCatalog(*world->Main).Tables())
            if (t.startsWith("to"))
                CopyTable(*world->Main, *world->Rec, t, true, "1<>1");
        // A single record, RecID 1 of business 102, which the detail rows and the controller's
        // RecItem refer to.
        world->Rec->Execute("insert into toRec (RecID, BizID) values (1, 102)");
        {
            // All 10,000 inserts reuse one prepared statement inside one transaction and are
            // committed together.
            TTransaction tx(*world->Rec);
            TStatement ins = world->Rec->Prepare(
                "insert into toSheetDYTDQDD102202 (RecID, DetailNum1, SeniorDetailNum, ZDDM, ZL, "
                "MJ, PGDJ) values (1, ?, 0, ?, ?, ?, ?)");
            for (int r = 1; r <= kRows; ++r) {
                // For r = 5 the code is 43010400100 followed by 0000005, MJ is 100 + 5 * 0.25 =
                // 101.25 and PGDJ is 1000 + 5 = 1005; the moduli keep MJ within 100 to 349 and
                // PGDJ within 1000 to 1112.
                ins.BindAll({r, QStringLiteral("43010400100%1").arg(r, 7, 10, QLatin1Char('0')),
                             QStringLiteral("坐落%1").arg(r), 100 + r % 997 * 0.25,
                             1000 + r % 113});
                ins.Execute();
            }
            tx.Commit();
        }
        world->Ctrl = std::make_unique<TInSheetCtrl>(*world->Main, *world->Rec);
        world->Ctrl->BizID = 102;
        world->Ctrl->RecItem = {1, 102, 102, 4095};
        // Each request for a container replaces the held widget with a new one, so the world owns
        // it and only the latest container stays alive.
        TSheetBinder::Attach(*world->Ctrl).OnContainerFor = [world](TInSheet*) {
            world->Container = std::make_unique<QWidget>();
            return world->Container.get();
        };
        world->Ctrl->Load();
        const int i = world->Ctrl->IndexOfSheetID(1022);
        world->Ctrl->SetCurrentSheet(i);
        world->Sheet = world->Ctrl->Sheet(i);
        return world;
    }();
    return *w;
}

void BM_FormulaEveryRecord(benchmark::State& state) {
    TWorld& w = World();
    // Field 102207 holds the formula over fields 102205 and 102206.
    TCustomField* pgjz = w.Sheet->FieldByID(102207);
    // Argument 1 changes the formula before each pass; argument 0 reruns whatever formula was set
    // last, over values it has already written.
    const bool changing = state.range(0) != 0;
    int round = 0;
    for (auto _ : state) {
        if (changing) {
            // Each pass gives every row a new value.
            state.PauseTiming();
            // Alternating between the formulas with and without +1 makes every row's result differ
            // from the previous pass; the formula is swapped while timing is paused, so only the
            // calculation is measured.
            pgjz->SetCharInfo(round++ % 2 == 0 ? QStringLiteral("#102205#*#102206#+1")
                                               : QStringLiteral("#102205#*#102206#"));
            state.ResumeTiming();
        }
        pgjz->Calculate(false);
    }
    // Each pass goes over every detail row, so the count is reported in rows.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FormulaEveryRecord)
    ->ArgName("writes")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

void BM_Aggregates(benchmark::State& state) {
    TWorld& w = World();
    for (auto _ : state)
        for (int id = 102209; id <= 102215; ++id)
            w.Sheet->FieldByID(id)->Calculate(true);
    // Seven aggregate fields, 102209 through 102215, each over all rows, hence rows times seven.
    state.SetItemsProcessed(state.iterations() * kRows * 7);
}
BENCHMARK(BM_Aggregates)->Unit(benchmark::kMillisecond);

}  // namespace
