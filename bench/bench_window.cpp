// The input sheet window: opening a case (set-up, tree, first sheet shown and painted),
// switching between two built sheets, and building the tree over 500 group records.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "data/config_builder.h"
#include "data/data_main.h"
#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "workspace/in_sheet_edit_form.h"

namespace {

// Shared by every benchmark in the program; being static, the configuration and case files are
// made once and stay until exit.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// The sample configuration and a report file of case 1 of business 101.
TDataMain& Data() {
    // Runs on the first call only: builds the configuration from the source tree, copies every
    // table whose name starts with "to" into case.mdb under the condition 1<>1, which no row
    // meets, adds case 1 of business 101, then connects the data module to both files.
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
        }
        auto* d = new TDataMain;
        d->ConnectMain(Folder().filePath("Filora.MDB"));
        d->ConnectRec(Folder().filePath("case.mdb"));
        return d;
    }();
    return *data;
}

TInSheetEditForm* OpenWindow(int biz) {
    auto* form = new TInSheetEditForm();
    // Callers delete the form themselves, so closing it must not delete it too.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Number 1 is the RecID written into case.mdb by Data().
    TRecItem* item = form->RecData().AddItem(1);
    item->BizID = biz;
    item->OwnerBizID = biz;
    item->Rights = kAllRights;
    item->DispName = QStringLiteral("案卷.mdb");
    form->Setup(kActInSheet);
    form->resize(1200, 800);
    form->show();
    // Called after show(); the repaint and processEvents() put the first sheet's painting inside
    // the timed call.
    form->BuildSheetTree();
    form->repaint();
    QApplication::processEvents();
    return form;
}

void BM_OpenCaseWindow(benchmark::State& state) {
    // Called before the loop so that building the databases is not timed.
    Data();
    for (auto _ : state) {
        TInSheetEditForm* form = OpenWindow(static_cast<int>(state.range(0)));
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
}
// Each Arg becomes state.range(0), the business whose window is opened.
BENCHMARK(BM_OpenCaseWindow)->Arg(101)->Arg(102)->Unit(benchmark::kMillisecond);

void BM_SwitchBuiltSheets(benchmark::State& state) {
    Data();
    TInSheetEditForm* form = OpenWindow(101);
    QTreeWidget* tree = form->Tree();
    QTreeWidgetItem* a =
        tree->findItems(QStringLiteral("土地登记申请书"), Qt::MatchExactly | Qt::MatchRecursive)
            .first();
    QTreeWidgetItem* b =
        tree->findItems(QStringLiteral("出让及审核"), Qt::MatchExactly | Qt::MatchRecursive)
            .first();
    // Both sheets are shown once before timing, so every timed step switches between sheets
    // already built.
    tree->setCurrentItem(a);
    tree->setCurrentItem(b);
    bool toA = true;
    for (auto _ : state) {
        tree->setCurrentItem(toA ? a : b);
        form->repaint();
        toA = !toA;
    }
    delete form;
}
BENCHMARK(BM_SwitchBuiltSheets)->Unit(benchmark::kMillisecond);

void BM_BuildSheetTree500Records(benchmark::State& state) {
    Data();
    TInSheetEditForm* form = OpenWindow(101);
    TInSheetCtrl* c = form->Controller();
    // 500 group records: 100 parcels with four owners each.
    TDatabase& rec = *Data().RecConn();
    // The records are made once, however often the benchmark is repeated.
    static bool made = false;
    // case.mdb lives for the whole program, so a repeated run finds the rows already there.
    if (!made) {
        made = true;
        TTransaction tx(rec);
        // Counts owners across parcels: parcel 1 gets owners 1 to 4, parcel 100 gets 397 to 400,
        // giving 100 + 400 = 500 group records.
        int owner = 0;
        for (int p = 1; p <= 100; ++p) {
            // Group 11 rows are parcels; their RecordGUID is the parcel number padded to 32
            // digits, e.g. 1 becomes 31 zeros and a 1.
            rec.Execute(
                "insert into toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, "
                "RecordGUID) values (1, 11, ?, 0, ?)",
                {p, QStringLiteral("%1").arg(p, 32, 10, QChar('0'))});
            rec.Execute(
                "insert into toSheetZDJBXX (RecID, DetailNum1, GroupSeniorID, ZDMC) values (1, ?, "
                "0, ?)",
                {p, QStringLiteral("宗地%1").arg(p)});
            for (int o = 0; o < 4; ++o) {
                ++owner;
                // Group 12 rows name their parcel in GroupSeniorID; adding 1000 keeps owner GUIDs
                // (1001 to 1400) apart from parcel GUIDs (1 to 100).
                rec.Execute(
                    "insert into toBiz101GroupInfo (RecID, GroupID, DetailNum1, GroupSeniorID, "
                    "RecordGUID) values (1, 12, ?, ?, ?)",
                    {owner, p, QStringLiteral("%1").arg(owner + 1000, 32, 10, QChar('0'))});
            }
        }
        tx.Commit();
    }
    // Done after the inserts and before the timed builds.
    c->ReopenAll();
    for (auto _ : state)
        form->BuildSheetTree();
    // Counts top-level items only, not the nodes below them.
    state.counters["nodes"] = form->Tree()->topLevelItemCount();
    delete form;
}
BENCHMARK(BM_BuildSheetTree500Records)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
