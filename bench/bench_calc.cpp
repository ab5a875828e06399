/*
 * Times the formula evaluator and the display formatter. One pair of benchmarks runs a
 * 200-character arithmetic formula, either compiled to postfix and evaluated in every round or
 * compiled once and only evaluated in the loop. A table of kinds pairs a format string, a field
 * type and a value. BM_Format runs once for each entry, labelled with the entry's name, after
 * applying the engine's date settings.
 */
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QStringList>

#include "platform/db/client_data_set.h"
#include "platform/formats/display_format.h"
#include "platform/formats/format_settings.h"
#include "sheets/evaluator.h"

namespace {

// A formula of 200 characters as a numeric field builds it from its referenced values.
QString Formula200() {
    // Each piece is 32 characters long. Six pieces, five joining '+' and the trailing "*10" give
    // 192 + 5 + 3 = 200 characters.
    QStringList pieces;
    for (int i = 0; i < 6; ++i)
        pieces << QStringLiteral("(123.45*67.8/100+(9.5-2.25)*2^3)");
    return pieces.join(u'+') + QStringLiteral("*10");
}

void BM_CompileAndEvaluate200(benchmark::State& state) {
    const QString formula = Formula200();
    // The length check skips the run if Formula200 stops giving exactly 200 characters, so every
    // timing measures the same size of input.
    if (formula.size() != 200) {
        state.SkipWithError("formula is not 200 characters long");
        return;
    }
    TEvaluator e;
    QString postfix;
    int pos = 0;
    double v = 0;
    for (auto _ : state) {
        // Because of &&, Evaluate runs only when Compile succeeds. A failed compile leaves v as it
        // was.
        const bool ok = e.Compile(formula, postfix, pos) && e.Evaluate(postfix, v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileAndEvaluate200);

void BM_EvaluateOnly200(benchmark::State& state) {
    TEvaluator e;
    QString postfix;
    int pos = 0;
    // The postfix is built once, outside the timed loop, so only Evaluate is measured. Compile's
    // result is not checked here.
    e.Compile(Formula200(), postfix, pos);
    double v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(e.Evaluate(postfix, v));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateOnly200);

struct TKind {
    const char* Name;
    const char* Format;
    int Type;
    QVariant Value;
};

// The two datetime entries share kWhen, so their formats differ only in the pattern.
const QDateTime kWhen(QDate(2008, 3, 4), QTime(13, 5, 9));

// Entries are picked by state.range(0). Because of the DenseRange below, a new entry adds a
// benchmark instance without further registration.
const TKind kKinds[] = {
    {"text/plain", "", ftString, QStringLiteral("宗地 12-3")},
    {"text/%s", "第%s号", ftString, QStringLiteral("12")},
    {"text/mask", "!9999-99-99;0;_", ftString, QStringLiteral("20080304")},
    {"number/money capitals", "人民币大写", ftCurrency, 123456789.12},
    {"number/number capitals", "数值大写", ftFloat, 100100.25},
    {"number/$ currency", "$#,##0.00", ftFloat, 1234567.891},
    {"number/pattern", "#,##0.00;(#,##0.00);零", ftFloat, -1234567.891},
    {"number/general", "", ftFloat, 1234.5678},
    {"number/currency default", "", ftCurrency, 1234.5},
    {"boolean/texts", "是;否", ftBoolean, true},
    {"date/pdddd", "pdddd", ftDate, QDate(2008, 12, 31)},
    {"date/short", "", ftDate, QDate(2008, 12, 31)},
    {"date/pattern", "yyyy'年'M'月'd'日'", ftDate, QDate(2008, 12, 31)},
    {"time/long", "", ftTime, QTime(13, 5, 9)},
    {"datetime/default", "", ftDateTime, kWhen},
    {"datetime/pattern", "yyyy-mm-dd hh:mm", ftDateTime, kWhen},
};

void BM_Format(benchmark::State& state) {
    // The date settings are applied before the timed loop, so their cost stays out of each
    // measurement.
    ApplyEngineDateSettings();
    const TKind& k = kKinds[state.range(0)];
    state.SetLabel(k.Name);
    const QString format = QString::fromUtf8(k.Format);
    for (auto _ : state)
        benchmark::DoNotOptimize(TqxDisplayFormat::Format(format, k.Type, k.Value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Format)->DenseRange(0, int(std::size(kKinds)) - 1);

}  // namespace

BENCHMARK_MAIN();
