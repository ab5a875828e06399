/*
 * Converts documents by running LibreOffice headless with a private profile kept under the cache
 * folder. Results are cached as files named by the SHA-256 of the input and the output suffix.
 * Convert is the shared path: it checks the cache, then under Lock writes the input to a work
 * folder, runs a --convert-to process and moves the result into the cache. With KeepWarm on, a
 * kept instance listening on a pipe of its own stays up, and each conversion waits for it in
 * AwaitIdle so that the launcher hands its work to that instance. The globals are guarded by Lock,
 * and StopWarm is registered to end the instance at exit.
 */
#include "platform/office/office_renderer.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Guards Idle and Warm and makes conversions run one at a time.
QMutex Lock;
// When empty, CacheFolder falls back to the application's cache location.
QString CacheOverride;
// How long one conversion process may run after it has started.
int TimeoutMs = 60000;
// Whether Convert starts the kept instance again after each conversion.
bool Warm = false;
// The kept instance; it is null until KeepWarm(true) first starts one.
std::unique_ptr<QProcess> Idle;

// Limits on what is read back: a rendered template is a few pages.
constexpr qint64 MaxOutput = 256LL * 1024 * 1024;

// The kept instance and every conversion use the same profile folder, which is what lets a
// conversion's launcher pass its work to the running instance. The profile is given as a file URL,
// the form UserInstallation takes.
QStringList ProfileArguments() {
    QString profile = QDir(TOfficeRenderer::CacheFolder()).filePath(QStringLiteral("profile"));
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
            QStringLiteral("--nolockcheck")};
}

// LibreOffice starts through a launcher that starts the office itself: both run in a
// process group of their own, so that ending the group ends both.
void OwnGroup(QProcess& process) {
    // Runs in the child before the program starts. setpgid(0, 0) makes the child leader of a new
    // group whose id is its own pid.
    process.setChildProcessModifier([] { setpgid(0, 0); });
}

// A negative pid sends the signal to the whole group. SIGTERM comes first, then SIGKILL if the
// group is still running after 3 s; a process that is not running is left alone.
void EndGroup(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(3000)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(3000);
    }
}

// The pipe on which the kept instance takes connections once it has started: ours alone, by
// the process's number.
QString AcceptPipe() {
    // The process id in the name keeps two running copies of this program from sharing one
    // instance.
    return QStringLiteral("filora_office_%1").arg(QCoreApplication::applicationPid());
}

// Whether something takes connections on LibreOffice's pipe of that name (its pipes are
// sockets in /tmp, or /var/tmp where /tmp cannot be written).
bool PipeAnswers(const QString& name) {
    // The socket path is <folder>/OSL_PIPE_<uid>_<name>. A path too long for sun_path is skipped;
    // the >= check keeps room for the terminating zero that the zeroed address supplies. A
    // successful connect means that something listens there.
    for (const char* folder : {"/tmp", "/var/tmp"}) {
        const QByteArray path =
            QByteArray(folder) + "/OSL_PIPE_" + QByteArray::number(getuid()) + '_' + name.toUtf8();
        sockaddr_un address{};
        if (path.size() >= int(sizeof(address.sun_path)))
            continue;
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool answered =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (answered)
            return true;
    }
    return false;
}

// Waits until the kept instance takes conversions: one handed to it before it holds its pipe
// would start a second instance on the same profile.
void AwaitIdle() {
    // Returns at once when there is no kept instance. Otherwise it loops until the instance has
    // ended, its pipe answers, or 30 s have passed; waitForFinished(100) serves as a 100 ms pause
    // that also notices the process ending.
    QElapsedTimer clock;
    clock.start();
    while (Idle && Idle->state() != QProcess::NotRunning && !PipeAnswers(AcceptPipe()) &&
           clock.elapsed() < 30000)
        Idle->waitForFinished(100);
}

// Leaves a running instance alone; waitForFinished(0) also collects one that has just ended.
// Without a program found, no instance is started.
void StartIdle() {
    if (Idle && Idle->state() != QProcess::NotRunning && !Idle->waitForFinished(0))
        return;
    QString program = TOfficeRenderer::SofficeProgram();
    if (program.isEmpty())
        return;
    // Assigning replaces, and so destroys, the previous QProcess, which has ended by this point.
    Idle = std::make_unique<QProcess>();
    Idle->setProcessChannelMode(QProcess::MergedChannels);
    Idle->setStandardOutputFile(QProcess::nullDevice());
    OwnGroup(*Idle);
    // An instance ends when the last document it holds closes, the conversions handed to it
    // included: an empty document it holds keeps it for every conversion of the run.
    Idle->start(program,
                ProfileArguments() + QStringList{QStringLiteral("--accept=pipe,name=") +
                                                     AcceptPipe() + QStringLiteral(";urp;"),
                                                 QStringLiteral("private:factory/swriter")});
    // The routines are registered once per process. A second StopWarm finds Idle null and does
    // nothing.
    static bool cleanupSet = false;
    if (!cleanupSet) {
        cleanupSet = true;
        // At the application's end, or at the process's when there is no application.
        qAddPostRoutine(&TOfficeRenderer::StopWarm);
        std::atexit(&TOfficeRenderer::StopWarm);
    }
}

// Results unused for a week go, and work folders that a killed run left an hour ago.
void PruneCache(const QDir& cache) {
    // Only ".pdf" and ".docx" results are pruned, by modification time, which Convert refreshes on
    // every cache hit. Ages are in seconds, so a result goes after 604800 s unused.
    QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo& info :
         cache.entryInfoList({"*.pdf", "*.docx", "work-*"}, QDir::Files | QDir::Dirs)) {
        bool work = info.fileName().startsWith(QLatin1String("work-"));
        qint64 age = info.lastModified().secsTo(now);
        if (work && age > 3600)
            QDir(info.filePath()).removeRecursively();
        else if (!work && age > 7 * 24 * 3600)
            QFile::remove(info.filePath());
    }
}

// The 64 hex characters of the digest name the cached result.
QString Sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

}  // namespace

// When FILORA_SOFFICE is set, no fallback is tried. An absolute path is used only if it is
// executable, and a bare name is looked up on PATH. When the variable is unset, "soffice" is
// searched before "libreoffice".
QString TOfficeRenderer::SofficeProgram() {
    QString configured = qEnvironmentVariable("FILORA_SOFFICE");
    if (!configured.isEmpty()) {
        QFileInfo info(configured);
        if (info.isAbsolute())
            return info.isExecutable() ? configured : QString();
        return QStandardPaths::findExecutable(configured);
    }
    for (const char* name : {"soffice", "libreoffice"}) {
        QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool TOfficeRenderer::Available() {
    return !SofficeProgram().isEmpty();
}

QString TOfficeRenderer::CacheFolder() {
    if (!CacheOverride.isEmpty())
        return CacheOverride;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("office"));
}

// The kept instance ends first because its profile lies in the old folder. It is not started again
// here; the next KeepWarm(true), or Convert while Warm is set, starts one.
void TOfficeRenderer::SetCacheFolder(const QString& folder) {
    QMutexLocker locker(&Lock);
    if (Idle)
        EndGroup(*Idle);
    Idle.reset();
    CacheOverride = folder;
}

void TOfficeRenderer::SetTimeoutMs(int ms) {
    TimeoutMs = ms;
}

// Turning it off ends the process group but keeps the QProcess object, which the next StartIdle
// replaces.
void TOfficeRenderer::KeepWarm(bool on) {
    QMutexLocker locker(&Lock);
    Warm = on;
    if (on)
        StartIdle();
    else if (Idle)
        EndGroup(*Idle);
}

// Takes no lock, since it runs from the exit routines.
void TOfficeRenderer::StopWarm() {
    if (Idle)
        EndGroup(*Idle);
    Idle.reset();
}

// Reads the cached result back into memory and refuses files above MaxOutput.
bool TOfficeRenderer::ConvertToDocx(const QByteArray& doc, QByteArray* docx, QString* error) {
    QString output;
    if (!Convert(doc, QStringLiteral("doc"), QStringLiteral("docx:MS Word 2007 XML"),
                 QStringLiteral("docx"), &output, error))
        return false;
    QFile file(output);
    if (file.size() > MaxOutput || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取转换后的 Word 文档：%1").arg(output);
        return false;
    }
    *docx = file.readAll();
    return true;
}

bool TOfficeRenderer::ConvertFile(const QByteArray& input, const QString& inputSuffix,
                                  const QString& filter, const QString& outputSuffix,
                                  QByteArray* output, QString* error) {
    QString produced;
    if (!Convert(input, inputSuffix, filter, outputSuffix, &produced, error))
        return false;
    QFile file(produced);
    if (file.size() > MaxOutput || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取转换后的文件：%1").arg(produced);
        return false;
    }
    *output = file.readAll();
    return true;
}

// Returns the path of the cached PDF rather than its bytes.
bool TOfficeRenderer::RenderPdf(const QByteArray& docx, QString* pdfFile, QString* error) {
    return Convert(docx, QStringLiteral("docx"), QStringLiteral("pdf:writer_pdf_Export"),
                   QStringLiteral("pdf"), pdfFile, error);
}

bool TOfficeRenderer::Convert(const QByteArray& input, const QString& inputSuffix,
                              const QString& filter, const QString& outputSuffix, QString* output,
                              QString* error) {
    QDir cache(CacheFolder());
    if (!cache.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("无法建立文件夹“%1”").arg(cache.path());
        return false;
    }
    // A nonempty cached file counts as a hit, and its time is touched so that pruning keeps it.
    // Hits are checked before the lock is taken, so they never wait for a running conversion.
    QString hash = Sha256(input);
    QString target = cache.filePath(hash + QLatin1Char('.') + outputSuffix);
    if (QFileInfo(target).isFile() && QFileInfo(target).size() > 0) {
        ::utime(QFile::encodeName(target).constData(), nullptr);  // used: kept by the pruning
        *output = target;
        return true;
    }
    QString program = SofficeProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral(
            "未找到 LibreOffice（soffice），无法转换文档。请安装 LibreOffice，"
            "或用环境变量 FILORA_SOFFICE 指明其程序");
        return false;
    }
    // One conversion at a time: LibreOffice runs one per profile anyway, and the idle
    // instance is handed one conversion only.
    QMutexLocker locker(&Lock);
    // The work folder name joins the pid and the first 16 hex characters of the hash. Leftovers of
    // an earlier run with the same name are removed first.
    QString work = cache.filePath(
        QStringLiteral("work-%1-%2").arg(QCoreApplication::applicationPid()).arg(hash.left(16)));
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) {
        *error = QStringLiteral("无法建立文件夹“%1”").arg(work);
        return false;
    }
    QString source = QDir(work).filePath(QStringLiteral("document.") + inputSuffix);
    QFile in(source);
    if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size() || !in.flush()) {
        *error = QStringLiteral("无法写入文件“%1”").arg(source);
        QDir(work).removeRecursively();
        return false;
    }
    in.close();
    QString outDir = QDir(work).filePath(QStringLiteral("out"));
    // Waiting until the kept instance holds its pipe makes this launcher hand the conversion to it
    // instead of starting a second instance.
    AwaitIdle();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    OwnGroup(process);
    process.start(program,
                  ProfileArguments() + QStringList{QStringLiteral("--convert-to"), filter,
                                                   QStringLiteral("--outdir"), outDir, source});
    // Allows 10 s to start and then TimeoutMs to finish. On failure the whole group is ended, the
    // office the launcher started included, and the message tells a failed start from a timeout.
    bool finished = process.waitForStarted(10000) && process.waitForFinished(TimeoutMs);
    // The first 2000 bytes of the merged output are kept for the error message.
    QByteArray log = process.readAll().left(2000);
    if (!finished) {
        EndGroup(process);
        QDir(work).removeRecursively();
        *error =
            process.error() == QProcess::FailedToStart
                ? QStringLiteral("无法启动 LibreOffice（%1）").arg(program)
                : QStringLiteral("LibreOffice 在 %1 秒内未完成转换，已停止").arg(TimeoutMs / 1000);
        return false;
    }
    QString produced = QDir(outDir).filePath(QStringLiteral("document.") + outputSuffix);
    // Success is judged by a nonempty output file, not by the exit code.
    bool ok = QFileInfo(produced).isFile() && QFileInfo(produced).size() > 0;
    if (ok) {
        // The old target is removed first because QFile::rename does not overwrite an existing
        // file.
        QFile::remove(target);
        ok = QFile::rename(produced, target);
    }
    QDir(work).removeRecursively();
    PruneCache(cache);
    // Starts the kept instance again in case it ended along with this conversion.
    if (Warm)
        StartIdle();
    if (!ok) {
        *error = QStringLiteral("LibreOffice 未能转换文档（退出码 %1）：%2")
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(log).trimmed());
        return false;
    }
    *output = target;
    return true;
}
