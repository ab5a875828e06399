// Detail import and export of 50,000 rows: from .xlsx and from text into the boundary-point
// table of business 101, and export of the same rows to both; openpyxl reading the same
// .xlsx is timed alongside for comparison (reported as a counter, seconds per read). A CSV of
// 100,000 points, imported and saved, is timed against sqlite3 importing it.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "data/config_builder.h"
#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet.h"
#include "sheets/sheet_ctrl.h"
#include "workspace/detail_io.h"

namespace {

// FILORA_BENCH_ROWS gives a smaller count for a quick run.
const int kRows = qEnvironmentVariableIsSet("FILORA_BENCH_ROWS")
                      ? qEnvironmentVariableIntValue("FILORA_BENCH_ROWS")
                      : 50000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

struct TCase {
    std::unique_ptr<TDatabase> Main, Rec;
    std::unique_ptr<TInSheetCtrl> Ctrl;
    TCustomField* Field = nullptr;
};

std::unique_ptr<TCase> OpenCase() {
    static bool built = [] {
        BuildConfigDatabase(QStringLiteral(FILORA_SOURCE_ROOT) + QStringLiteral("/config"),
                            Folder().filePath("Filora.MDB"));
        auto main = TDatabase::Open(Folder().filePath("Filora.MDB"));
        std::vector<QStringList> rows;
        QByteArray text;
        for (int i = 1; i <= kRows; ++i) {
            const QStringList r = {QStringLiteral("界址点%1").arg(i),
                                   QString::number(3512345.125 + i, 'f', 3),
                                   QString::number(40512345.5 + i, 'f', 3)};
            rows.push_back(r);
            text += r.join(u',').toUtf8() + ",\r\n";
        }
        QString error;
        WriteXlsxTable(Folder().filePath("rows.xlsx"), "s", {"点号", "X", "Y"}, rows, &error);
        QFile f(Folder().filePath("rows.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("点号,X,Y,\r\n" + text);
        return true;
    }();
    (void)built;
    auto c = std::make_unique<TCase>();
    c->Main = TDatabase::Open(Folder().filePath("Filora.MDB"));
    QFile::remove(Folder().filePath("case.mdb"));
    c->Rec = TDatabase::Create(Folder().filePath("case.mdb"));
    for (const QString& t : TCatalog(*c->Main).Tables())
        if (t.startsWith("to"))
            CopyTable(*c->Main, *c->Rec, t, true, "1<>1");
    c->Rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");
    c->Ctrl = std::make_unique<TInSheetCtrl>(*c->Main, *c->Rec);
    c->Ctrl->BizID = 101;
    c->Ctrl->RecItem = {1, 101, 101, 4095};
    c->Ctrl->Load();
    // The boundary points belong to a parcel, whose record the sheet shows.
    c->Ctrl->AddGroupRecord(c->Ctrl->Group(11), 0, QStringLiteral("宗地甲"));
    const int s = c->Ctrl->IndexOfSheetID(1013);
    c->Ctrl->SetCurrentSheet(s);
    c->Ctrl->LocateDetailRecord(c->Ctrl->RecordGroupDetails.value(1013), 1);
    c->Field = c->Ctrl->Sheet(s)->FieldByID(101306);
    return c;
}

TImportOptions Options(const TCase& c, bool text) {
    TImportOptions o =
        LoadImportOptions(Folder().filePath("none.ini"), "JZDB", text, DetailColumns(*c.Field));
    o.Comma = text;
    o.SheetIndex = 0;
    o.StartRow = 2;
    const QStringList captions = {"界址点号", "X坐标", "Y坐标"};
    for (TImportColumn& col : o.Columns) {
        col.Selected = captions.contains(col.Caption);
        col.FileColumn = captions.indexOf(col.Caption) + 1;
    }
    return o;
}

void Import(benchmark::State& state, const char* file, bool text) {
    TScopedPrompts prompts;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = OpenCase();
        const TImportOptions o = Options(*c, text);
        state.ResumeTiming();
        const TImportResult r = ImportDetailRows(*c->Field, Folder().filePath(file), o);
        if (r.Imported != kRows) {
            state.SkipWithError("not every row was imported");
            break;
        }
    }
}

void BM_ImportXlsx(benchmark::State& state) {
    Import(state, "rows.xlsx", false);
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportText(benchmark::State& state) {
    Import(state, "rows.txt", true);
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export(benchmark::State& state, const char* file) {
    TScopedPrompts prompts;
    auto c = OpenCase();
    ImportDetailRows(*c->Field, Folder().filePath("rows.txt"), Options(*c, true));
    QList<TDetailColumn> chosen;
    for (const TDetailColumn& col : DetailColumns(*c->Field))
        if (col.Caption == "界址点号" || col.Caption == "X坐标" || col.Caption == "Y坐标")
            chosen << col;
    for (auto _ : state) {
        QString error;
        QFile::remove(Folder().filePath(file));
        if (!ExportDetailRows(*c->Field->Data(), Folder().filePath(file), chosen, ",", &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK_CAPTURE(BM_Export, xlsx, "out.xlsx")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, text, "out.txt")->Unit(benchmark::kMillisecond)->Iterations(3);

// A clerk's CSV of boundary points with every column of the point table, as another program
// exports it: imported into the parcel's grid and saved with 全部存盘, against sqlite3's
// ".import" of the same file into the same table (counters: sqlite3_s, ratio = ours / sqlite3).
// FILORA_BENCH_CSV_ROWS gives another count (100,000 by default).
const int kCsvRows = qEnvironmentVariableIsSet("FILORA_BENCH_CSV_ROWS")
                         ? qEnvironmentVariableIntValue("FILORA_BENCH_CSV_ROWS")
                         : 100000;

const char* const kPointColumns[] = {
    "RecID", "DetailNum1", "SeniorDetailNum", "GroupSeniorID", "DisplayField", "XH",    "JZDH",
    "XZB",   "YZB",        "QJSBZ",           "JBLX",          "JZXLB",        "JZXWZ", "JZJJ",
    "SM"};

QString PointsCsv() {
    const QString path = Folder().filePath("points.csv");
    if (QFile::exists(path))
        return path;
    QByteArray text = QByteArray(kPointColumns[0]);
    for (size_t c = 1; c < std::size(kPointColumns); ++c)
        text += QByteArray(",") + kPointColumns[c];
    text += "\n";
    for (int i = 1; i <= kCsvRows; ++i)
        text += QStringLiteral("1,%1,1,0,,%1,J%1,%2,%3,,钢钉,围墙,中,12.50,实地测量\n")
                    .arg(i)
                    .arg(3512345.125 + i * 0.5, 0, 'f', 3)
                    .arg(40512345.5 + (i % 1000) * 0.25, 0, 'f', 3)
                    .toUtf8();
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void BM_ImportCsvAndSaveAgainstSqlite3(benchmark::State& state) {
    TScopedPrompts prompts;
    const QString csv = PointsCsv();
    // The columns a clerk maps: everything but the keys the table gives each row itself.
    const QHash<QString, int> mapped = {
        {"序号", 6},        {"界址点号", 7},    {"X坐标", 8},
        {"Y坐标", 9},       {"圈结束标志", 10}, {"界标类型", 11},
        {"界址线类别", 12}, {"界址线位置", 13}, {"界址间距（米）", 14},
        {"说明", 15}};
    double ours = 0, theirs = 0, importing = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = OpenCase();
        // The parcel's own sheet is filled, as a clerk fills it; it is saved with the points.
        const int parcel = c->Ctrl->IndexOfSheetID(1012);
        c->Ctrl->SetCurrentSheet(parcel);
        c->Ctrl->Sheet(parcel)->FieldByID(101201)->WriteText("430104001001GB00001");
        c->Ctrl->Sheet(parcel)->FieldByID(101205)->WriteText("071");
        c->Ctrl->Sheet(parcel)->FieldByID(101208)->WriteText("800");
        c->Ctrl->SetCurrentSheet(c->Ctrl->IndexOfSheetID(1013));
        TImportOptions o = Options(*c, true);
        for (TImportColumn& col : o.Columns) {
            col.Selected = mapped.contains(col.Caption);
            col.FileColumn = mapped.value(col.Caption);
        }
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        const TImportResult r = ImportDetailRows(*c->Field, csv, o);
        importing += timer.elapsed() / 1000.0;
        const bool saved = c->Ctrl->SaveAll(true);
        state.PauseTiming();
        ours += timer.elapsed() / 1000.0;
        const int stored =
            c->Rec->Query("select count(*) from toSheetJZDD101306").Value(0, 0).toInt();
        if (r.Imported != kCsvRows || !saved || stored != kCsvRows) {
            state.SkipWithError(QStringLiteral("imported %1, saved %2, stored %3: %4")
                                    .arg(r.Imported)
                                    .arg(saved)
                                    .arg(stored)
                                    .arg(prompts->Texts().join(u'|').left(300))
                                    .toStdString()
                                    .c_str());
            break;
        }
        // The same file into the same table of a fresh copy of the report file.
        c.reset();
        auto fresh = OpenCase();
        fresh.reset();
        QProcess sqlite;
        timer.restart();
        sqlite.start("sqlite3", {Folder().filePath("case.mdb"),
                                 ".import --csv --skip 1 " + csv + " toSheetJZDD101306"});
        if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) {
            state.SkipWithError(("sqlite3 failed: " + sqlite.readAllStandardError().left(300))
                                    .toStdString()
                                    .c_str());
            break;
        }
        theirs += timer.elapsed() / 1000.0;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["import_s"] = importing / runs;
        state.counters["save_s"] = (ours - importing) / runs;
        state.counters["sqlite3_s"] = theirs / runs;
        state.counters["ratio"] = ours / theirs;
    }
}
BENCHMARK(BM_ImportCsvAndSaveAgainstSqlite3)->Unit(benchmark::kMillisecond)->Iterations(3);

// Our reader alone on the same workbook, every cell as text.
void BM_ReadXlsx(benchmark::State& state) {
    OpenCase();
    for (auto _ : state) {
        QString error;
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(Folder().filePath("rows.xlsx"), &error);
        TSheetCells cells;
        if (!book || !book->ReadSheet(0, &cells, &error) || cells.RowCount() != kRows + 1) {
            state.SkipWithError("the workbook was not read");
            break;
        }
    }
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

// openpyxl reading every cell of the same workbook, for the ratio against our reader. The
// system's Python is the one the install script gives openpyxl to.
void BM_OpenpyxlRead(benchmark::State& state) {
    OpenCase();
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True))\n"
        "print(n)\n");
    for (auto _ : state) {
        QProcess p;
        p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                {"-c", script, Folder().filePath("rows.xlsx")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("python3 with openpyxl is not available");
            break;
        }
    }
}
BENCHMARK(BM_OpenpyxlRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
