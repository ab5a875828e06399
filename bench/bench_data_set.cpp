// The client data set on 100,000 rows of 12 columns: opening them, filter, sort and locate
// against SQLite running the same WHERE / ORDER BY over an in-memory table; UpdateBatch of
// 10,000 edited rows; the memory the loaded rows take against the raw size of their values.
//
// The raw size of a row's values: 8 bytes for each number or date that is not null, 1 for a
// flag, and for each text either its UTF-16 bytes (2 a character, what a QString holds) or
// its UTF-8 bytes (1 for ASCII, 3 for a Chinese character); nulls count nothing. The memory
// held is what the heap gives out (mallinfo2: uordblks + hblkhd, so that the large blocks
// taken by mmap count too) after opening the data set less before it.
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

// The raw sizes of the rows of a table, as the head of this file defines them.
struct TRawSize {
    qint64 Utf16 = 0;
    qint64 Utf8 = 0;
    void AddText(const QString& text) {
        Utf16 += 2 * text.size();
        Utf8 += text.toUtf8().size();
    }
    void AddFixed(int bytes) {
        Utf16 += bytes;
        Utf8 += bytes;
    }
};
TRawSize gSheetRaw;
TRawSize gMixRaw;

// A mix of what case tables hold: 4 integer, 2 float, 1 date and 5 text columns of 4 to 30
// characters, Chinese and ASCII, with some nulls.
void MakeMixTable(TDatabase& d) {
    d.Execute(
        "create table toMix (RecID long, DetailNum1 long, GroupID long, AreaCode long, "
        "Area double, Price double, Registered datetime, ParcelCode varchar(30), "
        "Owner varchar(30), Location varchar(50), LandUse varchar(20), Note varchar(50))");
    TTransaction tx(d);
    TStatement ins = d.Prepare("insert into toMix values (?,?,?,?,?,?,?,?,?,?,?,?)");
    static const char16_t kHan[] =
        u"张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾萧田董潘袁蔡蒋余于杜叶"
        u"程魏苏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾";
    const int hanCount = static_cast<int>(std::size(kHan)) - 1;
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
    };
    const auto han = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(kHan[next(hanCount)]);
        return s;
    };
    static const char* const kUses[] = {
        "城镇住宅用地",           "商服用地",    "工业用地", "农村宅基地",
        "公共管理与公共服务用地", "其他商服用地"};
    const QDateTime base(QDate(2005, 1, 1), QTime(0, 0));
    for (int i = 0; i < kRows; ++i) {
        QVariantList v;
        v << 1 << i + 1 << i % 7;
        v << (i % 10 == 0 ? QVariant() : QVariant(110100 + next(20)));
        v << next(10000000) / 100.0 << (next(5) == 0 ? QVariant() : QVariant(next(500000) / 10.0));
        v << QVariant(base.addSecs(static_cast<qint64>(next(6000)) * 86400 + next(86400)));
        v << QString("%1%2GB%3")
                 .arg(110100 + next(20))
                 .arg(next(1000), 3, 10, QChar('0'))
                 .arg(i, 5, 10, QChar('0'));
        v << (next(3) == 0 ? han(2 + next(3)) + QStringLiteral("有限公司")
                           : han(3 + next(3)) + "等");
        v << han(4 + next(6)) + QStringLiteral("路") + QString::number(next(2000)) +
                 QStringLiteral("号") + han(next(12));
        v << QString::fromUtf8(kUses[next(std::size(kUses))]);
        if (next(3) == 0)
            v << QVariant();
        else if (next(2) == 0)
            v << QString("ref %1/%2").arg(next(100000)).arg(2000 + next(25));
        else
            v << QStringLiteral("备注：") + han(1 + next(20));
        ins.BindAll(v);
        ins.Execute();
        for (const QVariant& value : v) {
            if (value.isNull())
                continue;
            if (value.typeId() == QMetaType::QString)
                gMixRaw.AddText(value.toString());
            else
                gMixRaw.AddFixed(8);
        }
    }
    tx.Commit();
}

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
            gSheetRaw.AddFixed(7 * 8 + 1);
            for (const QString& text : {name, address, note, code})
                gSheetRaw.AddText(text);
        }
        tx.Commit();
        MakeMixTable(*d);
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

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Opening the rows of a table, the rows read per second.
void Open(benchmark::State& state, const char* table) {
    Source();
    for (auto _ : state) {
        TClientDataSet ds;
        ds.OpenTable(Source(), table);
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        ds.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_Open_DataSet(benchmark::State& state) {
    Open(state, "toSheet");
}
BENCHMARK(BM_Open_DataSet)->Unit(benchmark::kMillisecond);
void BM_Open_Mix(benchmark::State& state) {
    Open(state, "toMix");
}
BENCHMARK(BM_Open_Mix)->Unit(benchmark::kMillisecond);

// The query alone, for how much of the opening is the data set's own.
void BM_Open_QueryOnly(benchmark::State& state) {
    Source();
    for (auto _ : state)
        benchmark::DoNotOptimize(Source().Query("select rowid as [__rowid], * from [toSheet]"));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Open_QueryOnly)->Unit(benchmark::kMillisecond);

// The heap the opened rows hold, against their raw size both ways.
void LoadedMemory(benchmark::State& state, const char* table, const TRawSize& raw) {
    Source();
    {
        // A first reading fills the database's page cache, which stays.
        TClientDataSet warm;
        warm.OpenTable(Source(), table);
    }
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapInUse();
        auto ds = std::make_unique<TClientDataSet>();
        ds->OpenTable(Source(), table);
        const size_t after = HeapInUse();
        const double held = static_cast<double>(after - before);
        state.counters["held_MB"] = held / 1048576.0;
        state.counters["raw16_MB"] = raw.Utf16 / 1048576.0;
        state.counters["raw8_MB"] = raw.Utf8 / 1048576.0;
        state.counters["ratio16"] = held / static_cast<double>(raw.Utf16);
        state.counters["ratio8"] = held / static_cast<double>(raw.Utf8);
    }
}
void BM_LoadedMemory(benchmark::State& state) {
    LoadedMemory(state, "toSheet", gSheetRaw);
}
BENCHMARK(BM_LoadedMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_LoadedMemory_Mix(benchmark::State& state) {
    LoadedMemory(state, "toMix", gMixRaw);
}
BENCHMARK(BM_LoadedMemory_Mix)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
