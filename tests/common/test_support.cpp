/*
 * Shared helpers for the tests: build-time folders, a per-test temporary folder, running programs
 * with a fixed locale and chosen environment, reading PDF text through pdftotext, and pointing
 * SANE at a test configuration. ConfigureSane writes its files into a TTempFolder, so that folder
 * must outlive the SANE use, and UnconfigureSane undoes only the two variables it names. The
 * offscreen platform is chosen when the library loads, before any test creates widgets.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Widgets of the tests never need a screen.
const bool kOffscreen = [] {
    // A platform already named in the environment is kept; the lambda returns a value only so that
    // it can initialise the constant and run once at load.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();
}  // namespace

// The three folders are fixed when this file is compiled, from macros the build defines.
QString TestDataDir() {
    return QStringLiteral(FILORA_TEST_DATA_DIR);
}
QString BinDir() {
    return QStringLiteral(FILORA_BUILD_BIN_DIR);
}
QString SourceDir() {
    return QStringLiteral(FILORA_SOURCE_ROOT);
}
QString SharedDataDir(const QString& name) {
    const QString dir = SourceDir() + QStringLiteral("/../shared/data/") + name;
    // The path is made absolute, which also resolves the "..", and comes back as a null string
    // when no such folder exists.
    return QFileInfo(dir).isDir() ? QDir(dir).absolutePath() : QString();
}

// QTemporaryDir replaces the XXXXXX with random characters, so parallel tests get separate
// folders.
TTempFolder::TTempFolder() : Dir_(QDir::tempPath() + QStringLiteral("/filora-test-XXXXXX")) {}

QString TTempFolder::Path(const QString& name) const {
    return name.isEmpty() ? Dir_.path() : Dir_.filePath(name);
}

void TTempFolder::Write(const QString& name, const QByteArray& content) const {
    const QString p = Path(name);
    // Creates the missing parent folders first, so a name such as "sane/dll.conf" works in a fresh
    // folder.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

TProgramRun RunProgram(const QString& program, const QStringList& args, const QString& dir,
                       const QByteArray& input, const QStringList& unset) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unset)
        env.remove(name);
    // The locale is set after the removals, so naming LANG or LC_ALL in `unset` has no effect.
    env.insert("LANG", "C.UTF-8");
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TProgramRun RunCli(const QStringList& args) {
    // The command-line tool runs where there is no screen at all.
    return RunProgram(BinDir() + "/filora-cli", args, QString(), QByteArray(),
                      {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
}

QString CompactPdfText(const QString& pdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    QString text = RunProgram(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"}).Out;
    text.remove(u' ').remove(u'\n');
    // A run that printed nothing yields an empty, not a null, text, so a null result means only
    // that pdftotext is missing.
    return text.isNull() ? QStringLiteral("") : text;
}

void ConfigureSane(const TTempFolder& temp, const QByteArray& backends, const QByteArray& testConf,
                   const QString& faultPlan) {
    temp.Write("sane/dll.conf", backends);
    temp.Write("sane/test.conf", testConf);
    qputenv("SANE_CONFIG_DIR", temp.Path("sane").toUtf8());
    // SANE's front end looks for its back ends on this path before its own folder.
    const QByteArray dir = QByteArrayLiteral(FILORA_SANE_FAULT_DIR);
    const QByteArray path = qgetenv("LD_LIBRARY_PATH");
    // The folder is prepended only when it is not already a component, so repeated calls do not
    // lengthen the path; for example "/a:/b" becomes "<dir>:/a:/b".
    if (!path.split(':').contains(dir))
        qputenv("LD_LIBRARY_PATH", path.isEmpty() ? dir : dir + ':' + path);
    qputenv("FILORA_SANE_FAULT_PLAN", faultPlan.toUtf8());
}

// LD_LIBRARY_PATH keeps the added folder.
void UnconfigureSane() {
    qunsetenv("SANE_CONFIG_DIR");
    qunsetenv("FILORA_SANE_FAULT_PLAN");
}
