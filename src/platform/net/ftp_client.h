#pragma once

#include <QString>
#include <functional>

// Where files go: an FTP server and the login on it.
struct TFtpServer {
    QString Host;
    int Port = 21;
    QString User = QStringLiteral("Anonymous");
    QString Password;
};

// One FTP server spoken to with libcurl. Explicit TLS is used when the server offers it (its
// certificate is checked then); otherwise the connection stays plain. Remote paths are
// relative to the login folder, their parts separated by "/" or "\".
class TFtpClient {
  public:
    explicit TFtpClient(TFtpServer server) : Server_(std::move(server)) {}

    // Bytes sent so far of the bytes to send; false stops the transfer.
    using TProgress = std::function<bool(qint64 done, qint64 total)>;

    // Whether the server answers and takes the login. False with the reason in error.
    bool Check(QString* error) const;
    // The size of a remote file; -1 when it is not there, -2 (with the reason) when the server
    // could not be asked.
    qint64 RemoteSize(const QString& remotePath, QString* error) const;
    // How a transfer ended.
    enum class TEnd { Done, Cancelled, ConnectionLost, Refused };
    // Sends a local file from `offset` on, appended to the remote file when offset > 0, and
    // creates the remote folders that are missing. Anything but Done comes with the reason:
    // stopped by progress, the connection broke off (what arrived stays on the server), or
    // the server or the local file refused.
    TEnd Upload(const QString& localFile, qint64 offset, const QString& remotePath,
                const TProgress& progress, QString* error) const;
    // Deletes a remote file. False with the reason.
    bool Delete(const QString& remotePath, QString* error) const;

    // The server's URL of a remote path, each part percent-encoded.
    QString Url(const QString& remotePath) const;

  private:
    friend class TFtpSizeProbe;
    TFtpServer Server_;
};

// Asks the server for the size of one remote file, again and again over one connection kept
// open, while a transfer of that file runs on another: what the server has written is what it
// has received.
class TFtpSizeProbe {
  public:
    TFtpSizeProbe(const TFtpClient& client, const QString& remotePath);
    ~TFtpSizeProbe();
    TFtpSizeProbe(const TFtpSizeProbe&) = delete;
    TFtpSizeProbe& operator=(const TFtpSizeProbe&) = delete;
    // The size now; -1 when the file is not there (yet), -2 when the server could not be asked.
    qint64 Size();

  private:
    void* Handle_ = nullptr;
};
