// FileMD5 against md5sum on the same file (FILORA_BENCH_MD5_MB megabytes, 1024 by default).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/system/files.h"

namespace {

// The file is created once, in a temporary folder that lives until the process ends, so both
// benchmarks hash the same bytes and the time to write it is never measured.
const QString& BigFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("big.bin");
        const qint64 mb = qEnvironmentVariableIsSet("FILORA_BENCH_MD5_MB")
                              ? qEnvironmentVariableIntValue("FILORA_BENCH_MD5_MB")
                              : 1024;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (qint64 i = 0; i < mb; ++i) {
            for (char& c : block) {
                // A linear congruential generator seeded with 12345 supplies the top byte of each
                // step, so the content varies and is the same on every run.
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            f.write(block);
        }
        return p;
    }();
    return path;
}

void BM_FileMD5(benchmark::State& state) {
    const QString p = BigFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileMD5(p));
    // Both benchmarks use the file's size on disk, so their throughputs can be compared directly.
    state.SetBytesProcessed(state.iterations() * QFile(p).size());
}
BENCHMARK(BM_FileMD5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Md5sumProcess(benchmark::State& state) {
    const QString p = BigFile();
    for (auto _ : state) {
        QProcess proc;
        // A new md5sum process is started each pass and waited on with no time limit, so its
        // start-up cost is part of the measurement.
        proc.start("md5sum", {p});
        proc.waitForFinished(-1);
        benchmark::DoNotOptimize(proc.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * QFile(p).size());
}
BENCHMARK(BM_Md5sumProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
