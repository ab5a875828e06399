// Reading form streams alone (no widgets): a generated design of 500 controls and the largest
// real design files. The real files are looked for beside the repository, or in
// FILORA_BENCH_DFM_DIR.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "platform/designs/component_tree.h"

namespace {

// The generated design holds exactly this many objects inside the form: the scroll box, the
// panels, their children and the grids.
constexpr int kControls = 500;

// A sheet design as the designer writes it: a scroll box of panels, each holding labels and
// edits with Chinese captions, fonts, anchors, memo lines, grid columns and a small glyph.
const QByteArray& GeneratedDesign() {
    // Built once on first use, outside the timing, and shared by every run.
    static const QByteArray text = [] {
        QByteArray t =
            "object InSheetEditForm: TInSheetEditForm\r\n"
            "  Left = 0\r\n  Top = 0\r\n  Caption = #23447#22320#30003#35831#34920\r\n"
            "  Color = clBtnFace\r\n  Font.Charset = GB2312_CHARSET\r\n"
            "  Font.Name = #23435#20307\r\n  Font.Style = []\r\n"
            "  object ScrollBox1: TScrollBox\r\n    Align = alClient\r\n";
        // The scroll box already counts as one; the panel loop only starts while the total is
        // below the limit, and each child or grid is added only while it stays below, so the total
        // ends at exactly kControls.
        int made = 1;
        for (int panel = 0; made < kControls; ++panel) {
            t += "    object Panel" + QByteArray::number(panel) + ": TPanel\r\n";
            // Panels stack 120 apart and are 116 high, so they never overlap.
            t += "      Left = 8\r\n      Top = " + QByteArray::number(panel * 120) +
                 "\r\n      Width = 640\r\n      Height = 116\r\n      BevelOuter = bvNone\r\n";
            ++made;
            // A full panel holds nine children cycling label, edit and memo, three of each; the
            // last panel may be cut short.
            for (int i = 0; i < 9 && made < kControls; ++i, ++made) {
                const QByteArray n = QByteArray::number(made);
                switch (i % 3) {
                    case 0:
                        t += "      object Label" + n +
                             ": TLabel\r\n        Left = " + QByteArray::number(8 + i * 60) +
                             "\r\n        Top = 8\r\n        Caption = #22303#22320#29992#36884'(" +
                             n + ")'\r\n        Font.Height = -12\r\n      end\r\n";
                        break;
                    // Edits carry an anchor set, a quoted hint and a tab order equal to their
                    // place in the panel, so the reader meets set and string properties.
                    case 1:
                        t += "      object DBEdit" + n +
                             ": TDBEdit\r\n        Left = " + QByteArray::number(8 + i * 60) +
                             "\r\n        Top = 30\r\n        Width = 121\r\n        Tag = " + n +
                             "\r\n        Anchors = [akLeft, akTop, akRight]\r\n"
                             "        Hint = 'InSheetEditForm'\r\n        TabOrder = " +
                             QByteArray::number(i) + "\r\n      end\r\n";
                        break;
                    // Memos carry a bracketed list of strings and a hexadecimal block in braces,
                    // so the reader meets list and binary property syntax.
                    default:
                        t += "      object Memo" + n +
                             ": TDBMemo\r\n        Left = 8\r\n        Top = 60\r\n"
                             "        Lines.Strings = (\r\n          'line one'\r\n"
                             "          #31532#20108#34892)\r\n"
                             "        Glyph.Data = {\r\n          0A0000000A0000000A0000000A00\r\n"
                             "          00000A0000000A0000000A000000}\r\n      end\r\n";
                        break;
                }
            }
            // Panel 0 and every tenth panel after it get a grid whose Columns is a collection of
            // two items, as long as the limit allows.
            if (panel % 10 == 0 && made < kControls) {
                ++made;
                t +=
                    "      object Grid" + QByteArray::number(panel) +
                    ": TDBGrid\r\n        Columns = <\r\n"
                    "          item\r\n            FieldName = 'ZDMJ'\r\n            Width = 80\r\n"
                    "          end\r\n          item\r\n            FieldName = 'TDYT'\r\n"
                    "            Title.Caption = #29992#36884\r\n          end>\r\n      end\r\n";
            }
            t += "    end\r\n";
        }
        t += "  end\r\nend\r\n";
        return t;
    }();
    return text;
}

// When the file can't be opened, this returns an empty array, which Read turns into a skipped
// benchmark.
QByteArray RealFile(const char* name) {
    QString dir = qEnvironmentVariable("FILORA_BENCH_DFM_DIR");
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../shared/data/dfm";
    QFile f(dir + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The loop shared by all three benchmarks: empty input is skipped before any timing.
void Read(benchmark::State& state, const QByteArray& data) {
    if (data.isEmpty()) {
        state.SkipWithError("design file not found");
        return;
    }
    for (auto _ : state) {
        TFormReadResult r = ReadFormStream(data);
        benchmark::DoNotOptimize(r);
        // On a parse error the benchmark is marked skipped with the reader's message and the loop
        // stops, so a broken file never reports a time.
        if (!r.Ok()) {
            state.SkipWithError(r.Error.toUtf8().constData());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    // The input size is recorded as a counter of its own, so runs over files of different sizes
    // can be told apart.
    state.counters["bytes"] = double(data.size());
}

void BM_GeneratedText500Controls(benchmark::State& state) {
    Read(state, GeneratedDesign());
}
BENCHMARK(BM_GeneratedText500Controls)->Unit(benchmark::kMicrosecond);

void BM_LargestRealText(benchmark::State& state) {
    // Static, so the file is read once, outside the timing, and kept for repeated runs.
    static const QByteArray data = RealFile("text/project-jedi_jvcl_JvgReportEditor.dfm");
    Read(state, data);
}
BENCHMARK(BM_LargestRealText)->Unit(benchmark::kMicrosecond);

void BM_LargestRealBinary(benchmark::State& state) {
    static const QByteArray data = RealFile("binary/project-jedi_jvcl_geReport.dfm");
    Read(state, data);
}
BENCHMARK(BM_LargestRealBinary)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
