// From a design of 500 controls to a shown form: parse, build the widgets, show them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "controls/qx_db_buttons.h"
#include "platform/widgets/widget_builder.h"

namespace {

// For i = 9 the design holds a TDBEdit named C9 with Tag 1009 at Left 125 and Top 26: the controls
// cycle through the eight classes and are laid out eight to a row, 125 apart across and 26 apart
// down.
QByteArray Design(int controls) {
    QByteArray d =
        "object DesBox: TScrollBox\n  Left = 0\n  Top = 0\n  Width = 1000\n  Height = 800\n";
    const char* classes[] = {"TLabel", "TDBEdit", "TDBComboBox",  "TDBCheckBox",
                             "TPanel", "TDBMemo", "TqxDBTextBtn", "TBevel"};
    for (int i = 0; i < controls; ++i) {
        const char* cls = classes[i % 8];
        d += QStringLiteral(
                 "  object C%1: %2\n    Tag = %3\n    Left = %4\n    Top = %5\n    Width = 120\n   "
                 " Height = 21\n"
                 "    Caption = '字段%1'\n    DataField = 'F%1'\n    Font.Name = '宋体'\n    "
                 "Font.Height = -12\n"
                 "    TabOrder = %1\n  end\n")
                 .arg(i)
                 .arg(QLatin1String(cls))
                 .arg(1000 + i)
                 .arg((i % 8) * 125)
                 .arg((i / 8) * 26)
                 .toUtf8();
    }
    return d + "end\n";
}

void BM_DesignToShownForm(benchmark::State& state) {
    // Registration is done once, before the timed loop.
    RegisterQxControls();
    const QByteArray design = Design(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Parsing, building and showing are all timed; the host is made afresh each pass and goes
        // out of scope when the pass ends.
        QWidget host;
        const TFormReadResult r = ReadFormStream(design);
        TWidgetBuilder builder;
        // Only the first root of the parsed design is built, here the scroll box.
        QWidget* w = builder.Build(r.Roots[0], &host);
        host.resize(1000, 800);
        host.show();
        // Processing events inside the pass lets showing and laying out actually happen within the
        // measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_DesignToShownForm)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
