#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The settings dialog: the help picture, the packaging options and the file server that
// packages are uploaded to. The caller passes the current values in and reads them back after
// "确定".
class TSettingForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSettingForm(QWidget* parent = nullptr);

    void SetValues(int autoOpen, int autoName, int autoDel, const QString& picture, int imageDisp);
    int AutoOpen() const { return AutoOpen_; }
    int AutoName() const { return AutoName_; }
    int AutoDel() const { return AutoDel_; }
    int ImageDisp() const { return ImageDisp_; }
    QString Picture() const;

    QLineEdit* edtHelpJPG = nullptr;
    QPushButton* btnBrowse = nullptr;
    QCheckBox* chkDispHelp = nullptr;
    QCheckBox* chkOpenAuto = nullptr;
    QCheckBox* chkDeleteMDB = nullptr;
    QCheckBox* chkAutoName = nullptr;
    QGroupBox* grpUpload = nullptr;
    QLineEdit* edtFtpHost = nullptr;
    QLineEdit* edtFtpPort = nullptr;
    QLineEdit* edtFtpUser = nullptr;
    QLineEdit* edtFtpPassword = nullptr;
    QLineEdit* edtFtpFolder = nullptr;
    QLineEdit* edtWSURL = nullptr;
    QLineEdit* edtUserCode = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Runs "确定(&O)": keeps the choices and writes the upload settings (the password to a
    // file of its own).
    void OkClick();
    // Runs "...": asks for the picture until an existing file is chosen or the user cancels.
    void BrowseClick();

  private:
    int AutoOpen_ = 0;
    int AutoName_ = 0;
    int AutoDel_ = 0;
    int ImageDisp_ = 0;
};
