/*
 * Opens a file with the program the desktop associates with it and reports failures with the
 * messages of ShellErrorText. OpenWithAssociatedProgram checks the file, asks xdg-mime for the
 * association, then runs xdg-open, both through one replaceable launcher. The default,
 * LaunchProgram, either captures a short command's output with QProcess or spawns a detached child
 * with posix_spawn and polls it; a child still running at the deadline is left to a timer that
 * reaps it later. An empty result means the file was handed over.
 */
#include "impdoc/views/associated_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <vector>

#include "platform/ui/prompts.h"

// The current environment, passed unchanged to the spawned child.
extern char** environ;

namespace {

// How long xdg-open is given to fail: one that still runs then has handed the file to a
// program (some desktops run that program in xdg-open itself, until it is closed).
constexpr int kOpenWaitMs = 2000;
// The xdg-mime query gets this long before it is killed and counted as unanswered.
constexpr int kQueryWaitMs = 5000;

// xdg-open's exit codes (its manual page).
constexpr int kXdgFileNotFound = 2;
constexpr int kXdgNoMethod = 3;

TProgramLauncher& Launcher() {
    // There is one launcher for the whole process, starting as LaunchProgram; SetProgramLauncher
    // replaces it.
    static TProgramLauncher launcher = LaunchProgram;
    return launcher;
}

// Collects a child left running when it ends, so that it does not stay behind as a zombie.
void ReapLater(pid_t pid) {
    // Without an application object no timer can be parented, and the child is left unreaped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* timer = new QTimer(app);
    // Each second the child is polled without blocking; while it runs waitpid gives 0 and the
    // timer stays, and once the child is collected, or waitpid fails, the timer deletes itself.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0)
            timer->deleteLater();
    });
    timer->start(1000);
}

TLaunchResult RunCapturing(const QString& program, const QStringList& arguments, int waitMs) {
    TLaunchResult result;
    QProcess process;
    // A null stdin keeps the child from waiting on input from this process.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return result;
    result.Started = true;
    // A command still running after waitMs is killed and waited for; Started stays true and
    // Finished false.
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.Finished = process.exitStatus() == QProcess::NormalExit;
    // A crash gives Finished false and ExitCode -1; only standard output is kept, decoded in the
    // local encoding.
    result.ExitCode = result.Finished ? process.exitCode() : -1;
    result.Output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return result;
}

// QProcess kills a program it started when it is destroyed; one that is to outlive the wait
// is started with posix_spawn in a session of its own.
TLaunchResult RunDetaching(const QString& program, const QStringList& arguments, int waitMs) {
    TLaunchResult result;
    std::vector<QByteArray> strings;
    // strings owns the encoded bytes for as long as argv points into them; argv is built only once
    // strings is complete and ends with the null pointer that exec expects.
    strings.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        strings.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin and stdout go to /dev/null; stderr is inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // The child starts with an empty signal mask and default handling of every signal, not what
    // this process blocks or ignores, and POSIX_SPAWN_SETSID puts it in a session of its own.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH; a nonzero rc means nothing was started.
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        return result;
    result.Started = true;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        // Polls every 10 ms until the child exits or waitMs passes; a child ended by a signal
        // gives ExitCode -1, and a waitpid error returns with Finished false.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.Finished = true;
            result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        if (done < 0)
            return result;
        if (clock.elapsed() >= waitMs)
            break;
        QThread::msleep(10);
    }
    // Still running at the deadline: Finished stays false and the timer collects the child when it
    // ends.
    ReapLater(pid);
    return result;
}

}  // namespace

QString ShellErrorText(int code) {
    // Codes not listed give the generic unknown-error text.
    switch (code) {
        case 0:
            return QStringLiteral("操作系统内存资源不足");
        case 2:
            return QStringLiteral("文件未发现");
        case 3:
            return QStringLiteral("路径未发现");
        case 5:
            return QStringLiteral("操作系统无法存取指定文件");
        case 8:
            return QStringLiteral("内存不足");
        case 11:
            return QStringLiteral("指定的.Exe文件非法");
        case 26:
            return QStringLiteral("共享错误");
        case 27:
            return QStringLiteral("文件关联错误");
        case 28:
            return QStringLiteral("DDE超时");
        case 29:
            return QStringLiteral("DDE失败");
        case 30:
            return QStringLiteral("DDE无法完成");
        case 31:
            return QStringLiteral("给定的文件没有关联");
        case 32:
            return QStringLiteral("指定的DLL未发现");
        default:
            return QStringLiteral("未知错误");
    }
}

TLaunchResult LaunchProgram(const QString& program, const QStringList& arguments, int waitMs,
                            bool captureOutput) {
    // Capturing keeps the child tied to its QProcess, which kills it at the deadline; otherwise
    // the child may outlive the call.
    return captureOutput ? RunCapturing(program, arguments, waitMs)
                         : RunDetaching(program, arguments, waitMs);
}

TProgramLauncher SetProgramLauncher(TProgramLauncher launcher) {
    // The old launcher is moved out and handed back before the new one is stored; an empty
    // launcher restores LaunchProgram.
    TProgramLauncher previous = std::move(Launcher());
    Launcher() = launcher ? std::move(launcher) : TProgramLauncher(LaunchProgram);
    return previous;
}

QString OpenWithAssociatedProgram(const QString& path) {
    const TBusy busy;
    const QFileInfo file(path);
    // A missing file is told from a missing path by whether its folder exists.
    if (!file.exists())
        return ShellErrorText(file.absoluteDir().exists() ? seFileNotFound : sePathNotFound);
    if (!file.isReadable())
        return ShellErrorText(seAccessDenied);

    // xdg-open's own answer when nothing is associated differs between desktops (and some
    // start a browser instead), so the association is asked first. A query that cannot
    // answer leaves the decision to xdg-open.
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    const TLaunchResult query =
        Launcher()(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), mime}, kQueryWaitMs, true);
    // Only exit code 0 with nothing printed counts as no association; a timeout, a failure or a
    // nonzero exit goes on to xdg-open.
    if (query.Finished && query.ExitCode == 0 && query.Output.trimmed().isEmpty())
        return ShellErrorText(seNoAssociation);

    const TLaunchResult open =
        Launcher()(QStringLiteral("xdg-open"), {file.absoluteFilePath()}, kOpenWaitMs, false);
    // An xdg-open that cannot be started at all is reported as no association.
    if (!open.Started)
        return ShellErrorText(seNoAssociation);
    // Still running after kOpenWaitMs counts as success, since the file has been handed over.
    if (!open.Finished || open.ExitCode == 0)
        return QString();
    // Exit codes other than the two known ones give the unknown-error text.
    switch (open.ExitCode) {
        case kXdgFileNotFound:
            return ShellErrorText(seFileNotFound);
        case kXdgNoMethod:
            return ShellErrorText(seNoAssociation);
        default:
            return ShellErrorText(seUnknown);
    }
}
