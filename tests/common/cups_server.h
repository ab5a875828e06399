#pragma once

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "test_support.h"

// A CUPS scheduler of the test's own, with one queue "FiloraPDF" on the cups-pdf printer, so
// that printing goes through the system's real spooler and lands as PDF files. The cups-pdf
// back end writes into the PDF folder of the job's user; it runs only under a scheduler
// started as root. Why it cannot run is in Problem() (the test skips with it).
class TCupsServer {
  public:
    static constexpr const char* kPrinter = "FiloraPDF";

    explicit TCupsServer(const TTempFolder& temp) : Root_(temp.Path("cups")) {
        if (!QFileInfo::exists("/usr/sbin/cupsd") ||
            !QFileInfo::exists("/usr/lib/cups/backend/cups-pdf") ||
            !QFileInfo::exists("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")) {
            Problem_ =
                "CUPS with the cups-pdf printer is not installed (scripts/install-deps.sh "
                "installs cups-daemon, cups-client and printer-driver-cups-pdf)";
            return;
        }
        if (::getuid() != 0) {
            Problem_ = "the cups-pdf back end prints only for a scheduler started as root";
            return;
        }
        for (const char* d : {"etc/ppd", "spool", "cache", "state", "tmp", "log"})
            QDir().mkpath(Root_ + "/" + d);
        // The filters run as the printing user, not as root, and write their work files here:
        // a folder they cannot reach or write gives an empty page and no error.
        for (const QString& d : {temp.Path(), Root_})
            QFile::setPermissions(d,
                                  QFileInfo(d).permissions() | QFile::ExeGroup | QFile::ExeOther);
        QFile::setPermissions(Root_ + "/tmp",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        Socket_ = Root_ + "/cups.sock";
        Write("etc/cupsd.conf", "Listen " + Socket_ +
                                    "\nLogLevel warn\nWebInterface No\nDefaultAuthType None\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        Write("etc/cups-files.conf",
              "ServerRoot " + Root_ + "/etc\nRequestRoot " + Root_ + "/spool\nCacheDir " + Root_ +
                  "/cache\nStateDir " + Root_ + "/state\nTempDir " + Root_ + "/tmp\nErrorLog " +
                  Root_ + "/log/error_log\nAccessLog " + Root_ + "/log/access_log\nPageLog " +
                  Root_ +
                  "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                  "SystemGroup root\n");
        Scheduler_.start("/usr/sbin/cupsd", {"-f", "-c", Root_ + "/etc/cupsd.conf", "-s",
                                             Root_ + "/etc/cups-files.conf"});
        for (int i = 0; i < 100 && !QFileInfo::exists(Socket_); ++i)
            QThread::msleep(50);
        if (!QFileInfo::exists(Socket_)) {
            Problem_ = "cupsd did not start";
            return;
        }
        qputenv("CUPS_SERVER", Socket_.toLocal8Bit());
        const int added =
            QProcess::execute("lpadmin", {"-h", Socket_, "-p", kPrinter, "-E", "-v", "cups-pdf:/",
                                          "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"});
        if (added != 0)
            Problem_ = "lpadmin could not add the cups-pdf queue";
        if (const passwd* pw = ::getpwuid(::getuid()))
            Output_ = QString::fromLocal8Bit(pw->pw_dir) + "/PDF";
    }
    ~TCupsServer() {
        if (Scheduler_.state() != QProcess::NotRunning) {
            Scheduler_.terminate();
            Scheduler_.waitForFinished(5000);
        }
        qunsetenv("CUPS_SERVER");
    }

    const QString& Problem() const { return Problem_; }
    // The PDF files the queue printed since the scheduler started (those whose name holds
    // `named`, which the printer makes from the job's title), waiting up to `seconds` for
    // `expected` of them. Tests that run at the same time share the output folder.
    QStringList Printed(int expected, int seconds = 30, const QString& named = QString()) const {
        QStringList found;
        for (int i = 0; i <= seconds * 10; ++i) {
            found.clear();
            for (const QFileInfo& f : QDir(Output_).entryInfoList({"*.pdf"}, QDir::Files))
                if (f.lastModified() >= Started_ && f.fileName().contains(named) &&
                    Whole(f.absoluteFilePath()))
                    found << f.absoluteFilePath();
            if (found.size() >= expected)
                break;
            QThread::msleep(100);
        }
        return found;
    }

  private:
    // A PDF file that the printer has finished ends with its trailer.
    static bool Whole(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() < 8)
            return false;
        f.seek(qMax<qint64>(0, f.size() - 64));
        return f.readAll().contains("%%EOF");
    }
    void Write(const QString& name, const QString& text) const {
        QFile f(Root_ + "/" + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    QString Root_;
    QString Socket_;
    QString Output_;
    QString Problem_;
    QProcess Scheduler_;
    QDateTime Started_ = QDateTime::currentDateTime().addSecs(-1);
};
