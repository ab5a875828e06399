#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>

#include "impdoc/scan_bind.h"
#include "platform/imaging/dialogs/image_edit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class TPageViewer;

// The document of a case that the scan-and-bind window binds pages for.
struct TScanDocCase {
    int RecID = 0;
    // The working folder of the documents window, where the pages are kept until they are
    // stored or the window closes.
    QString WorkFolder;
    int ImpDocNum = 0;
    int Page = 0;  // the page number the bound PDF takes
    QString DocName;
    // Stores the bound PDF as that page of the document; false (told) when it could not be.
    std::function<bool(const QString& pdf)> Store;
};

// "业务文档处理工具": pages are scanned or brought in as numbered JPEG files in a folder of
// their own, turned, sized or deleted, and the checked ones bound into one PDF; for a case's
// document the PDF is then stored as its page ("入库"). Accepted once something was stored.
class TScanDocForm : public QDialog {
    Q_OBJECT
  public:
    // Without a case the pages go to a folder the user chooses, named "Temp_" and the time.
    explicit TScanDocForm(QWidget* parent = nullptr,
                          std::optional<TScanDocCase> docCase = std::nullopt);
    ~TScanDocForm() override;

    // The commands, as the tool bar runs them; the files are what the file dialog gave.
    void NewImages(const QStringList& files);
    void AppendImages(const QStringList& files);
    void NewScan();
    void ContinueScan();
    // "装订": the PDF of the checked pictures; its path, or empty when none was written.
    QString Bind();
    // "入库": stores the bound PDF as the case's page; false when it was not.
    bool Store();
    void DeleteShownImage();
    void DeleteDocFiles();
    void EditShownImage(TImageOperation operation);
    // A page as a scan hands it over: saved under the next number and listed.
    void TakeScannedPage(const QImage& image);
    void ShowImage(int row);
    void SetPercentText(const QString& text);

    TScanBindPages* Pages() const { return Pages_.get(); }
    QListWidget* ImageList() const { return ImageList_; }
    QListWidget* FileList() const { return FileList_; }
    TPageViewer* Viewer() const { return Viewer_; }
    QAction* Action(const QString& name) const { return Actions_.value(name); }
    QComboBox* ScannerBox() const { return ScannerBox_; }
    QRadioButton* TwoSidedButton() const { return TwoSided_; }
    QRadioButton* ToPdfButton() const { return ToPdf_; }
    QCheckBox* StoreAtOnceBox() const { return StoreAtOnce_; }
    QCheckBox* CustomNameBox() const { return CustomName_; }
    QCheckBox* CaseBox() const { return CaseBox_; }
    QLineEdit* PercentEdit() const { return PercentEdit_; }
    const QString& PdfPath() const { return PdfPath_; }

  private:
    void CreateActions();
    void FillScanners();
    bool EnsureFolder();
    // Asks before a new start removes the folder's pictures and PDF; true to go on.
    bool ClearAsked(const QString& question);
    void Scan(bool fresh);
    void RunScan();
    void FillImageList(const QString& select = QString());
    QString ShownPath() const;
    void TestScanner();
    void done(int result) override;

    std::optional<TScanDocCase> Case_;
    std::unique_ptr<TScanBindPages> Pages_;
    std::unique_ptr<TScanNumbering> Numbering_;
    int Scanned_ = 0;  // pages of the scan in progress
    QString PdfPath_;
    QHash<QString, QAction*> Actions_;
    QListWidget* ImageList_ = nullptr;
    QListWidget* FileList_ = nullptr;
    TPageViewer* Viewer_ = nullptr;
    QComboBox* ScannerBox_ = nullptr;
    QRadioButton* TwoSided_ = nullptr;
    QRadioButton* ToPdf_ = nullptr;
    QCheckBox* StoreAtOnce_ = nullptr;
    QCheckBox* CustomName_ = nullptr;
    QCheckBox* CaseBox_ = nullptr;
    QLineEdit* PercentEdit_ = nullptr;
    QMenu* ImageMenu_ = nullptr;
};
