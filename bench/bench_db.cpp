// Database layer: copying a table between two files, and reading a large query.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/database.h"

namespace {

// kRows sizes the source table, and the items-processed counters rely on it.
constexpr int kRows = 100000;

const char* const kCreate =
    "create table toSheet (RecID long, DetailNum1 long, GroupSeniorID long, Flag bit, "
    "Area double, Price currency, Ratio double, Name varchar(50), Address varchar(100), Note memo, "
    "Born datetime, Code char(12))";

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// The source file, made once: 100,000 rows of 12 mixed columns.
const QString& SourceFile() {
    // The lambda runs only on the first call and builds the file then. Every benchmark in this
    // file then reads that same source.
    static const QString path = [] {
        const QString p = Folder().filePath("source.mdb");
        auto db = TDatabase::Create(p);
        db->Execute(kCreate);
        // One transaction wraps all 100,000 inserts and is committed after the loop.
        TTransaction tx(*db);
        TStatement ins = db->Prepare("insert into toSheet values (?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
        for (int i = 0; i < kRows; ++i) {
            // Row i gets RecID 1, DetailNum1 i+1, GroupSeniorID i%7 and Flag for even i. Note is
            // null when i%10 == 0, for example in rows 0 and 10.
            ins.BindAll({1, i + 1, i % 7, i % 2 == 0, i * 1.25, 100.5 + i, i / 3.0,
                         QString("宗地%1").arg(i), QString("某某市某某区某某街道%1号").arg(i),
                         i % 10 == 0 ? QVariant() : QVariant(QString("备注%1").arg(i)),
                         base.addSecs(i * 60), QString("C%1").arg(i, 8, 10, QChar('0'))});
            ins.Execute();
        }
        tx.Commit();
        return p;
    }();
    return path;
}

// Any file left at the path is removed first, so Create always starts from an empty target.
QString FreshTarget(int n) {
    const QString p = Folder().filePath(QString("target%1.mdb").arg(n));
    QFile::remove(p);
    return p;
}

// Through the layer: a query on the source streams its rows into one prepared insert on
// the target, inside one transaction, as the table copy does.
void BM_CopyTableThroughLayer(benchmark::State& state) {
    const QString src = SourceFile();
    int n = 0;
    for (auto _ : state) {
        auto from = TDatabase::Open(src);
        auto to = TDatabase::Create(FreshTarget(n++));
        to->Execute(kCreate);
        TStatement query = from->Prepare("select * from toSheet");
        TTransaction tx(*to);
        TStatement ins = to->Prepare("insert into toSheet values (?,?,?,?,?,?,?,?,?,?,?,?)");
        // The identity map sends source column c to insert parameter c. Its 12 entries match the
        // 12 columns of kCreate.
        std::vector<int> map(12);
        for (int c = 0; c < 12; ++c)
            map[c] = c;
        query.CopyRowsTo(ins, map);
        tx.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CopyTableThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(5);

// SQLite's own INSERT INTO ... SELECT over ATTACH, on the same files.
void BM_CopyTableSqliteAttach(benchmark::State& state) {
    const QString src = SourceFile();
    // n starts at 100 so these targets never take a name used by the layer copy, which counts up
    // from target0.
    int n = 100;
    for (auto _ : state) {
        auto to = TDatabase::Create(FreshTarget(n++));
        to->Execute(kCreate);
        to->ExecuteNative("ATTACH DATABASE ? AS src", {src});
        to->ExecuteNative("INSERT INTO main.toSheet SELECT * FROM src.toSheet");
        to->ExecuteNative("DETACH DATABASE src");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CopyTableSqliteAttach)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenAndWalkQuery(benchmark::State& state) {
    auto db = TDatabase::Open(SourceFile());
    for (auto _ : state) {
        // Every row has RecID 1, so the query returns all kRows rows. The counter counts kRows
        // items for each iteration for that reason.
        const TRecordSet rs = db->Query("select * from toSheet where RecID = ?", {1});
        qint64 sum = 0;
        for (int r = 0; r < rs.RowCount(); ++r)
            sum += rs.Value(r, 1).toInt() + rs.Value(r, 7).toString().size();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenAndWalkQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TranslateAndRunSmallQuery(benchmark::State& state) {
    auto db = TDatabase::Open(SourceFile());
    for (auto _ : state) {
        const TRecordSet rs = db->Query(
            "select iif( isnull(max(DetailNum1)), 0, max(Detailnum1)) + 1 as N from toSheet where "
            "RecID = ? and "
            "IIF(IsNull(GroupSeniorID),0,GroupSeniorID) \\ 2 mod 2 = 1 and DetailNum1 < 50",
            {1});
        benchmark::DoNotOptimize(rs.RowCount());
    }
}
BENCHMARK(BM_TranslateAndRunSmallQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
