// The main of benchmark programs that make widgets: one application, no screen, prompts
// answered from a script.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/ui/prompts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScopedPrompts prompts;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
