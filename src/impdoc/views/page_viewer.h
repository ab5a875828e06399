#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class QListWidget;
class QPdfDocument;
class QPdfView;
class QStackedLayout;
class TFileIconCache;
class TImageView;

// Shows one page file of a required document in the view that suits it: pictures in the
// image view (with zoom), PDF files in the PDF view, anything else as its icon in a list of
// one item.
class TPageViewer : public QWidget {
    Q_OBJECT
  public:
    enum class TPageKind { None, Image, Pdf, Icon };

    // Icons come from `icons` when given (the caller's page list shares them), else from a
    // cache of the viewer's own.
    explicit TPageViewer(QWidget* parent = nullptr, TFileIconCache* icons = nullptr);
    ~TPageViewer() override;

    // The view a file is shown in, by its extension: ICO, JPG, BMP, TIF, TIFF, PCX and TGA
    // are pictures, PDF (any case) is a PDF file, anything else is shown as an icon.
    static TPageKind KindOfFile(const QString& path);

    // Shows the file; `caption` is the text under its icon. False when the file is missing or
    // cannot be read as what its extension says; nothing is shown then.
    bool Show(const QString& path, const QString& caption);
    // Shows nothing.
    void Clear();
    TPageKind Kind() const { return Kind_; }
    QString FileName() const { return Path_; }

    // Zoom of the image view, in percent of the picture's size.
    static constexpr double kMaxPercent = 300.0;
    static constexpr double kMinPercent = 10.0;
    double Percent() const;
    // The largest zoom that ZoomIn goes to (kMaxPercent unless set).
    void SetMaxPercent(double percent) { MaxPercent_ = percent; }
    // By a quarter more, unless that exceeds the largest zoom.
    void ZoomIn();
    // By a quarter less, unless that falls below kMinPercent.
    void ZoomOut();
    void ActualSize();
    // Fits the picture into the view.
    void FitPage();
    // The percentage typed into a percent box; 100 when it is no positive number.
    void SetPercent(const QString& text);

    // The picture shown, whole; null when no picture is shown.
    QImage CurrentImage() const;
    // Shows an edited picture in place of the one shown.
    void SetImage(const QImage& image);

    TImageView* ImpImage() const { return ImpImage_; }
    QPdfView* ImpPdf() const { return ImpPdf_; }
    QListWidget* ImpList() const { return ImpList_; }

  signals:
    // The zoom changed; `percent` is rounded for a percent box.
    void PercentChanged(int percent);
    // The icon of a file shown as an icon was double-clicked: the caller opens the file.
    void OpenRequested(const QString& path);

  private:
    bool ShowImage(const QString& path);
    bool ShowPdf(const QString& path);
    void ShowIcon(const QString& path, const QString& caption);

    std::unique_ptr<TFileIconCache> OwnIcons_;
    TFileIconCache* Icons_;
    QStackedLayout* Stack_;
    QWidget* Blank_;
    TImageView* ImpImage_;
    QPdfDocument* PdfDocument_;
    QPdfView* ImpPdf_;
    QListWidget* ImpList_;
    TPageKind Kind_ = TPageKind::None;
    double MaxPercent_ = kMaxPercent;
    QString Path_;
};
