// Detail import and export of 50,000 rows: from .xlsx and from text into the boundary-point
// table of business 101, and export of the same rows to both; openpyxl reading the same
// .xlsx is timed alongside for comparison (reported as a counter, seconds per read).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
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
