/*
 * Packs a report file and its attachment folder into a zip package, unpacks such packages, and
 * drives the main window's pack, unpack and upload commands. The commands settle or close the case
 * windows, ask the user their questions, then call PackReport or UnpackPackage. Those two finish
 * every check before the disk is touched, and hand the zip work to RunWork: it runs on a worker
 * thread while the calling thread pumps events and polls an atomic percentage into the progress
 * hook. Busy_ keeps a command from starting while another one's event loop is running.
 * CancelRequested_ is cleared when each pack or unpack starts and is read by the worker's progress
 * callbacks; unset hooks fall back to process-wide state or do nothing.
 */
#include "packaging/packager.h"

#include <cerrno>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "controls/mdi_host.h"
#include "data/app_path.h"
#include "data/app_state.h"
#include "data/data_main.h"
#include "data/trash.h"
#include "impdoc/imp_docs.h"
#include "packaging/upload.h"
#include "platform/archive/zip_archive.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/prompts.h"

namespace {

const QString kPackSection = QStringLiteral("Package");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString MissingFileText(const QString& path) {
    return QStringLiteral("文件") + Native(path) + QStringLiteral("不存在！");
}

// Clamps to 0..100, and a total of zero or less counts as finished. For example, 50 of 200 gives
// 25, and 300 of 200 gives 100 instead of 150.
int Percent(qint64 done, qint64 total) {
    if (total <= 0)
        return 100;
    return static_cast<int>(qBound(qint64(0), done * 100 / total, qint64(100)));
}

// A name of its own in the package's folder for the package being written.
QString TempPackageName(const QString& package) {
    // Draws names from WorkFileName until one names nothing on disk, so the temporary never
    // overwrites an existing file.
    QString name;
    do {
        name = WorkFileName(package);
    } while (QFileInfo::exists(name));
    return name;
}

// The packages of this system inside a folder and its subfolders.
QStringList PackagesIn(const QString& folder) {
    QStringList found;
    // Hidden files are included so that a hidden package is also kept out of the next package.
    QDirIterator it(folder, {QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A link is not followed: a link to a package elsewhere stays an ordinary entry and is not
        // opened here.
        if (it.fileInfo().isSymLink())
            continue;
        TZipReader reader(file);
        // Only archives carrying the marker comment are returned; ordinary zip attachments of the
        // case are still packed.
        if (reader.Open() && reader.Comment() == kPackageMarker)
            found << file;
    }
    return found;
}

// Why a package may not be written there: inside the attachment folder it would be packed
// into the next package of the case.
QString PackagePlaceProblem(const QString& reportFile, const QString& package) {
    // Through links as the files are found; a folder not made yet by its path.
    auto real = [](const QString& path) {
        // The canonical path is empty for a path that does not exist yet, and then the absolute
        // path stands in so the comparison still works.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
    };
    const QFileInfo folder(TPackager::AttachmentFolder(reportFile));
    const QString inside = real(folder.absoluteFilePath());
    const QString place = real(QFileInfo(package).absolutePath());
    // The separator is part of the prefix test so a sibling such as /d/case2 does not count as
    // inside /d/case.
    if (place == inside || place.startsWith(inside + u'/'))
        return QStringLiteral("电子报件包不能放在要件文件夹%1中，请选择其他位置！")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return QString();
}

// Whether a file chosen in the dialog could be replaced by the new package.
bool CanReplace(const QString& path) {
    const QFileInfo fi(path);
    // A directory can never be replaced, and replacing a file needs write access to the folder
    // that holds it, not to the file itself.
    return !fi.isDir() && QFileInfo(fi.absolutePath()).isWritable();
}

// Sets the flag for its lifetime and clears it on every return path of the command, early returns
// included.
class TBusyGuard {
  public:
    explicit TBusyGuard(bool& flag) : Flag_(flag) { Flag_ = true; }
    ~TBusyGuard() { Flag_ = false; }

  private:
    bool& Flag_;
};

}  // namespace

// Each option is on only for a value above zero; a missing key reads as 0, so it is off.
TPackageOptions TPackageOptions::Read(const QString& appPath) {
    const TIniFile ini(QDir(appPath).filePath(QStringLiteral("Filora.Ini")));
    TPackageOptions o;
    o.AutoName = ini.ReadInteger(kPackSection, QStringLiteral("AutoName"), 0) > 0;
    o.AutoDel = ini.ReadInteger(kPackSection, QStringLiteral("AutoDel"), 0) > 0;
    o.AutoOpen = ini.ReadInteger(kPackSection, QStringLiteral("AutoOpen"), 0) > 0;
    return o;
}

TPackager::TPackager(TPackagingHooks hooks) : Hooks_(std::move(hooks)) {}

// Created on first use with empty hooks; the main window installs its hooks afterwards through
// SetHooks.
TPackager& Packager() {
    static TPackager packager;
    return packager;
}

// QFileInfo::suffix is the last extension only. For example, "a.ZIP" is kept as it is, "a.rar"
// becomes "a.zip", "a.b.txt" becomes "a.b.zip" and "a" becomes "a.zip".
QString TPackager::PackageFileName(const QString& chosen) {
    const QFileInfo fi(chosen);
    if (fi.suffix().toUpper() == u"ZIP")
        return chosen;
    const QString suffix = fi.suffix();
    QString base = chosen;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".zip");
}

// completeBaseName drops only the last extension: "/d/x.y.mdb" gives "/d/x.y".
QString TPackager::AttachmentFolder(const QString& reportFile) {
    const QFileInfo fi(reportFile);
    return fi.absolutePath() + u'/' + fi.completeBaseName();
}

QString TPackager::CurrentReportFile() const {
    if (Hooks_.CurrentReportFile)
        return Hooks_.CurrentReportFile();
    // With a host that has no child windows, the process-wide current report is cleared first, so
    // a file whose window was closed is not returned.
    if (TMDIHost* host = MDIHost(); host && host->MDIChildren().isEmpty())
        SetCurReportFile(QString());
    return ::CurReportFile();
}

bool TPackager::CloseAllWindows() const {
    return Hooks_.CloseAllWindows ? Hooks_.CloseAllWindows() : ::CloseAllWindows();
}

void TPackager::DisconnectRecConn() const {
    if (Hooks_.DisconnectRecConn)
        Hooks_.DisconnectRecConn();
    else if (TDataMain* data = TDataMain::Instance())
        data->DisconnectRec();
}

void TPackager::SetStatus(const QString& text) const {
    if (Hooks_.Status)
        Hooks_.Status(text);
}

void TPackager::SetProgress(int percent) const {
    if (Hooks_.Progress)
        Hooks_.Progress(percent);
}

TPackageOptions TPackager::Options() const {
    return Hooks_.Options ? Hooks_.Options() : TPackageOptions::Read(SettingsPath());
}

// The lambdas capture this frame's locals by reference, which is sound only because the worker is
// joined before RunWork returns.
void TPackager::RunWork(const std::function<void()>& work,
                        const std::function<void()>& poll) const {
    QCoreApplication* app = QCoreApplication::instance();
    // Events are pumped only on the application's own thread; called from another thread, the loop
    // just waits and polls.
    const bool pump = app && QThread::currentThread() == app->thread();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        // The work reports its own failures; anything thrown must not end the program.
        try {
            work();
        } catch (...) {
        }
        // done is set under the mutex, so the wait_for predicate cannot miss it between its check
        // and its sleep.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_all();
    });
    for (;;) {
        // Repaints and timers go on; clicks and keys wait until the work is over, so that no
        // command runs into the half-made package.
        if (pump)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        poll();
        std::unique_lock<std::mutex> lock(mutex);
        // Each round waits at most 30 ms, so the poll and repaints run about every 50 ms while the
        // work lasts.
        if (finished.wait_for(lock, std::chrono::milliseconds(30), [&] { return done; }))
            break;
    }
    worker.join();
    // This last poll shows the final state the worker left, for example 100, which no earlier
    // round may have seen.
    poll();
}

std::function<void()> TPackager::ProgressPoll(const std::atomic<int>& percent) const {
    // shown starts at -1 so the first poll always passes a value on, even 0. Later polls call the
    // hook only when the value has changed. percent is held by reference and must outlive the
    // poll.
    return [this, &percent, shown = -1]() mutable {
        const int p = percent.load();
        if (p != shown) {
            shown = p;
            SetProgress(p);
        }
    };
}

TPackResult TPackager::PackReport(const QString& reportFile, const QString& package,
                                  bool readBack) {
    TPackResult result;
    result.Package = package;
    // A Cancel left over from an earlier command must not stop this one.
    CancelRequested_ = false;
    const QFileInfo report(reportFile);
    if (!report.isFile()) {
        result.Error = MissingFileText(reportFile);
        return result;
    }
    if (const QString problem = ReportFileProblem(reportFile); !problem.isEmpty()) {
        result.Error = problem;
        return result;
    }
    // A documents save cut short is finished or undone first, so the package holds a whole
    // case.
    FinishInterruptedImpDocSave(reportFile);
    // Everything up to the temporary name is a check that writes nothing, except the save repair
    // above.
    const QString targetDir = QFileInfo(package).absolutePath();
    if (!QFileInfo(targetDir).isDir()) {
        result.Error = QStringLiteral("文件夹%1不存在！").arg(Native(targetDir));
        return result;
    }
    if (const QString refused = PackagePlaceProblem(reportFile, package); !refused.isEmpty()) {
        result.Error = refused;
        return result;
    }
    const QString temp = TempPackageName(package);
    const QString folder = AttachmentFolder(reportFile);
    TZipWriter writer(temp);
    // The report is added first, so Items().first() below is the report and its Size gives the
    // first pass's length.
    writer.AddFile(report.absoluteFilePath(), report.fileName());
    // A package left in the attachment folder (by an older version, or put there by hand)
    // would make each package hold the one before it.
    if (QFileInfo(folder).isDir() &&
        !writer.AddFolder(folder, report.completeBaseName() + u'/', PackagesIn(folder))) {
        result.Error = writer.ErrorString();
        return result;
    }
    writer.SetComment(kPackageMarker);
    // For example, a 10 MB report and a 90 MB folder: at done = 40 MB the bar shows pass 2 at
    // (40-10)/90 = 33%.
    const qint64 reportBytes = writer.Items().first().Size;
    const qint64 total = writer.TotalBytes();
    const qint64 folderBytes = total - reportBytes;

    // The writer passes first the report file, then the folder: the status bar follows the
    // two passes, each with its own percentage.
    std::atomic<int> percent{0};
    std::atomic<int> pass{1};
    SetStatus(QStringLiteral("正在压缩电子报件文件MDB...."));
    SetProgress(0);
    bool ok = false;
    int shownPass = 1;
    // The status and progress hooks are called only on the calling thread, from the poll. The
    // worker only writes the atomics, and shownPass is never touched by the worker.
    auto showPass2 = [&] {
        SetStatus(QStringLiteral("压缩电子报件文件MDB完成！"));
        SetProgress(0);
        SetStatus(QStringLiteral("正在压缩电子报件要件文件夹...."));
        shownPass = 2;
    };
    const std::function<void()> showPercent = ProgressPoll(percent);
    RunWork(
        [&] {
            ok = writer.Write([&](qint64 done, qint64) {
                // done > 0 keeps an empty report from switching to pass 2 at the first callback:
                // with reportBytes 0, done >= reportBytes would hold at done 0.
                if (done >= reportBytes && done > 0) {
                    pass = 2;
                    percent = Percent(done - reportBytes, folderBytes);
                } else {
                    percent = Percent(done, reportBytes);
                }
                return !CancelRequested_.load();
            });
        },
        [&] {
            if (pass.load() == 2 && shownPass == 1)
                showPass2();
            showPercent();
        });
    // When the folder part is empty or missing, pass 2 is never reached, and the second status is
    // shown here so the texts still follow each other.
    if (ok && shownPass == 1)
        showPass2();

    // Every failure after the writer started removes the temporary, so no half-written file stays
    // beside the package.
    auto fail = [&](const QString& error) {
        QFile::remove(temp);
        result.Error = error.isEmpty() ? QStringLiteral("内存不足或内部错误。") : error;
        SetStatus(QStringLiteral("数据打包未完成"));
        SetProgress(0);
        return result;
    };
    if (!ok) {
        // Cancelled lets the caller tell a user's cancel, which shows no error, from a failure.
        result.Cancelled = writer.Cancelled();
        return fail(writer.ErrorString());
    }

    // Read the new package back before it takes its name: the comment and every entry, and
    // with readBack (the originals are to be deleted) every byte against its CRC.
    TZipReader reader(temp);
    if (!reader.Open())
        return fail(reader.ErrorString());
    // Names and sizes are compared entry by entry in write order; a difference means a source
    // changed between listing and writing.
    bool same =
        reader.Comment() == kPackageMarker && reader.Entries().size() == writer.Items().size();
    for (qsizetype i = 0; same && i < writer.Items().size(); ++i)
        same = reader.Entries()[i].Name == writer.Items()[i].Name &&
               reader.Entries()[i].Size == writer.Items()[i].Size;
    if (!same)
        return fail(QStringLiteral("打包文件与原始文件不一致（原始文件可能在打包时被改动）。"));
    // The full CRC pass runs only when asked for, because it reads the whole package a second
    // time.
    if (readBack) {
        SetStatus(QStringLiteral("正在校验电子报件打包文件...."));
        percent = 0;
        bool verified = false;
        RunWork(
            [&] {
                verified = reader.Verify([&](qint64 done, qint64 all) {
                    percent = Percent(done, all);
                    return !CancelRequested_.load();
                });
            },
            ProgressPoll(percent));
        if (!verified) {
            result.Cancelled = reader.Cancelled();
            return fail(reader.ErrorString());
        }
    }
    // The temporary takes the package's name only after every check above has passed; errno of the
    // failed rename goes into the message.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(package).constData()) !=
        0)
        return fail(QStringLiteral("不能写入%1：%2").arg(Native(package), qt_error_string(errno)));
    SetStatus(QStringLiteral("压缩电子报件要件文件夹完成！"));
    SetProgress(0);
    result.Ok = true;
    // Only items whose Source is set are counted as files.
    for (const TZipWriter::TItem& item : writer.Items())
        result.Files += item.Source.isEmpty() ? 0 : 1;
    result.Bytes = total;
    return result;
}

// Bytes over 2^30 with one decimal: 3221225472 gives "3.0".
QString TPackager::LargeUnpackText(qint64 bytes) {
    return QStringLiteral("压缩包解压后约 %1 GB")
        .arg(QString::number(static_cast<double>(bytes) / (qint64(1) << 30), 'f', 1));
}

TUnpackResult TPackager::UnpackPackage(
    const QString& package, const std::function<TOverwriteAnswer(const QString& path)>& overwrite,
    const std::function<bool(qint64 bytes)>& allowLarge) {
    TUnpackResult result;
    // The same reset as in PackReport, so an old Cancel does not stop this unpack.
    CancelRequested_ = false;
    if (!QFileInfo(package).isFile()) {
        result.Error = MissingFileText(package);
        return result;
    }
    TZipReader reader(package);
    if (!reader.Open() || reader.Comment() != kPackageMarker) {
        result.Kind = TUnpackResult::NotPackage;
        result.Error = kNotPackageText;
        return result;
    }
    const QString folder = QFileInfo(package).absolutePath();
    QString refused;
    // One refused entry refuses the whole package, before any file is written.
    if (reader.FirstRefusedEntry(folder, &refused) >= 0) {
        result.Kind = TUnpackResult::Refused;
        result.Error = refused + QStringLiteral("\n该文件包中的文件均未解开。");
        return result;
    }
    // A file standing where the package has a folder would stop the unpacking half-way.
    for (const TZipEntry& e : reader.Entries()) {
        const QStringList parts = e.Path.split(u'/');
        QString path = folder;
        // For a file, every level above its name is checked; for a folder entry, every level.
        // "a/b/c.txt" checks folder/a and folder/a/b.
        for (qsizetype k = 0; k < (e.IsFolder ? parts.size() : parts.size() - 1); ++k) {
            path += u'/' + parts[k];
            const QFileInfo fi(path);
            if (fi.exists() && !fi.isDir()) {
                result.Error =
                    QStringLiteral("%1是一个文件，不能在那里建立文件夹。").arg(Native(path));
                return result;
            }
        }
    }
    // Every question is asked before the first file is written.
    QSet<qint64> skipped;
    qint64 needed = 0;
    bool stop = false;
    for (const TZipEntry& e : reader.Entries()) {
        if (e.IsFolder)
            continue;
        const QString target = folder + u'/' + e.Path;
        const QFileInfo fi(target);
        // A real directory at a file's place stops everything. A link to a directory counts as an
        // existing file and is asked about like one.
        if (fi.isDir() && !fi.isSymLink()) {
            result.Error = QStringLiteral("%1是一个文件夹，不能用文件覆盖。").arg(Native(target));
            return result;
        }
        // exists() is false for a link whose target is gone, so isSymLink makes such a link count
        // as existing too.
        if (fi.exists() || fi.isSymLink()) {
            const TOverwriteAnswer answer = overwrite ? overwrite(target) : TOverwriteAnswer::Skip;
            if (answer != TOverwriteAnswer::Overwrite) {
                stop = stop || answer == TOverwriteAnswer::Stop;
                skipped.insert(e.Index);
                result.Skipped << target;
                continue;
            }
        }
        // Only entries that will be written count toward the size checks; skipped ones add
        // nothing.
        needed += e.Size;
    }
    if (stop) {
        result.Kind = TUnpackResult::Stopped;
        return result;
    }
    const qint64 packageBytes = QFileInfo(package).size();
    // With the defaults, 1 GiB from a 5 MiB package is large: it is over the 64 MiB floor, and
    // 1073741824 / 100 = 10737418 is more than 5242880.
    const bool large = needed > LargeUnpack.Bytes || (needed > LargeUnpack.RatioFloor &&
                                                      needed / LargeUnpack.Ratio > packageBytes);
    // Without an allowLarge callback a large package is always refused.
    if (large && !(allowLarge && allowLarge(needed))) {
        result.Kind = TUnpackResult::Cancelled;
        result.Error = LargeUnpackText(needed) + QStringLiteral("，没有解开任何文件。");
        return result;
    }
    const QStorageInfo storage(folder);
    // The check is skipped when the volume cannot be read. The message rounds the need up: 1.5 MiB
    // shows as 2 MB.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && needed > storage.bytesAvailable()) {
        result.Error = QStringLiteral("磁盘空间不足：解包需要 %1 MB，只有 %2 MB 可用。")
                           .arg((needed >> 20) + 1)
                           .arg(storage.bytesAvailable() >> 20);
        return result;
    }

    SetStatus(QStringLiteral("电子报件文件解包中...."));
    SetProgress(0);
    std::atomic<int> percent{0};
    bool ok = false;
    QStringList written;
    RunWork(
        [&] {
            // Skipped entries are filtered by index. written is filled even when Extract fails, so
            // the result lists what a broken run left behind.
            ok = reader.Extract(
                folder, [&](const TZipEntry& e) { return !skipped.contains(e.Index); },
                [&](qint64 done, qint64 total) {
                    percent = Percent(done, total);
                    return !CancelRequested_.load();
                },
                &written);
        },
        ProgressPoll(percent));
    SetProgress(0);
    result.Written = written;
    // Case-insensitive on the extension; with several report files, the last one written wins.
    for (const QString& path : written) {
        if (QFileInfo(path).suffix().toUpper() == u"MDB")
            result.ReportFile = path;
    }
    if (!ok) {
        SetStatus(QStringLiteral("电子报件文件解包未完成"));
        // Cancelled and Failed differ only in whether the reader saw the cancel.
        result.Kind = reader.Cancelled() ? TUnpackResult::Cancelled : TUnpackResult::Failed;
        result.Error = reader.ErrorString();
        return result;
    }
    SetStatus(QStringLiteral("电子报件文件解包完成！"));
    result.Kind = TUnpackResult::Done;
    return result;
}

// Needs no hooks and touches no UI. Without checkData only the directory and the entry names are
// checked, not the data.
QString TPackager::CheckPackage(const QString& package, bool checkData) {
    TZipReader reader(package);
    if (!reader.Open())
        return reader.ErrorString();
    if (reader.Comment() != kPackageMarker)
        return kNotPackageText;
    QString refused;
    if (reader.FirstRefusedEntry(QString(), &refused) >= 0)
        return refused;
    if (checkData && !reader.Verify())
        return reader.ErrorString();
    return QString();
}

// Loops until the user picks a usable place or cancels the dialog, in which case the result is
// empty.
QString TPackager::ChoosePackage(const QString& reportFile, bool& confirmed) const {
    const QFileInfo report(reportFile);
    // The report's own name is proposed; a name typed without ".zip" gets it before the
    // dialog looks, so that typing the case's name does not open its attachment folder.
    const QString proposed =
        report.absolutePath() + u'/' + report.completeBaseName() + QStringLiteral(".zip");
    for (;;) {
        QString chosen = Prompts().SaveFile(QStringLiteral("选择打包文件名"), proposed,
                                            kPackageFilter, QStringLiteral("zip"));
        if (chosen.isEmpty())
            return QString();
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".ZIP");
        // confirmed is true only for the path the user agreed to overwrite and that can be
        // replaced.
        confirmed = false;
        // The place is checked for the name the package will really get, so "x.rar" is judged as
        // "x.zip".
        if (const QString refused = PackagePlaceProblem(reportFile, PackageFileName(chosen));
            !refused.isEmpty()) {
            ShowWarning(refused);
            continue;
        }
        // A new name is returned with confirmed false; there is nothing to overwrite.
        if (!QFileInfo::exists(chosen))
            return chosen;
        if (Prompts().Ask(TPromptKind::Confirmation,
                          QStringLiteral("该电子报件包文件已经存在！是否覆盖？"),
                          TPromptButtons::YesNo) != TPromptAnswer::Yes)
            continue;
        if (!CanReplace(chosen)) {
            ShowWarning(QStringLiteral("该文件可能正在操作，不能被覆盖！"));
            continue;
        }
        confirmed = true;
        return chosen;
    }
}

void TPackager::DeletePackedReport(const QString& reportFile) const {
    // Windows are closed and RecConn released first, so nothing holds the report file while it is
    // removed.
    CloseAllWindows();
    DisconnectRecConn();
    const QString folder = AttachmentFolder(reportFile);
    // A report that is already gone counts as deleted.
    bool ok = QFile::remove(reportFile) || !QFileInfo::exists(reportFile);
    // A linked attachment folder is left alone, so deletion never reaches through the link.
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
        // The package holds everything: when there is no recycle bin, deleting is safe too.
        if (!MoveToTrash(folder) && !QDir(folder).removeRecursively())
            ok = false;
    }
    if (::CurReportFile() == reportFile)
        SetCurReportFile(QString());
    if (!ok)
        ShowWarning(
            QStringLiteral("电子报件已打包，但原始文件%1不能全部删除！").arg(Native(reportFile)));
}

QString TPackager::ZipBtnClick() {
    // A second click while a command runs, for example through a timer of the pumped event loop,
    // is ignored.
    if (Busy_)
        return QString();
    TBusyGuard busy(Busy_);
    QString report = CurrentReportFile();
    if (report.isEmpty()) {
        ShowWarning(kNoReportText);
        return QString();
    }
    // Without the hook the windows count as Saved and will be closed before packing.
    const TCaseSettlement settled =
        Hooks_.SettleCaseWindows ? Hooks_.SettleCaseWindows() : TCaseSettlement::Saved;
    if (settled == TCaseSettlement::Cancelled)
        return QString();
    // Closing a window that keeps unsaved input would ask about it again or lose it: the
    // windows stay open and the report file is packed as it was last saved.
    const bool keepWindows = settled == TCaseSettlement::KeptUnsaved;
    // Saving may have given a new report file its final name.
    report = CurrentReportFile();
    if (report.isEmpty()) {
        ShowWarning(kNoReportText);
        return QString();
    }
    if (!QFileInfo(report).isFile()) {
        ShowWarning(MissingFileText(report));
        return QString();
    }
    const TPackageOptions options = Options();
    bool confirmed = false;
    // With AutoName the report path itself is passed on, so "x.mdb" becomes the package "x.zip",
    // and confirmed stays false.
    const QString chosen = options.AutoName ? report : ChoosePackage(report, confirmed);
    if (chosen.isEmpty())
        return QString();
    const QString package = PackageFileName(chosen);
    // The question is asked again unless the dialog already confirmed this very path. When the
    // extension was changed, for example "x.rar" into "x.zip", the file at "x.zip" was never
    // confirmed.
    if (QFileInfo::exists(package) && !(confirmed && package == chosen)) {
        if (Prompts().Ask(
                TPromptKind::Warning,
                QStringLiteral("文件") + Native(package) + QStringLiteral("已经存在，是否覆盖?"),
                TPromptButtons::YesNo, QStringLiteral("文件存在")) != TPromptAnswer::Yes)
            return QString();
        if (!CanReplace(package)) {
            ShowWarning(QStringLiteral("该文件可能正在操作，不能被覆盖！"));
            return QString();
        }
    }
    // The report file is read whole: no window may write to it meanwhile. A window that
    // stays open only writes when the user saves, and user input waits while packing runs.
    if (!keepWindows) {
        // A window that refuses to close stops the command before anything is written.
        if (!CloseAllWindows())
            return QString();
        DisconnectRecConn();
    }
    SetPackedReportFile(report);
    // With AutoDel the new package is read back in full, because the originals are about to go.
    const TPackResult result = PackReport(report, package, options.AutoDel);
    if (!result.Ok) {
        SetPackedReportFile(QString());
        if (!result.Cancelled)
            ShowError(QStringLiteral("数据打包失败：") + result.Error);
        return QString();
    }
    // The originals go only while the packed-report mark set above is still set.
    if (options.AutoDel && !PackedReportFile().isEmpty()) {
        if (keepWindows)
            ShowWarning(
                QStringLiteral("电子报件已打包；案卷窗口中还有未保存的数据，原始文件没有删除！"));
        else
            DeletePackedReport(report);
    }
    return package;
}

void TPackager::UnZipBtnClick() {
    if (Busy_)
        return;
    const QString package =
        Prompts().OpenFile(QStringLiteral("选择电子报件打包文件"), QString(), kPackageFilter);
    if (!package.isEmpty())
        UnzipFile(package, Options().AutoOpen);
}

void TPackager::UnzipFile(const QString& package, bool openReport) {
    if (Busy_)
        return;
    TBusyGuard busy(Busy_);
    SetPackedReportFile(QString());
    const QString open = ::CurReportFile();
    // The trailing separator keeps a sibling folder with a longer name from matching the open
    // case's folder.
    const QString openFolder = open.isEmpty() ? QString() : AttachmentFolder(open) + u'/';
    bool openClosed = false;
    const TUnpackResult result = UnpackPackage(
        package,
        [&](const QString& target) {
            if (Prompts().Ask(
                    TPromptKind::Warning,
                    QStringLiteral("文件") + Native(target) + QStringLiteral("已经存在，是否覆盖?"),
                    TPromptButtons::YesNo, QStringLiteral("文件存在")) != TPromptAnswer::Yes)
                return TOverwriteAnswer::Skip;
            // Replacing the open report file under its window would show stale data and lose
            // the window's next save: the case is closed first, or the file kept.
            if (!openClosed && !open.isEmpty() &&
                (target == open || target.startsWith(openFolder))) {
                if (!CloseAllWindows())
                    return TOverwriteAnswer::Skip;
                DisconnectRecConn();
                openClosed = true;
            }
            return TOverwriteAnswer::Overwrite;
        },
        [](qint64 bytes) {
            return Prompts().Ask(TPromptKind::Confirmation,
                                 LargeUnpackText(bytes) + QStringLiteral("，是否继续？"),
                                 TPromptButtons::YesNo,
                                 QStringLiteral("解包")) == TPromptAnswer::Yes;
        });
    // Errors found before extraction, such as a file where a folder must go or too little disk
    // space, leave Kind at Failed and are shown as a failed unpack.
    switch (result.Kind) {
        case TUnpackResult::NotPackage:
            Prompts().Message(TPromptKind::Error, result.Error, QStringLiteral("错误"));
            return;
        case TUnpackResult::Refused:
            ShowError(result.Error);
            return;
        case TUnpackResult::Failed:
            ShowError(QStringLiteral("数据解包失败：") + result.Error);
            return;
        // These end quietly. The refusal of a large package also arrives as Cancelled, and its
        // Error text is not shown.
        case TUnpackResult::Cancelled:
        case TUnpackResult::Stopped:
            return;
        case TUnpackResult::Done:
            break;
    }
    // Marks the report file that was written, or clears the mark when the package had none.
    SetPackedReportFile(result.ReportFile);
    if (!openReport || result.ReportFile.isEmpty())
        return;
    // The windows are closed before opening, and a refusal leaves the unpacked file unopened.
    if (!CloseAllWindows())
        return;
    if (!QFileInfo::exists(result.ReportFile)) {
        ShowWarning(MissingFileText(result.ReportFile));
        return;
    }
    if (Hooks_.OpenReportFile)
        Hooks_.OpenReportFile(result.ReportFile);
}

void TPackager::UploadBtnClick(QWidget* parent) {
    // The server settings are checked before packing, so no package is made without somewhere to
    // send it.
    const TFileServerSettings settings = ReadFileServerSettings(SettingsPath());
    if (!settings.Configured()) {
        ShowWarning(QStringLiteral("请先在“设置”的“上传设定”中填写文件服务器！"));
        return;
    }
    // All of the packing questions and errors are handled inside; empty means nothing to upload.
    const QString package = ZipBtnClick();
    if (package.isEmpty())
        return;
    const QFileInfo file(package);
    TFTPFileTransfer transfer(settings.Server);
    transfer.Tries = settings.Tries;
    transfer.PauseMs = settings.PauseMs;
    TFileTransProgressForm progress(parent);
    const int result = transfer.UploadFile(file.absolutePath(), file.fileName(), settings.Folder,
                                           progress.Watch());
    // The progress window is hidden before the message, so the message is not shown behind it.
    progress.hide();
    switch (result) {
        case TFTPFileTransfer::Uploaded:
            ShowInfo(QStringLiteral("数据包%1已上传到文件服务器。").arg(file.fileName()));
            break;
        case TFTPFileTransfer::SizeMismatch:
            ShowError(QStringLiteral("上传后文件服务器上的文件大小与数据包不一致，请重新上传！"));
            break;
        case TFTPFileTransfer::Cancelled:
            ShowInfo(QStringLiteral("上传已取消，文件服务器上没有留下该数据包。"));
            break;
        // Failed and any other result end here, with the transfer's last error.
        default:
            ShowError(QStringLiteral("数据包上传失败：") + transfer.LastError());
            break;
    }
}
