/*
 * A settings dialog for the help picture, the packaging options and the upload file server. The
 * constructor lays out fixed geometry, then fills in the hidden DXPWS values and the file-server
 * settings from the settings folder. The caller passes in the packaging flags and the picture with
 * SetValues and reads them back after the dialog closes. OkClick writes only the DXPWS keys and
 * the file-server settings itself; the flags stay in the fields for the caller.
 */
#include "shell/setting_form.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "data/app_path.h"
#include "packaging/upload.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/prompts.h"
#include "shell/ini_options.h"

namespace {

// Each group box is kWidth - 24 = 416 wide, and the other widths are worked out from that.
constexpr int kWidth = 440, kHeight = 436;

QString IniPath() {
    return SettingsPath() + QLatin1String(kIniFileName);
}

}  // namespace

TSettingForm::TSettingForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("电子报件设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* help = new QGroupBox(QStringLiteral("帮助图片"), this);
    help->setGeometry(12, 10, kWidth - 24, 90);
    auto* helpLabel = new QLabel(QStringLiteral("帮助文件图像位置:"), help);
    helpLabel->setGeometry(12, 26, 120, 24);
    edtHelpJPG = new QLineEdit(help);
    edtHelpJPG->setReadOnly(true);
    // The edit is 416 - 132 - 48 = 236 wide (x 132 to 368), and the browse button sits at x 374.
    edtHelpJPG->setGeometry(132, 26, kWidth - 24 - 132 - 48, 24);
    btnBrowse = new QPushButton(QStringLiteral("..."), help);
    btnBrowse->setGeometry(kWidth - 24 - 42, 26, 30, 24);
    btnBrowse->setAutoDefault(false);
    chkDispHelp = new QCheckBox(QStringLiteral("显示图像帮助"), help);
    chkDispHelp->setGeometry(12, 58, 200, 22);

    auto* package = new QGroupBox(QStringLiteral("打包设定"), this);
    package->setGeometry(12, 108, kWidth - 24, 106);
    chkOpenAuto = new QCheckBox(QStringLiteral("解包后自动打开"), package);
    chkOpenAuto->setGeometry(12, 24, 300, 22);
    chkDeleteMDB = new QCheckBox(QStringLiteral("打包后删除原始文件"), package);
    chkDeleteMDB->setGeometry(12, 50, 300, 22);
    chkAutoName = new QCheckBox(QStringLiteral("打包文件自动与数据库文件同名"), package);
    chkAutoName->setGeometry(12, 76, 300, 22);

    // The file server that "上传数据包" sends packages to.
    grpUpload = new QGroupBox(QStringLiteral("上传设定"), this);
    grpUpload->setGeometry(12, 222, kWidth - 24, 160);
    // The edit pointer is taken by reference so each call fills in its member field. The label
    // sits at x 12, 100 wide, and the edit starts at x 112.
    const auto row = [this](int top, const QString& label, QLineEdit*& edit, int width) {
        auto* l = new QLabel(label, grpUpload);
        l->setGeometry(12, top, 100, 24);
        edit = new QLineEdit(grpUpload);
        edit->setGeometry(112, top, width, 24);
    };
    // With wide = 292, the host edit spans x 112 to 294, the port label starts at 304 and the port
    // edit spans x 348 to 404, all within the 416-wide box.
    const int wide = kWidth - 24 - 124;
    row(24, QStringLiteral("文件服务器:"), edtFtpHost, wide - 110);
    auto* portLabel = new QLabel(QStringLiteral("端口:"), grpUpload);
    portLabel->setGeometry(112 + wide - 100, 24, 40, 24);
    edtFtpPort = new QLineEdit(grpUpload);
    edtFtpPort->setGeometry(112 + wide - 56, 24, 56, 24);
    edtFtpPort->setValidator(new QIntValidator(1, 65535, edtFtpPort));
    row(56, QStringLiteral("用户名:"), edtFtpUser, wide);
    row(88, QStringLiteral("密码:"), edtFtpPassword, wide);
    edtFtpPassword->setEchoMode(QLineEdit::Password);
    row(120, QStringLiteral("上传文件夹:"), edtFtpFolder, wide);
    // The data exchange service of the workflow system is kept in the settings file; this
    // system has no such service to name.
    edtWSURL = new QLineEdit(this);
    // The hidden edits carry the DXPWS values from the read in the constructor to the write in
    // OkClick unchanged.
    edtWSURL->hide();
    edtUserCode = new QLineEdit(this);
    edtUserCode->hide();

    // This puts the buttons at y 392, leaving 16 pixels below their 28-pixel height.
    const int buttonTop = kHeight - 44;
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setGeometry(kWidth - 196, buttonTop, 84, 28);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setGeometry(kWidth - 100, buttonTop, 84, 28);
    setFixedSize(kWidth, kHeight);

    const TIniFile ini(IniPath());
    edtWSURL->setText(ini.ReadString(QStringLiteral("DXPWS"), QStringLiteral("WSURL")));
    edtUserCode->setText(ini.ReadString(QStringLiteral("DXPWS"), QStringLiteral("UserCode")));
    const TFileServerSettings server = ReadFileServerSettings(SettingsPath());
    edtFtpHost->setText(server.Server.Host);
    edtFtpPort->setText(QString::number(server.Server.Port));
    // A stored user of "Anonymous" is shown as an empty field.
    edtFtpUser->setText(server.Server.User == u"Anonymous" ? QString() : server.Server.User);
    edtFtpPassword->setText(server.Server.Password);
    edtFtpFolder->setText(server.Folder);

    connect(btnOk, &QPushButton::clicked, this, &TSettingForm::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TSettingForm::BrowseClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSettingForm::SetValues(int autoOpen, int autoName, int autoDel, const QString& picture,
                             int imageDisp) {
    // The raw values are kept as well, so a cancelled dialog still gives back what was passed in.
    chkOpenAuto->setChecked(autoOpen >= 1);
    chkAutoName->setChecked(autoName >= 1);
    chkDeleteMDB->setChecked(autoDel >= 1);
    edtHelpJPG->setText(picture);
    chkDispHelp->setChecked(imageDisp >= 1);
    AutoOpen_ = autoOpen;
    AutoName_ = autoName;
    AutoDel_ = autoDel;
    ImageDisp_ = imageDisp;
}

QString TSettingForm::Picture() const {
    return edtHelpJPG->text();
}

void TSettingForm::OkClick() {
    // On OK the check boxes are turned back into 0 or 1.
    AutoOpen_ = chkOpenAuto->isChecked() ? 1 : 0;
    AutoName_ = chkAutoName->isChecked() ? 1 : 0;
    AutoDel_ = chkDeleteMDB->isChecked() ? 1 : 0;
    ImageDisp_ = chkDispHelp->isChecked() ? 1 : 0;
    TIniFile ini(IniPath());
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"), edtWSURL->text());
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), edtUserCode->text());
    bool saved = ini.UpdateFile();
    TFileServerSettings server;
    server.Server.Host = edtFtpHost->text().trimmed();
    // An empty or non-numeric port makes toInt return 0, which falls back to 21.
    server.Server.Port = edtFtpPort->text().toInt() > 0 ? edtFtpPort->text().toInt() : 21;
    server.Server.User = edtFtpUser->text().trimmed();
    server.Server.Password = edtFtpPassword->text();
    server.Folder = edtFtpFolder->text().trimmed();
    // WriteFileServerSettings comes first in the &&, so it runs even when the ini write failed. A
    // failure in either write gives the one warning.
    saved = WriteFileServerSettings(SettingsPath(), server) && saved;
    if (!saved)
        ShowWarning(QStringLiteral("设置文件%1不能写入，上传设定没有保存！").arg(IniPath()));
    // The dialog is accepted even when saving failed, so the caller still picks up the flags.
    accept();
}

void TSettingForm::BrowseClick() {
    // The question is asked again until an existing file is chosen or the dialog is cancelled.
    for (;;) {
        const QString chosen = Prompts().OpenFile(
            QStringLiteral("选择帮助图片"),
            edtHelpJPG->text().isEmpty() ? AppPath() : edtHelpJPG->text(),
            QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
        if (chosen.isEmpty())
            return;
        if (QFileInfo(chosen).isFile()) {
            edtHelpJPG->setText(chosen);
            return;
        }
        ShowInfo(QStringLiteral("选择的文件不存在！"));
    }
}
