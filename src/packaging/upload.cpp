/*
 * Keeps the file server settings and shows upload progress. Host, port, user and folder go to an
 * ini file in the application folder, while the password sits in a separate file beside it that is
 * readable only by its owner. Reading fills in defaults for missing or invalid values. The
 * progress dialog hands a transfer a set of callbacks from Watch: a caption starts or continues a
 * run, TryStarted places the bar at a resumed offset, Progress moves it and reports cancellation,
 * and AwaitingServer toggles a waiting note after the percentage.
 */
#include "packaging/upload.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "platform/settings/ini_file.h"

namespace {

const QString kSection = QStringLiteral("FileServer");

QString IniPath(const QString& appPath) {
    return QDir(appPath).filePath(QStringLiteral("Filora.Ini"));
}

QString PasswordPath(const QString& appPath) {
    return QDir(appPath).filePath(QLatin1String(kFileServerPasswordFile));
}

}  // namespace

TFileServerSettings ReadFileServerSettings(const QString& appPath) {
    TFileServerSettings s;
    const TIniFile ini(IniPath(appPath));
    s.Server.Host = ini.ReadString(kSection, QStringLiteral("Host")).trimmed();
    s.Server.Port = ini.ReadInteger(kSection, QStringLiteral("Port"), 21);
    // A port of zero or below falls back to 21.
    if (s.Server.Port <= 0)
        s.Server.Port = 21;
    const QString user = ini.ReadString(kSection, QStringLiteral("User")).trimmed();
    s.Server.User = user.isEmpty() ? QStringLiteral("Anonymous") : user;
    s.Folder = ini.ReadString(kSection, QStringLiteral("Folder")).trimmed();
    s.Tries = std::max(1, ini.ReadInteger(kSection, QStringLiteral("Tries"), 10));
    s.PauseMs = std::max(0, ini.ReadInteger(kSection, QStringLiteral("RetryPause"), 1000));
    QFile password(PasswordPath(appPath));
    // Only a named user gets a password, and only the first line of the file, trimmed; the
    // Anonymous default gets none.
    if (!user.isEmpty() && password.open(QIODevice::ReadOnly))
        s.Server.Password = QString::fromUtf8(password.readLine()).trimmed();
    return s;
}

bool WriteFileServerSettings(const QString& appPath, const TFileServerSettings& s) {
    TIniFile ini(IniPath(appPath));
    ini.WriteString(kSection, QStringLiteral("Host"), s.Server.Host.trimmed());
    ini.WriteInteger(kSection, QStringLiteral("Port"), s.Server.Port);
    ini.WriteString(kSection, QStringLiteral("User"), s.Server.User.trimmed());
    ini.WriteString(kSection, QStringLiteral("Folder"), s.Folder.trimmed());
    // The password is still written when the ini update fails; the result is false if either write
    // fails.
    bool ok = ini.UpdateFile();
    // The password never goes into the shared settings file.
    QSaveFile password(PasswordPath(appPath));
    if (!password.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile writes to a temporary file and only replaces the real one on commit, so the
    // permissions set here apply before any password reaches the target name.
    password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    password.write(s.Server.Password.toUtf8() + '\n');
    // The commit comes first so that it runs even when the ini update has already failed.
    ok = password.commit() && ok;
    return ok;
}

TFileTransProgressForm::TFileTransProgressForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("文件传输进度"));
    // These flags give a title bar with no close button, so Cancel is the only way to leave the
    // window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    Bar_ = new QProgressBar(frame);
    // TryStarted later switches to 0..1000 for finer steps.
    Bar_->setRange(0, 100);
    Bar_->setTextVisible(false);
    inner->addWidget(Bar_);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("已完成："), frame));
    Percent_ = new QLabel(QStringLiteral("0%"), frame);
    line->addWidget(Percent_);
    line->addStretch();
    inner->addLayout(line);
    layout->addWidget(frame);
    Cancel_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    Cancel_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cancel_);
    layout->addLayout(buttons);
    connect(Cancel_, &QPushButton::clicked, this, &TFileTransProgressForm::Cancel);
    setFixedWidth(360);
}

void TFileTransProgressForm::Cancel() {
    // The Progress callback then returns false, which is how the transfer learns it should stop.
    Cancelled_ = true;
    hide();
}

TTransferWatch TFileTransProgressForm::Watch() {
    TTransferWatch w;
    w.Caption = [this](const QString& caption) {
        setWindowTitle(caption);
        // This caption starts a new run: it clears any earlier cancel and resets the bar, the
        // percentage and the waiting note.
        if (caption == u"准备上传文件") {
            Cancelled_ = false;
            Cancel_->setEnabled(false);
            Bar_->setValue(0);
            Confirmed_ = QStringLiteral("0%");
            Waiting_ = false;
            Percent_->setText(Confirmed_);
            show();
        } else {
            Cancel_->setEnabled(true);
        }
        // Repaints the window during a blocking transfer and lets a click on Cancel be handled.
        QApplication::processEvents();
    };
    w.TryStarted = [this](qint64 offset, qint64 total) {
        Bar_->setRange(0, 1000);
        // An offset of 3 MB out of 12 MB gives 250, so a resumed try starts a quarter of the way
        // along.
        Bar_->setValue(total > 0 ? static_cast<int>(offset * 1000 / total) : 0);
    };
    // The bar and the percentage show what the server has confirmed; while bytes sent wait
    // for that, the window says so.
    w.Progress = [this](qint64 done, qint64 total) {
        if (total > 0) {
            Bar_->setValue(static_cast<int>(done * 1000 / total));
            // Integer division truncates: 2047 of 2048 bytes shows 99%.
            Confirmed_ = QStringLiteral("%1%").arg(done * 100 / total);
            Percent_->setText(Waiting_ ? Confirmed_ + QStringLiteral("，正在等待服务器确认")
                                       : Confirmed_);
        }
        QApplication::processEvents();
        return !Cancelled_;
    };
    w.AwaitingServer = [this](bool waiting) {
        // Kept so that the next Progress update still shows the note.
        Waiting_ = waiting;
        Percent_->setText(waiting ? Confirmed_ + QStringLiteral("，正在等待服务器确认")
                                  : Confirmed_);
    };
    return w;
}
