#include "shell/setting_form.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "data/app_path.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/prompts.h"
#include "shell/ini_options.h"

namespace {

// The upload group is never offered; the dialog shrinks by its height.
constexpr int kUploadHeight = 110;
constexpr int kWidth = 440, kFullHeight = 370;

QString IniPath() {
    return AppPath() + QLatin1String(kIniFileName);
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

    grpUpload = new QGroupBox(QStringLiteral("上传设定"), this);
    grpUpload->setGeometry(12, 222, kWidth - 24, 96);
    auto* urlLabel = new QLabel(QStringLiteral("数据交换服务地址:"), grpUpload);
    urlLabel->setGeometry(12, 26, 130, 24);
    edtWSURL = new QLineEdit(grpUpload);
    edtWSURL->setGeometry(142, 26, kWidth - 24 - 154, 24);
    auto* codeLabel = new QLabel(QStringLiteral("数据接收方单位代码:"), grpUpload);
    codeLabel->setGeometry(12, 58, 130, 24);
    edtUserCode = new QLineEdit(grpUpload);
    edtUserCode->setGeometry(142, 58, kWidth - 24 - 154, 24);

    const int buttonTop = kFullHeight - 40 - kUploadHeight;
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setGeometry(kWidth - 196, buttonTop, 84, 28);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setGeometry(kWidth - 100, buttonTop, 84, 28);
    grpUpload->hide();
    setFixedSize(kWidth, kFullHeight - kUploadHeight);

    const TIniFile ini(IniPath());
    edtWSURL->setText(ini.ReadString(QStringLiteral("DXPWS"), QStringLiteral("WSURL")));
    edtUserCode->setText(ini.ReadString(QStringLiteral("DXPWS"), QStringLiteral("UserCode")));

    connect(btnOk, &QPushButton::clicked, this, &TSettingForm::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TSettingForm::BrowseClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSettingForm::SetValues(int autoOpen, int autoName, int autoDel, const QString& picture,
                             int imageDisp) {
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
    AutoOpen_ = chkOpenAuto->isChecked() ? 1 : 0;
    AutoName_ = chkAutoName->isChecked() ? 1 : 0;
    AutoDel_ = chkDeleteMDB->isChecked() ? 1 : 0;
    ImageDisp_ = chkDispHelp->isChecked() ? 1 : 0;
    TIniFile ini(IniPath());
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"), edtWSURL->text());
    ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("UserCode"), edtUserCode->text());
    if (!ini.UpdateFile())
        ShowWarning(QStringLiteral("设置文件%1不能写入，上传设定没有保存！").arg(IniPath()));
    accept();
}

void TSettingForm::BrowseClick() {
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
