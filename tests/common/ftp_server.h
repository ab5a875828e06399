#pragma once

// A vsftpd of a test's own on a free loopback port: anonymous logins that may upload, make
// folders, append and delete below the folder "pub", optionally slowed down. Tests skip with
// Problem() when vsftpd is missing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "test_support.h"

class TFtpServerProcess {
  public:
    // maxRate: bytes per second of a transfer, 0 for no limit.
    explicit TFtpServerProcess(const TTempFolder& temp, int maxRate = 0) : Root_(temp.Path("ftp")) {
        if (!QFileInfo::exists("/usr/sbin/vsftpd")) {
            Problem_ = "vsftpd is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        QDir().mkpath(Root_ + "/pub");
        // vsftpd refuses an anonymous root that anyone may write to; below it anything goes.
        QFile::setPermissions(Root_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(Root_ + "/pub", QFile::Permissions(0x7777));
        Port_ = FreePort();
        QFile conf(temp.Path("vsftpd.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QString("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                           "background=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
                           "anonymous_enable=YES\nno_anon_password=YES\nanon_root=%2\n"
                           "write_enable=YES\nanon_upload_enable=YES\n"
                           "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                           "anon_umask=022\nlocal_enable=NO\nanon_max_rate=%3\n"
                           "xferlog_enable=NO\nvsftpd_log_file=%4\n")
                       .arg(Port_)
                       .arg(Root_)
                       .arg(maxRate)
                       .arg(temp.Path("vsftpd.log"))
                       .toUtf8());
        conf.close();
        Config_ = temp.Path("vsftpd.conf");
        Start();
    }
    ~TFtpServerProcess() { Stop(); }

    const QString& Problem() const { return Problem_; }
    int Port() const { return Port_; }
    // The server's folder that "pub/…" names.
    QString Path(const QString& remote) const { return Root_ + "/" + remote; }

    void Start() {
        Server_.start("/usr/sbin/vsftpd", {Config_});
        for (int i = 0; i < 200; ++i) {
            if (Answers())
                return;
            QThread::msleep(20);
        }
        Problem_ = "vsftpd did not start";
    }
    void Stop() {
        if (Server_.state() == QProcess::NotRunning)
            return;
        CutSessions();
        Server_.kill();
        Server_.waitForFinished(3000);
    }
    // Breaks off every session, as a dropped connection does; the server keeps listening.
    void CutSessions() const {
        const QString parent = QString::number(Server_.processId());
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat("/proc/" + pid + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid …": the parent follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1] == parent.toUtf8())
                ::kill(pid.toInt(), SIGKILL);
        }
    }

  private:
    bool Answers() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        const int port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    QString Root_;
    QString Config_;
    QString Problem_;
    int Port_ = 0;
    QProcess Server_;
};
