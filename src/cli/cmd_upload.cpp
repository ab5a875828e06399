// upload: sends a file to the file server as the program's upload does: resuming what a broken
// try left, checking the size, trying again, and leaving nothing behind when it fails.
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "cli/cli.h"
#include "packaging/ftp_transfer.h"

// Options may come in any order. The first argument not starting with "--" is the file, and a
// second such argument is refused. Because toInt gives 0 for non-numbers, "--tries x" becomes 1
// try and "--pause x" becomes 0 ms.
int RunUpload(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString file, server, user, passwordFile;
    int tries = 10, pause = 1000;
    bool remove = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        // The `more` check means an option given last without its value falls to the final branch
        // and is reported as a surplus argument.
        if (a == u"--server" && more)
            server = args[++i];
        else if (a == u"--user" && more)
            user = args[++i];
        else if (a == u"--password-file" && more)
            passwordFile = args[++i];
        else if (a == u"--tries" && more)
            tries = std::max(1, args[++i].toInt());
        else if (a == u"--pause" && more)
            pause = std::max(0, args[++i].toInt());
        else if (a == u"--delete")
            remove = true;
        else if (file.isEmpty() && !a.startsWith(u"--"))
            file = a;
        else {
            err << "多余的参数：" << a << "\n";
            return 2;
        }
    }
    const QUrl url(server);
    // Only an ftp URL with a host is accepted. Its path is passed on as the remote folder.
    if (file.isEmpty() || !url.isValid() || url.scheme() != u"ftp" || url.host().isEmpty()) {
        err << "需要文件名和 --server ftp://主机[:端口]/文件夹。\n";
        return 2;
    }
    TFtpServer s;
    s.Host = url.host();
    // A URL without a port uses 21.
    s.Port = url.port(21);
    if (!user.isEmpty())
        s.User = user;
    // The password is read from a file so that it shows in no process list.
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "无法读取密码文件：" << passwordFile << "\n";
            return 2;
        }
        // Only the first line of the file is used, with surrounding whitespace trimmed, so a
        // trailing newline is not part of the password.
        s.Password = QString::fromUtf8(f.readLine()).trimmed();
    }
    TFTPFileTransfer transfer(s);
    transfer.Tries = tries;
    transfer.PauseMs = pause;
    const QFileInfo local(file);
    if (remove) {
        // With --delete nothing is uploaded. A result of 1 from DeleteRemoteFile is the only one
        // treated as success.
        if (transfer.DeleteRemoteFile(local.fileName(), url.path()) != 1) {
            err << transfer.LastError() << "\n";
            return 1;
        }
        out << "已删除\n";
        return 0;
    }
    const int result = transfer.UploadFile(local.absolutePath(), local.fileName(), url.path());
    // These exit codes match the ones listed in the upload usage text: 0 done, 3 size mismatch, 4
    // cancelled, and 1 for every other result.
    switch (result) {
        case TFTPFileTransfer::Uploaded:
            out << "上传完成\n";
            return 0;
        case TFTPFileTransfer::SizeMismatch:
            err << transfer.LastError() << "\n";
            return 3;
        case TFTPFileTransfer::Cancelled:
            err << "上传已取消。\n";
            return 4;
        default:
            err << transfer.LastError() << "\n";
            return 1;
    }
}
