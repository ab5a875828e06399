// Packing and unpacking a case of about 300 MB (JPEG scans, PDF pages, text) against Info-ZIP
// zip -r (default level) and unzip on the same files in the same run. The case is generated
// in a temporary folder that is removed at the end.
//
// Counters: MB/s of the case's bytes (bytes_per_second) and ratio = package size / case size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

#include "packaging/packager.h"
#include "platform/archive/zip_archive.h"

namespace {

// The generated case: 60 × 3 MiB = 180 MiB of scans, 30 × 3 MiB = 90 MiB of PDFs and 60 × 0.5 MiB
// = 30 MiB of text, plus the 4 MiB report file, about 304 MiB in all.
constexpr int kScans = 60;  // JPEG scans of 3 MB
constexpr int kPdfs = 30;   // PDF files of 3 MB
constexpr int kTexts = 60;  // text files of 0.5 MB
// 3 << 20 = 3,145,728 bytes.
constexpr int kScanSize = 3 << 20;
constexpr int kPdfSize = 3 << 20;
// 512 << 10 = 524,288 bytes.
constexpr int kTextSize = 512 << 10;
const QString kBase = QStringLiteral("宗地案卷");

// Holds the generated case and the package paths. Dir owns the temporary folder, which goes away
// when the case is deleted at the end of main. Bytes counts the whole case including the report
// file, while BinaryBytes and TextBytes count only the folder's scans and PDFs, and its text
// files, for BM_PackPart.
struct TCase {
    std::unique_ptr<QTemporaryDir> Dir;
    QString Report;
    qint64 Bytes = 0;
    qint64 BinaryBytes = 0;
    qint64 TextBytes = 0;
    QString OurPackage;
    QString ZipPackage;

    QString Path(const QString& name) const { return Dir->filePath(name); }
};

// Made lazily by Case() and deleted in main after all benchmarks have run.
TCase* gCase = nullptr;

// Creates the parent folders first. Failing to open the file or writing fewer bytes than given
// stops the program through qFatal.
void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Fills size / 4 words. Every size passed here is a multiple of 4, so no byte is left
// uninitialized.
QByteArray RandomBytes(int size, QRandomGenerator& gen) {
    QByteArray b(size, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

// Text as a case holds it: descriptions, coordinates and names, varied but repetitive.
QByteArray CaseText(int size, QRandomGenerator& gen) {
    static const char* kWords[] = {"宗地",   "界址点", "坐标", "土地用途", "使用权人", "面积",
                                   "平方米", "登记",   "抵押", "出让",     "住宅",     "商业",
                                   "J",      "X=",     "Y=",   "备注：",   "无",       "是"};
    QByteArray text;
    text.reserve(size + 64);
    while (text.size() < size) {
        const int kind = static_cast<int>(gen.bounded(4));
        if (kind == 0)
            text += QByteArray::number(gen.bounded(3000000, 4000000)) + '.' +
                    QByteArray::number(gen.bounded(100)) + ' ';
        else
            text += kWords[gen.bounded(static_cast<int>(std::size(kWords)))];
        if (gen.bounded(12) == 0)
            text += '\n';
    }
    text.truncate(size);
    return text;
}

// Adds up the sizes of all files under the folder, subfolders included.
qint64 FolderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// A fixed seed makes the generated bytes the same on every run, so results of separate runs
// compare the same data.
TCase* Case() {
    if (gCase)
        return gCase;
    gCase = new TCase;
    gCase->Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/filora-bench-XXXXXX");
    QRandomGenerator gen(20240601);
    const QString folder = gCase->Path("case/" + kBase);
    gCase->Report = gCase->Path("case/" + kBase + ".mdb");
    // The report file: database pages, partly empty, partly text.
    QByteArray report = CaseText(2 << 20, gen);
    // The report file is 2 MiB of case text followed by 2 MiB of zero bytes, 4 MiB in all.
    report += QByteArray(2 << 20, '\0');
    WriteFile(gCase->Report, report);
    for (int i = 0; i < kScans; ++i) {
        QByteArray scan = "\xff\xd8\xff\xe0" + RandomBytes(kScanSize, gen);
        // Four scans share each number: i = 0..3 gives 1, i = 4..7 gives 2, and so on up to i =
        // 59, which gives 15.
        WriteFile(folder + QString("/R1_%1_1_身份证明%2.jpg").arg(i / 4 + 1).arg(i), scan);
        gCase->BinaryBytes += scan.size();
    }
    for (int i = 0; i < kPdfs; ++i) {
        QByteArray pdf = "%PDF-1.4\n" + RandomBytes(kPdfSize, gen) + "\n%%EOF\n";
        WriteFile(folder + QString("/扫描件/宗地图%1.pdf").arg(i), pdf);
        gCase->BinaryBytes += pdf.size();
    }
    for (int i = 0; i < kTexts; ++i) {
        const QByteArray text = CaseText(kTextSize, gen);
        WriteFile(folder + QString("/说明/界址说明%1.txt").arg(i), text);
        gCase->TextBytes += text.size();
    }
    // The report file lies beside the folder rather than in it, so its size is added to the
    // folder's total read from disk.
    gCase->Bytes = report.size() + FolderBytes(folder);
    QDir().mkpath(gCase->Path("ours"));
    QDir().mkpath(gCase->Path("infozip"));
    gCase->OurPackage = gCase->Path("ours/" + kBase + ".zip");
    gCase->ZipPackage = gCase->Path("infozip/" + kBase + ".zip");
    return gCase;
}

// Waits with no time limit. It returns the exit code, or -1 when the program did not exit
// normally, so a crash counts as a failure at the call sites.
int Run(const QString& program, const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The ratio is reported only when a package is named. For example, a 150 MB package of a 300 MB
// case gives 0.5.
void Report(benchmark::State& state, qint64 bytes, const QString& package) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    if (!package.isEmpty())
        state.counters["ratio"] = static_cast<double>(QFileInfo(package).size()) / bytes;
}

// A fresh folder holding only a hard link of the package, to unpack into.
QString FreshCopy(const QString& package, const QString& name) {
    const QString dir = Case()->Path(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString copy = dir + "/" + QFileInfo(package).fileName();
    if (::link(QFile::encodeName(package).constData(), QFile::encodeName(copy).constData()) != 0)
        QFile::copy(package, copy);
    return copy;
}

// Each iteration overwrites OurPackage. BM_UnpackFilora, BM_UnzipInfoZip with argument 1 and
// BM_ReadBack read that file, so they rely on this benchmark having run first in registration
// order.
void BM_PackFilora(benchmark::State& state) {
    TCase* c = Case();
    TPackager packager;
    for (auto _ : state) {
        const TPackResult r = packager.PackReport(c->Report, c->OurPackage, false);
        if (!r.Ok)
            state.SkipWithError(r.Error.toUtf8().constData());
    }
    Report(state, c->Bytes, c->OurPackage);
}

void BM_PackInfoZip(benchmark::State& state) {
    TCase* c = Case();
    for (auto _ : state) {
        state.PauseTiming();
        // The old archive is removed while paused, because zip -r adds to an existing archive
        // rather than starting a new one.
        QFile::remove(c->ZipPackage);
        state.ResumeTiming();
        // zip runs inside the case folder so that the names stored in the archive are relative:
        // the report file and the folder of the same base name.
        if (Run("zip", {"-q", "-r", c->ZipPackage, kBase + ".mdb", kBase}, c->Path("case")) != 0)
            state.SkipWithError("zip failed");
    }
    Report(state, c->Bytes, c->ZipPackage);
}

void BM_UnpackFilora(benchmark::State& state) {
    TCase* c = Case();
    TPackager packager;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = FreshCopy(c->OurPackage, "unpack-ours");
        state.ResumeTiming();
        const TUnpackResult r = packager.UnpackPackage(copy, {});
        if (r.Kind != TUnpackResult::Done)
            state.SkipWithError(r.Error.toUtf8().constData());
    }
    Report(state, c->Bytes, QString());
}

// unzip on the package zip made, and on ours: the same reader on both packages.
void BM_UnzipInfoZip(benchmark::State& state) {
    TCase* c = Case();
    // Argument 0 unpacks the archive made by zip, and argument 1 unpacks this program's package.
    const QString source = state.range(0) == 0 ? c->ZipPackage : c->OurPackage;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = FreshCopy(source, "unzip");
        state.ResumeTiming();
        if (Run("unzip", {"-q", "-o", copy}, QFileInfo(copy).absolutePath()) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetLabel(state.range(0) == 0 ? "package of zip" : "package of filora");
    Report(state, c->Bytes, QString());
}

// Where the packing time goes: the scans and PDFs (stored after a sample) and the text
// (deflated) written alone; and the read-back of AutoDel.
void BM_PackPart(benchmark::State& state) {
    TCase* c = Case();
    // Argument 1 packs only the text subfolder. Argument 0 packs the whole case folder and passes
    // the text subfolder as the third argument of AddFolder, so that subfolder is left out.
    const bool text = state.range(0) == 1;
    const QString folder = c->Path("case/" + kBase + (text ? "/说明" : ""));
    const QString package = c->Path(text ? "part-text.zip" : "part-binary.zip");
    for (auto _ : state) {
        TZipWriter w(package);
        w.AddFolder(folder, "x/", text ? QStringList() : QStringList{folder + "/说明"});
        if (!w.Write())
            state.SkipWithError(w.ErrorString().toUtf8().constData());
    }
    state.SetLabel(text ? "text only" : "scans and PDFs only");
    Report(state, text ? c->TextBytes : c->BinaryBytes, package);
}

// Times opening and verifying the package written by BM_PackFilora.
void BM_ReadBack(benchmark::State& state) {
    TCase* c = Case();
    for (auto _ : state) {
        TZipReader r(c->OurPackage);
        if (!r.Open() || !r.Verify())
            state.SkipWithError(r.ErrorString().toUtf8().constData());
    }
    Report(state, c->Bytes, QString());
}

}  // namespace

BENCHMARK(BM_PackFilora)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackInfoZip)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackFilora)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipInfoZip)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PackPart)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The case is generated before any benchmark runs, so its generation is not timed within the first
// benchmark, and its sizes can be printed. Deleting gCase at the end removes the temporary folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const TCase* c = Case();
    std::printf("case: %.1f MB (%.1f MB scans and PDFs, %.1f MB text)\n", c->Bytes / 1048576.0,
                c->BinaryBytes / 1048576.0, c->TextBytes / 1048576.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gCase;
    gCase = nullptr;
    return 0;
}
