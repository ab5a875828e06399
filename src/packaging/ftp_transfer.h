#pragma once

#include <QString>
#include <functional>

#include "platform/net/ftp_client.h"

// What an upload tells while it runs, and how it is cancelled: the progress window's part.
struct TTransferWatch {
    // The window's caption: "准备上传文件", "正在上传文件", "正在传输文件".
    std::function<void(const QString& caption)> Caption;
    // A try starts: the bytes already on the server, of the file's size.
    std::function<void(qint64 offset, qint64 total)> TryStarted;
    // Bytes the server has confirmed (its copy has them) so far; false cancels.
    std::function<bool(qint64 done, qint64 total)> Progress;
    // Whether bytes were sent that the server has not confirmed yet.
    std::function<void(bool waiting)> AwaitingServer;
};

// Uploads files to the file server, resuming from what a broken try left there and checking
// the size afterwards, and deletes files there.
class TFTPFileTransfer {
  public:
    enum TResult : int { Uploaded = 1, SizeMismatch = 0, Failed = -1, Cancelled = -2 };

    explicit TFTPFileTransfer(TFtpServer server) : Client_(std::move(server)) {}

    int Tries = 10;
    int PauseMs = 1000;

    // Uploads localFolder/name into remoteFolder (made when missing, "\" or "/" between its
    // levels). Up to Tries tries with a pause between them; each starts where the server's copy
    // ends. A result other than Uploaded leaves no file on the server.
    int UploadFile(const QString& localFolder, const QString& name, const QString& remoteFolder,
                   const TTransferWatch& watch = {});
    // 1 when the file was deleted, 0 when the server could not be reached or refused.
    int DeleteRemoteFile(const QString& name, const QString& remoteFolder);

    // What went wrong last, for a message or the log.
    const QString& LastError() const { return LastError_; }

  private:
    int OneTry(const QString& localFile, const QString& remotePath, const TTransferWatch& watch,
               bool& cancelled);
    void Pause() const;

    TFtpClient Client_;
    QString LastError_;
};
