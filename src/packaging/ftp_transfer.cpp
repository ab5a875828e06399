/*
 * Uploads one file to an FTP server through Client_ over several tries, resuming each try from
 * what the server already holds, and deletes remote files. UploadFile builds the paths and loops
 * over tries. OneTry performs one upload and tells the optional TTransferWatch callbacks only the
 * part the server confirms. Pause waits between tries while keeping the windows responsive.
 * LastError_ holds the message of the last failure.
 */
#include "packaging/ftp_transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "platform/ui/prompts.h"

namespace {

QString RemotePath(const QString& remoteFolder, const QString& name) {
    QString folder = QString(remoteFolder).replace(u'\\', u'/');
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? name : folder + u'/' + name;
}

}  // namespace

void TFTPFileTransfer::Pause() const {
    // The windows go on (the cancel button among them) while the next try waits.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < PauseMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Sleeps at most 20 ms and at least 1 ms per round, so the wait ends close to PauseMs:
        // with 5 ms left it sleeps 5.
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, PauseMs - waited.elapsed())));
    }
}

// Makes one upload attempt and returns Uploaded, Failed, Cancelled or SizeMismatch; it sets
// cancelled only for a cancelled transfer.
int TFTPFileTransfer::OneTry(const QString& localFile, const QString& remotePath,
                             const TTransferWatch& watch, bool& cancelled) {
    if (!QFileInfo::exists(localFile)) {
        LastError_ = QStringLiteral("文件“%1”不存在。").arg(localFile);
        return Failed;
    }
    if (watch.Caption)
        watch.Caption(QStringLiteral("正在上传文件"));
    if (!Client_.Check(&LastError_))
        return Failed;
    const qint64 remote = Client_.RemoteSize(remotePath, &LastError_);
    // A RemoteSize of -2 ends the try as failed. Any other negative value counts as no remote
    // copy, so the upload starts at 0.
    if (remote == -2)
        return Failed;
    const qint64 total = QFileInfo(localFile).size();
    // Resumes from the remote size: with 3000 of 10000 bytes already on the server, the upload
    // starts at offset 3000 and TryStarted receives (3000, 10000).
    const qint64 offset = std::max<qint64>(0, remote);
    if (watch.TryStarted)
        watch.TryStarted(offset, total);
    bool announced = false;
    // What is handed to the connection runs ahead of what the server has: the server is
    // asked, at most four times a second, how much its copy holds, and only that is told.
    TFtpSizeProbe probe(Client_, remotePath);
    QElapsedTimer asked;
    qint64 confirmed = offset;
    bool waiting = false;
    const auto tellWaiting = [&](bool now) {
        if (now != waiting && watch.AwaitingServer)
            watch.AwaitingServer(now);
        waiting = now;
    };
    const TFtpClient::TProgress progress = [&](qint64 sent, qint64 all) {
        if (!announced && watch.Caption)
            watch.Caption(QStringLiteral("正在传输文件"));
        announced = true;
        // With 6000 bytes sent and the probe reporting 5000, confirmed becomes 5000 and the
        // waiting state is reported. confirmed never exceeds what was sent and never goes
        // backwards.
        if (sent > confirmed && (!asked.isValid() || asked.elapsed() >= 250)) {
            asked.start();
            const qint64 size = probe.Size();
            if (size > confirmed)
                confirmed = std::min(size, sent);
        }
        tellWaiting(sent > confirmed);
        // Without a Progress callback the upload is told to go on; otherwise the callback's answer
        // is passed back to Upload.
        return !watch.Progress || watch.Progress(confirmed, all);
    };
    const TFtpClient::TEnd end =
        Client_.Upload(localFile, offset, remotePath, progress, &LastError_);
    tellWaiting(false);
    if (end != TFtpClient::TEnd::Done) {
        cancelled = end == TFtpClient::TEnd::Cancelled;
        // What a broken connection left stays for the next try to go on from.
        if (end != TFtpClient::TEnd::ConnectionLost) {
            QString ignored;
            Client_.Delete(remotePath, &ignored);
        }
        return cancelled ? Cancelled : Failed;
    }
    // Success means the final remote size equals the local one. A mismatch removes the remote
    // copy, so the next try starts at 0.
    const qint64 stored = Client_.RemoteSize(remotePath, &LastError_);
    if (stored == total) {
        if (watch.Progress)
            watch.Progress(total, total);
        return Uploaded;
    }
    LastError_ = QStringLiteral("文件服务器上的文件大小（%1）与本地文件（%2）不一致。")
                     .arg(stored)
                     .arg(total);
    QString ignored;
    Client_.Delete(remotePath, &ignored);
    return SizeMismatch;
}

// Makes up to Tries attempts, pausing before each retry, and stops early on success or cancel. Any
// result but Uploaded removes the remote file, so a partial copy left by a lost connection is kept
// only between tries.
int TFTPFileTransfer::UploadFile(const QString& localFolder, const QString& name,
                                 const QString& remoteFolder, const TTransferWatch& watch) {
    QString folder = localFolder;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    const QString localFile = folder + u'/' + name;
    LastError_.clear();
    if (!QFileInfo::exists(localFile)) {
        LastError_ = QStringLiteral("文件“%1”不存在。").arg(localFile);
        return Failed;
    }
    TBusy busy;
    if (watch.Caption)
        watch.Caption(QStringLiteral("准备上传文件"));
    const QString remotePath = RemotePath(remoteFolder, name);
    int result = Failed;
    bool cancelled = false;
    for (int i = 0; i < Tries && !cancelled; ++i) {
        if (i > 0)
            Pause();
        result = OneTry(localFile, remotePath, watch, cancelled);
        if (result == Uploaded)
            break;
    }
    if (cancelled)
        result = Cancelled;
    if (result != Uploaded) {
        QString ignored;
        Client_.Delete(remotePath, &ignored);
    }
    return result;
}

// Returns 1 when the remote file was deleted, and 0 with LastError_ set when the connection check
// or the delete failed.
int TFTPFileTransfer::DeleteRemoteFile(const QString& name, const QString& remoteFolder) {
    LastError_.clear();
    if (!Client_.Check(&LastError_))
        return 0;
    return Client_.Delete(RemotePath(remoteFolder, name), &LastError_) ? 1 : 0;
}
