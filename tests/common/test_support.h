#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Folder of the test fixtures (tests/testdata).
QString TestDataDir();
// Folder of the built programs.
QString BinDir();
// Folder of the sources.
QString SourceDir();
// A folder of real files that no one here wrote, beside the project (../shared/data/<name>);
// empty when the project stands alone, as a clone of it does.
QString SharedDataDir(const QString& name);
// Skips the test, saying why, when those files are not there.
#define SKIP_WITHOUT_SHARED_DATA(dir)                                                     \
    if ((dir).isEmpty())                                                                  \
    GTEST_SKIP() << "../shared/data is not beside the project; this test reads the real " \
                    "files kept there"

// What a program run by a test printed and how it ended.
struct TProgramRun {
    int Code;
    QString Out;
    QString Err;
};
// Runs a program to its end (a minute at most) in the C.UTF-8 locale, in `dir` when given,
// with `input` on its standard input, without the environment variables named in `unset`.
TProgramRun RunProgram(const QString& program, const QStringList& args,
                       const QString& dir = QString(), const QByteArray& input = QByteArray(),
                       const QStringList& unset = {});
// Runs the built filora-cli, with no screen and no Qt platform named.
TProgramRun RunCli(const QStringList& args);
// The text of a PDF file as pdftotext reads it, without the spaces and line breaks it puts
// between Chinese characters; a null text when pdftotext is not installed.
QString CompactPdfText(const QString& pdf);

// A temporary folder for one test, removed at its end.
class TTempFolder {
  public:
    TTempFolder();
    QString Path(const QString& name = QString()) const;
    void Write(const QString& name, const QByteArray& content) const;

  private:
    QTemporaryDir Dir_;
};

// SANE for one test, configured in the test's folder: dll.conf names the back ends, test.conf
// sets up SANE's "test" device, and the failing back end of the tests
// (common/sane_fault_backend.cpp) follows `faultPlan`. UnconfigureSane puts SANE's own
// configuration back.
void ConfigureSane(const TTempFolder& temp, const QByteArray& backends,
                   const QByteArray& testConf = QByteArray(), const QString& faultPlan = QString());
void UnconfigureSane();
