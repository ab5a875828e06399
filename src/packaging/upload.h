#pragma once

#include <QDialog>

#include "packaging/ftp_transfer.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The file server that packages are uploaded to, as the settings dialog keeps it: host, port,
// login and folder in Filora.Ini (section "FileServer"), the password in a file of its own
// beside it that only its owner may read.
struct TFileServerSettings {
    TFtpServer Server;
    QString Folder;
    // How often an upload is tried and how long it waits between tries ("Tries" and
    // "RetryPause" in milliseconds; only the settings file sets them).
    int Tries = 10;
    int PauseMs = 1000;
    bool Configured() const { return !Server.Host.trimmed().isEmpty(); }
};
TFileServerSettings ReadFileServerSettings(const QString& appPath);
// False when a file cannot be written.
bool WriteFileServerSettings(const QString& appPath, const TFileServerSettings& settings);
inline constexpr const char* kFileServerPasswordFile = "FileServer.pwd";

// "文件传输进度": the bar, "已完成：" with the percentage, and "取消(&C)", which stops the
// transfer and hides the window.
class TFileTransProgressForm : public QDialog {
    Q_OBJECT
  public:
    explicit TFileTransProgressForm(QWidget* parent = nullptr);

    QProgressBar* Bar() const { return Bar_; }
    QLabel* Percent() const { return Percent_; }
    QPushButton* CancelButton() const { return Cancel_; }
    bool Cancelled() const { return Cancelled_; }
    void Cancel();

    // What a transfer reports to this window.
    TTransferWatch Watch();

  private:
    QProgressBar* Bar_;
    QLabel* Percent_;
    QPushButton* Cancel_;
    bool Cancelled_ = false;
    QString Confirmed_ = QStringLiteral("0%");
    bool Waiting_ = false;
};
