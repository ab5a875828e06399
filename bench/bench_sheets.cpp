// The sheet engine: loading a case, the first activation of a sheet and saving after edits,
// for the largest sample business and for a generated business of 40 sheets with 1,500
// fields and 2,000 detail rows.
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

// The id of the generated business, used both in the configuration rows and as a benchmark
// argument beside the sample business 101.
constexpr int kGenBiz = 900;
constexpr int kSheets = 40;
constexpr int kFieldsPerSheet = 37;  // 40 × 37 = 1,480 plus the 20 detail columns
constexpr int kDetailRows = 2000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString SheetTable(int s) {
    return QStringLiteral("toGen%1").arg(s);
}
// The detail table's name joins the first sheet's table name to the id of the detail field made in
// Generate: toGen1 followed by D9000199.
QString DetailTable() {
    return SheetTable(1) + QStringLiteral("D9000199");
}

// Adds the generated business to a copy of the sample configuration and makes its tables in
// the report file, with one case.
void Generate(TDatabase& main, TDatabase& rec) {
    // Both transactions are committed at the end, the report file's before the configuration's.
    TTransaction txMain(main);
    TTransaction txRec(rec);
    main.Execute("insert into tcBiz (BizID, BizName, Displayorder) values (?, ?, ?)",
                 {kGenBiz, QStringLiteral("生成的大业务"), 99});
    for (int s = 1; s <= kSheets; ++s) {
        // Sheet ids run from 90001 to 90040, and field ids are sheet id × 100 + f. Sheet 1's
        // fields are therefore 9000101 to 9000137.
        const int sheetID = 90000 + s;
        main.Execute(
            "insert into tcInSheet (InSheetID, InSheetName, InSheetTypeID, InSheetPhyName, "
            "DisplayOrder) values (?,?,?,?,?)",
            {sheetID, QStringLiteral("表单%1").arg(s), 1, SheetTable(s), s});
        main.Execute("insert into tcBizInSheet (BizID, InSheetID) values (?, ?)",
                     {kGenBiz, sheetID});
        QStringList columns = {QStringLiteral("RecID LONG NOT NULL")};
        QString design;
        for (int f = 1; f <= kFieldsPerSheet; ++f) {
            const int fieldID = sheetID * 100 + f;
            const QString name = QStringLiteral("F%1").arg(f);
            // Every third field (3, 6, …, 36) is DECIMAL(12,2), which makes 12 decimal and 25 text
            // columns on each sheet.
            const int dataType = f % 3 == 0 ? 3 : 4;
            columns << name + (dataType == 3 ? QStringLiteral(" DECIMAL(12,2)")
                                             : QStringLiteral(" VARCHAR(50)"));
            main.Execute(
                "insert into tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, "
                "InFieldTypeID, "
                "DataTypeID, InFieldProperty) values (?,?,?,?,?,?,?)",
                {fieldID, sheetID, name, QStringLiteral("字段%1").arg(f), 101, dataType,
                 f == 1 ? 512 : 0});
            // The fields are laid out in two columns 26 apart: f = 1 has top 8 and left 0, f = 2
            // has top 8 and left 360, f = 3 has top 34, and the last, f = 37, has top 8 + 18 × 26
            // = 476, which is above the grid at 520.
            const int top = 8 + (f - 1) / 2 * 26, left = (f - 1) % 2 * 360;
            design += QStringLiteral(
                          "object L%1: TLabel\n  Left = %2\n  Top = %3\n  Width = 90\n  Height = "
                          "13\n  Caption = '字段%1'\n  Hint = 'DesBox'\nend\n")
                          .arg(f)
                          .arg(left + 8)
                          .arg(top + 4);
            // The edit's Tag carries the field id and DataField carries the column name, so the
            // design ties each control to its field row and its table column.
            design +=
                QStringLiteral(
                    "object E%1: TDBEdit\n  Tag = %2\n  Left = %3\n  Top = %4\n  Width = 240\n  "
                    "Height = 21\n  DataField = '%5'\n  Hint = 'DesBox'\n  TabOrder = %1\nend\n")
                    .arg(f)
                    .arg(fieldID)
                    .arg(left + 100)
                    .arg(top)
                    .arg(name);
        }
        if (s == 1) {
            // A detail table of 20 columns shown in a grid.
            const int detailField = 9000199;
            main.Execute(
                "insert into tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, "
                "InFieldTypeID, DataTypeID) values (?,?,?,?,?,?)",
                {detailField, sheetID, QStringLiteral("MX"), QStringLiteral("明细"), 102, 4});
            QStringList detailColumns = {
                QStringLiteral("RecID LONG NOT NULL"), QStringLiteral("DetailNum1 LONG NOT NULL"),
                QStringLiteral("SeniorDetailNum LONG"), QStringLiteral("GroupSeniorID LONG")};
            // The 20 detail columns get ids 900019901 to 900019920, and SeniorInFieldID points
            // them to the detail field 9000199.
            for (int c = 1; c <= 20; ++c) {
                main.Execute(
                    "insert into tcInField (InFieldID, InSheetID, InFieldName, InFieldDescription, "
                    "InFieldTypeID, "
                    "DataTypeID, SeniorInFieldID) values (?,?,?,?,?,?,?)",
                    {900019900 + c, sheetID, QStringLiteral("M%1").arg(c),
                     QStringLiteral("明细列%1").arg(c), 101, 4, detailField});
                detailColumns << QStringLiteral("M%1 VARCHAR(40)").arg(c);
            }
            rec.Execute(
                QStringLiteral(
                    "create table %1 (%2, constraint PrimaryKey primary key (RecID, DetailNum1))")
                    .arg(DetailTable(), detailColumns.join(u',')));
            // One prepared statement is bound again for each row. Only M1 to M3 are filled across
            // the 2,000 rows of case 1, so M4 starts empty.
            TStatement ins = rec.Prepare(
                QStringLiteral(
                    "insert into %1 (RecID, DetailNum1, M1, M2, M3) values (1, ?, ?, ?, ?)")
                    .arg(DetailTable()));
            for (int r = 1; r <= kDetailRows; ++r) {
                ins.BindAll({r, QStringLiteral("J%1").arg(r),
                             QStringLiteral("%1.125").arg(3456789 + r),
                             QStringLiteral("%1.5").arg(39512345 + r)});
                ins.Execute();
            }
            design += QStringLiteral(
                          "object G: TDBGrid\n  Tag = %1\n  Left = 8\n  Top = 520\n  Width = 700\n "
                          " Height = 200\n  Hint = 'DesBox'\nend\n")
                          .arg(detailField);
        }
        main.Execute(
            "insert into tcInSheetDesign (InSheetID, Content, NewSaveFlag) values (?, ?, 0)",
            {sheetID, design.toUtf8()});
        rec.Execute(
            QStringLiteral("create table %1 (%2, constraint PrimaryKey primary key (RecID))")
                .arg(SheetTable(s), columns.join(u',')));
        // Each sheet table gets one row for case 1, so loading finds data on every sheet.
        rec.Execute(QStringLiteral("insert into %1 (RecID, F1, F2) values (1, '值', '值')")
                        .arg(SheetTable(s)));
    }
    txRec.Commit();
    txMain.Commit();
}

struct TWorld {
    std::unique_ptr<TDatabase> Main, Rec;
};

// Built once: the configuration, a report file with empty "to" tables and case 1 of business 101,
// and then the generated business in both databases.
TWorld& World() {
    static TWorld w = [] {
        TWorld world;
        BuildConfigDatabase(QStringLiteral(FILORA_SOURCE_ROOT) + QStringLiteral("/config"),
                            Folder().filePath("Filora.MDB"));
        world.Main = TDatabase::Open(Folder().filePath("Filora.MDB"));
        world.Rec = TDatabase::Create(Folder().filePath("case.mdb"));
        for (const QString& t : TCatalog(*world.Main).Tables())
            if (t.startsWith("to"))
                CopyTable(*world.Main, *world.Rec, t, true, "1<>1");
        world.Rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");
        Generate(*world.Main, *world.Rec);
        return world;
    }();
    return w;
}

// Widgets handed to sheets as their containers. They stay alive until cleared, and the benchmarks
// that clear them do so after the controller is destroyed.
std::vector<std::unique_ptr<QWidget>> gContainers;

std::unique_ptr<TInSheetCtrl> NewController(int biz) {
    auto c = std::make_unique<TInSheetCtrl>(*World().Main, *World().Rec);
    c->BizID = biz;
    c->RecItem = {1, biz, biz, 4095};
    // Each sheet that asks for a container gets a new widget owned by gContainers.
    TSheetBinder::Attach(*c).OnContainerFor = [](TInSheet*) {
        gContainers.push_back(std::make_unique<QWidget>());
        return gContainers.back().get();
    };
    return c;
}

// Only making the controller and Load are timed; destroying the controller runs paused.
void BM_Load(benchmark::State& state) {
    const int biz = static_cast<int>(state.range(0));
    World();
    for (auto _ : state) {
        auto c = NewController(biz);
        benchmark::DoNotOptimize(c->Load());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load)->Arg(101)->Arg(kGenBiz)->Unit(benchmark::kMillisecond);

// Loading runs paused, so only the first SetCurrentSheet(0) is timed.
void BM_FirstActivation(benchmark::State& state) {
    const int biz = static_cast<int>(state.range(0));
    World();
    for (auto _ : state) {
        state.PauseTiming();
        auto c = NewController(biz);
        c->Load();
        state.ResumeTiming();
        c->SetCurrentSheet(0);
        state.PauseTiming();
        c.reset();
        gContainers.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstActivation)->Arg(101)->Arg(kGenBiz)->Unit(benchmark::kMillisecond);

// The edits are made while paused. The value written includes the round number, so each iteration
// writes something different from what the previous one saved.
void BM_SaveAllAfter100Edits(benchmark::State& state) {
    World();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = NewController(kGenBiz);
        c->Load();
        c->SetCurrentSheet(0);
        TInSheet* sheet = c->Sheet(0);
        TSheetData* detail = nullptr;
        // The last multi-record data of the first sheet is taken, which is the 20-column detail
        // table made in Generate.
        for (TSheetData* d : sheet->Datas())
            if (d->IsMultiRecord())
                detail = d;
        // With the filter off, First and Next walk the first 100 rows of the table.
        detail->DataSet.SetFiltered(false);
        detail->DataSet.First();
        for (int i = 0; i < 100; ++i) {
            detail->DataSet.FieldByName("M4")->SetValue(QStringLiteral("改%1").arg(round));
            detail->DataSet.Next();
        }
        // The sheet is marked modified explicitly, so that SaveAll has this sheet to write.
        sheet->SetModified(true);
        ++round;
        state.ResumeTiming();
        benchmark::DoNotOptimize(c->SaveAll(false));
        state.PauseTiming();
        c.reset();
        gContainers.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveAllAfter100Edits)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
