// Required documents: adding 500 scans of 2 MB and saving them, against cp of the same files;
// opening the documents window of a case of 2,000 pages until its first page is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "data/app_state.h"
#include "data/config_builder.h"
#include "data/data_main.h"
#include "data/table_copy.h"
#include "impdoc/imp_docs.h"
#include "impdoc/views/page_viewer.h"
#include "impdoc/windows/imp_doc_form.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"

namespace {

// Returns one temporary folder shared by every benchmark in this file. As a function-local static,
// it is made on the first call and kept for the whole run, and the configuration, the reports and
// the scans all live under it.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Builds the configuration database from the config folder of the source tree only on the first
// call. Later calls return the same path without rebuilding it.
QString Config() {
    static const QString path = [] {
        const QString p = Folder().filePath("Filora.MDB");
        BuildConfigDatabase(QStringLiteral(FILORA_SOURCE_ROOT) + QStringLiteral("/config"), p);
        return p;
    }();
    return path;
}

// An empty report file of case 1 of business 101 in its own folder.
QString NewReport(const QString& name) {
    // Earlier contents under the same name are removed first: the report file and the folder
    // beside it that has the report's base name. This way each call starts from an empty case,
    // even when called again with the same name.
    QDir(Folder().path()).mkpath(name);
    const QString path = Folder().filePath(name + "/" + name + ".mdb");
    QFile::remove(path);
    QDir(Folder().filePath(name + "/" + name)).removeRecursively();
    auto main = TDatabase::Open(Config());
    auto rec = TDatabase::Create(path);
    // Every table whose name starts with "to" is copied with the condition 1<>1, which is never
    // true, so no rows of the configuration are selected. The only row added afterwards is case 1
    // of business 101.
    for (const QString& t : TCatalog(*main).Tables())
        if (t.startsWith("to"))
            CopyTable(*main, *rec, t, true, "1<>1");
    rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");
    return path;
}

// 500 files of 2 MB, as scans are.
QStringList Scans() {
    // The 500 files are written once, on the first call, and reused by every benchmark and
    // iteration. Each file is filled from a generator seeded with its index, so file i has the
    // same bytes on every run while the files differ from one another.
    static const QStringList files = [] {
        QStringList out;
        QDir(Folder().path()).mkpath("scans");
        QByteArray data(2 * 1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < 500; ++i) {
            // 2 MB / 4 = 524,288 words of 4 bytes, which cover all 2,097,152 bytes of the buffer.
            QRandomGenerator(i).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
            const QString p = Folder().filePath(QStringLiteral("scans/扫描%1.jpg").arg(i));
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(data);
            out << p;
        }
        return out;
    }();
    return files;
}

// Only creating the document, adding the 500 pages and saving are timed. The new report, the two
// opened databases, Prepare and Load run paused, and so does RemoveWorkingCopies, so a later
// iteration does not meet working copies left by this one.
void BM_Add500ScansAndSave(benchmark::State& state) {
    const QStringList scans = Scans();
    for (auto _ : state) {
        state.PauseTiming();
        const QString report = NewReport("add");
        auto main = TDatabase::Open(Config());
        auto rec = TDatabase::Open(report);
        TImpDocCase docs(*rec, *main, {1, 101, 0, report});
        docs.Prepare();
        docs.Load(TImpDocScope::All());
        state.ResumeTiming();
        TImpDoc* doc = docs.NewDocument(QStringLiteral("地籍调查表及宗地图"), 10105);
        for (const QString& s : scans)
            docs.AddPage(doc, s);
        if (!docs.Save())
            state.SkipWithError("save failed");
        state.PauseTiming();
        docs.RemoveWorkingCopies();
        state.ResumeTiming();
    }
    // The 500LL keeps the product in 64 bits. One iteration is 500 × 2,097,152 = 1,048,576,000
    // bytes, and three iterations are 3,145,728,000, which is beyond a 32-bit int.
    state.SetBytesProcessed(state.iterations() * 500LL * 2 * 1024 * 1024);
}
BENCHMARK(BM_Add500ScansAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same files copied by cp into a fresh folder, for the disk's own speed.
void BM_CpOf500Scans(benchmark::State& state) {
    const QStringList scans = Scans();
    for (auto _ : state) {
        state.PauseTiming();
        // The destination is emptied and made again while paused, so each timed cp writes new
        // files instead of overwriting the copies of the previous iteration.
        QDir(Folder().filePath("cp")).removeRecursively();
        QDir(Folder().path()).mkpath("cp");
        state.ResumeTiming();
        // QProcess::execute blocks until cp exits, so the timed span covers the whole copy.
        QProcess::execute(QStringLiteral("cp"), QStringList(scans) << Folder().filePath("cp"));
    }
    state.SetBytesProcessed(state.iterations() * 500LL * 2 * 1024 * 1024);
}
BENCHMARK(BM_CpOf500Scans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A case of 40 documents with 50 pages each, the pages 3000 x 4000 JPEG scans.
QString BigCase() {
    // The case is built once: one evenly filled 3000 × 4000 JPEG at quality 85 is added 50 times
    // to each of 40 documents, which gives 40 × 50 = 2,000 pages.
    static const QString report = [] {
        const QString path = NewReport("big");
        QImage scan(3000, 4000, QImage::Format_RGB32);
        scan.fill(QColor(230, 230, 220));
        const QString source = Folder().filePath("scan.jpg");
        scan.save(source, "JPG", 85);
        auto main = TDatabase::Open(Config());
        auto rec = TDatabase::Open(path);
        TImpDocCase docs(*rec, *main, {1, 101, 0, path});
        docs.Prepare();
        docs.Load(TImpDocScope::All());
        for (int d = 0; d < 40; ++d) {
            TImpDoc* doc = docs.NewDocument(QStringLiteral("要件%1").arg(d + 1));
            for (int p = 0; p < 50; ++p)
                docs.AddPage(doc, source);
        }
        docs.Save();
        docs.RemoveWorkingCopies();
        return path;
    }();
    return report;
}

// The databases and the current report file are connected once, outside the loop. Each iteration
// then times building the window, Setup, showing it, selecting the first row and one event pass,
// up to the check that the viewer holds an image.
void BM_OpenWindowOf2000PagesToFirstPage(benchmark::State& state) {
    const QString report = BigCase();
    TDataMain data;
    data.ConnectMain(Config());
    data.ConnectRec(report);
    SetCurReportFile(report);
    TScopedPrompts prompts;
    for (auto _ : state) {
        auto* form = new TImpDocForm();
        // Delete-on-close is turned off so that close() does not also schedule a deletion. The
        // explicit delete below is then the only one.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->RecData().AddItem(1)->BizID = 101;
        form->RecData().Items(0)->Rights = kAllRights;
        form->Setup(208);
        form->resize(1200, 800);
        form->show();
        form->MakeCurrent(form->Rows().first());
        form->repaint();
        QApplication::processEvents();
        if (form->Viewer()->Kind() != TPageViewer::TPageKind::Image)
            state.SkipWithError("no page shown");
        state.PauseTiming();
        prompts->DefaultAnswer = QStringLiteral("no");
        form->close();
        delete form;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowOf2000PagesToFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
