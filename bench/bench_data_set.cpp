// The client data set on 100,000 rows of 12 columns: filter, sort and locate against SQLite
// running the same WHERE / ORDER BY over an in-memory table; UpdateBatch of 10,000 edited
// rows; the memory the loaded rows take against the raw size of their values.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "platform/db/client_data_set.h"
#include "platform/db/database.h"
#include "platform/db/jet_functions.h"

namespace {

constexpr int kRows = 100000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

const char* const kCreate =
    "create table toSheet (RecID long, DetailNum1 long, GroupSeniorID long, Flag bit, Area double, "
    "Price currency, "
    "Ratio double, Name varchar(50), Address varchar(100), Note memo, Born datetime, Code "
    "char(12))";

// The rows' raw size: 8 bytes a number or date, 1 a flag, the UTF-8 bytes of a text.
qint64 gRawBytes = 0;

TDatabase& Source() {
    static std::unique_ptr<TDatabase> db = [] {
        auto d = TDatabase::Create(Folder().filePath("ds.mdb"));
        d->Execute(kCreate);
        TTransaction tx(*d);
        TStatement ins = d->Prepare("insert into toSheet values (?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
        for (int i = 0; i < kRows; ++i) {
            const QString name = QString("宗地%1").arg((i * 7919) % kRows);
            const QString address = QString("某某市某某区某某街道%1号").arg(i);
            const QString note = QString("备注%1").arg(i);
            const QString code = QString("C%1").arg(i, 8, 10, QChar('0'));
            ins.BindAll({1, i + 1, i % 7, i % 2 == 0, (i % 1000) * 1.25, 100.5 + i, i / 3.0, name,
                         address, note, base.addSecs(i * 60), code});
            ins.Execute();
            gRawBytes += 8 * 8 + 1 + name.toUtf8().size() + address.toUtf8().size() +
                         note.toUtf8().size() + code.toUtf8().size();
        }
        tx.Commit();
        return d;
    }();
    return *db;
}

int SqliteRows(sqlite3* m) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m, "SELECT count(*) FROM toSheet", -1, &st, nullptr);
    const int n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// The same rows in an in-memory SQLite table, for the comparison.
sqlite3* Memory() {
    static sqlite3* mem = [] {
        sqlite3* m = nullptr;
        sqlite3_open(":memory:", &m);
        RegisterJetFunctions(m);
        const QByteArray attach =
            QString("ATTACH DATABASE '%1' AS src").arg(Source().FileName()).toUtf8();
        sqlite3_exec(m, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(m, "CREATE TABLE toSheet AS SELECT * FROM src.toSheet", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(m, "DETACH DATABASE src", nullptr, nullptr, nullptr);
        if (SqliteRows(m) != kRows)
            std::abort();
        return m;
    }();
    return mem;
}

int SqliteCount(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Memory(), sql, -1, &st, nullptr);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    sqlite3_finalize(st);
    return n;
}

TClientDataSet& Loaded() {
    static TClientDataSet ds;
    if (!ds.Active())
        ds.OpenTable(Source(), "toSheet");
    return ds;
}

void BM_Filter_DataSet(benchmark::State& state) {
    TClientDataSet& ds = Loaded();
    for (auto _ : state) {
        ds.SetFilter("Area > 500 AND GroupSeniorID = 3");
        ds.SetFiltered(true);
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.SetFiltered(false);
    }
}
BENCHMARK(BM_Filter_DataSet)->Unit(benchmark::kMillisecond);

void BM_Filter_Sqlite(benchmark::State& state) {
    Memory();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SqliteCount("SELECT * FROM toSheet WHERE Area > 500 AND GroupSeniorID = 3"));
}
BENCHMARK(BM_Filter_Sqlite)->Unit(benchmark::kMillisecond);

void BM_Sort_DataSet(benchmark::State& state) {
    TClientDataSet& ds = Loaded();
    for (auto _ : state) {
        ds.SetSort("GroupSeniorID ASC,Name DESC");
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.SetSort("");
    }
}
BENCHMARK(BM_Sort_DataSet)->Unit(benchmark::kMillisecond);

void BM_Sort_Sqlite(benchmark::State& state) {
    Memory();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SqliteCount("SELECT * FROM toSheet ORDER BY GroupSeniorID ASC, Name DESC"));
}
BENCHMARK(BM_Sort_Sqlite)->Unit(benchmark::kMillisecond);

void BM_Locate_DataSet(benchmark::State& state) {
    TClientDataSet& ds = Loaded();
    for (auto _ : state) {
        ds.First();
        benchmark::DoNotOptimize(ds.Locate("Code", "C00099990"));
    }
}
BENCHMARK(BM_Locate_DataSet)->Unit(benchmark::kMillisecond);

void BM_Locate_Sqlite(benchmark::State& state) {
    Memory();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SqliteCount("SELECT * FROM toSheet WHERE Code = 'C00099990' LIMIT 1"));
}
BENCHMARK(BM_Locate_Sqlite)->Unit(benchmark::kMillisecond);

void BM_UpdateBatch_10000(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TClientDataSet ds;
        ds.OpenTable(Source(), "toSheet", "DetailNum1 <= 10000");
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ds.FieldByName("Note")->SetValue(QString("改%1").arg(round));
            ds.FieldByName("Area")->SetValue(round * 1.5);
            ds.Post();
        }
        ++round;
        state.ResumeTiming();
        ds.UpdateBatch(Source());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UpdateBatch_10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadedMemory(benchmark::State& state) {
    Source();
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto ds = std::make_unique<TClientDataSet>();
        ds->OpenTable(Source(), "toSheet");
        const size_t after = mallinfo2().uordblks;
        state.counters["held_MB"] = (after - before) / 1048576.0;
        state.counters["raw_MB"] = gRawBytes / 1048576.0;
        state.counters["ratio"] =
            static_cast<double>(after - before) / static_cast<double>(gRawBytes);
    }
}
BENCHMARK(BM_LoadedMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
