#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QAction;
class QScrollArea;
class TDBImage;
class TDataSource;

// The picture editor "编辑图片" of a picture field: loads a bitmap (or a JPEG, where the
// field's control keeps JPEG pictures) of at most 512000 bytes, clears the picture, and
// stores the result in the bound column on "保存退出".
class TInSheetImageEditForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr qint64 kMaxFileSize = 512000;
    enum class TZoomMode { ActualSize, WholePicture, Percent };

    explicit TInSheetImageEditForm(QWidget* parent = nullptr);

    // True for the picture control that stores JPEG, false for the plain bitmap control.
    bool JpegAllowed = false;

    // Binds the hidden picture control to the column and shows its current picture.
    void Bind(TDataSource* source, const QString& fieldName);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return ReadOnly_; }

    // "加载图片": asks for a file, then takes it as LoadPicture does.
    void ChoosePicture();
    // Checks a chosen file (type, size, readable picture); a refused file forgets the
    // file chosen before.
    bool LoadPicture(const QString& path);
    // "删除图片".
    void ClearPicture();
    // "保存退出": writes the chosen file, or the clearing, into the column and posts the row.
    bool SaveAndClose();

    void ZoomIn();
    void ZoomOut();
    void SetActualSize();
    void SetWholePicture();
    // Percentage mode at the given percentage.
    void SetZoomPercent(double percent);
    TZoomMode ZoomMode() const { return ZoomMode_; }
    // The percentage the viewer shows the picture at now.
    double ZoomPercent() const;

    const QString& ChosenFile() const { return ChosenFile_; }
    bool Cleared() const { return Cleared_; }
    const QImage& Picture() const { return Picture_; }

    QAction* LoadAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* SaveAction = nullptr;
    QAction* CancelAction = nullptr;
    QAction* ZoomInAction = nullptr;
    QAction* ZoomOutAction = nullptr;
    QAction* ActualSizeAction = nullptr;
    QAction* WholePictureAction = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowPicture();

    TDBImage* DBImage_ = nullptr;
    QScrollArea* Viewer_ = nullptr;
    QWidget* ImpImage_ = nullptr;
    QImage Picture_;
    QString ChosenFile_;
    bool Cleared_ = false;
    bool ReadOnly_ = false;
    TZoomMode ZoomMode_ = TZoomMode::WholePicture;
    double Percent_ = 100;
};
