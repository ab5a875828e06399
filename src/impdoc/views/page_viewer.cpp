/*
 * Shows one page file in one of four views held in a stacked layout: blank, image, PDF and an icon
 * list. Show first calls Clear, which resets all of them, then picks a view by KindOfFile. Kind_
 * and Path_ are set only when that view succeeds, so a failed Show leaves the viewer blank with
 * kind None. The zoom calls go only to the image view, whose PercentChanged is rounded and passed
 * on. A large picture is first decoded reduced to its fitted size, with a loader the image view
 * calls when the zoom needs more detail.
 */
#include "impdoc/views/page_viewer.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStackedLayout>
#include <cmath>

#include "impdoc/views/file_icon_cache.h"
#include "impdoc/views/image_view.h"
#include "impdoc/views/viewer_image.h"

TPageViewer::TPageViewer(QWidget* parent, TFileIconCache* icons)
    : QWidget(parent),
      OwnIcons_(icons ? nullptr : std::make_unique<TFileIconCache>()),
      Icons_(icons ? icons : OwnIcons_.get()),
      Stack_(new QStackedLayout(this)),
      Blank_(new QWidget(this)),
      ImpImage_(new TImageView(this)),
      PdfDocument_(new QPdfDocument(this)),
      ImpPdf_(new QPdfView(this)),
      ImpList_(new QListWidget(this)) {
    // Named so that the views can be found by name.
    ImpImage_->setObjectName(QStringLiteral("ImpImage"));
    ImpPdf_->setObjectName(QStringLiteral("ImpPdf"));
    ImpList_->setObjectName(QStringLiteral("ImpList"));
    ImpPdf_->setDocument(PdfDocument_);
    ImpPdf_->setPageMode(QPdfView::PageMode::MultiPage);
    ImpPdf_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    ImpList_->setViewMode(QListView::IconMode);
    ImpList_->setMovement(QListView::Static);
    ImpList_->setIconSize(QSize(32, 32));
    ImpList_->setWordWrap(true);
    // Added first, so the blank view is the one shown at the start.
    Stack_->addWidget(Blank_);
    Stack_->addWidget(ImpImage_);
    Stack_->addWidget(ImpPdf_);
    Stack_->addWidget(ImpList_);
    connect(ImpImage_, &TImageView::PercentChanged, this,
            [this](double percent) { emit PercentChanged(qRound(percent)); });
    // Path_ is read at the double click, so the request carries the file shown at that moment.
    connect(ImpList_, &QListWidget::itemDoubleClicked, this, [this] { emit OpenRequested(Path_); });
}

TPageViewer::~TPageViewer() = default;

TPageViewer::TPageKind TPageViewer::KindOfFile(const QString& path) {
    // Upper-cased, so that jpg and JPG both match; a name without a suffix gives an empty
    // extension and is shown as an icon.
    const QString extension = QFileInfo(path).suffix().toUpper();
    static const QStringList kPictures = {
        QStringLiteral("ICO"),  QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIF"),
        QStringLiteral("TIFF"), QStringLiteral("PCX"), QStringLiteral("TGA")};
    if (kPictures.contains(extension))
        return TPageKind::Image;
    if (extension == QLatin1String("PDF"))
        return TPageKind::Pdf;
    return TPageKind::Icon;
}

bool TPageViewer::Show(const QString& path, const QString& caption) {
    // Cleared first, so a failed show leaves the blank view and kind None.
    Clear();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    const TPageKind kind = KindOfFile(path);
    switch (kind) {
        case TPageKind::Image:
            if (!ShowImage(path))
                return false;
            break;
        case TPageKind::Pdf:
            if (!ShowPdf(path))
                return false;
            break;
        case TPageKind::Icon:
        // KindOfFile never returns None; it is listed so that the switch covers every kind.
        case TPageKind::None:
            ShowIcon(path, caption);
            break;
    }
    Kind_ = kind;
    Path_ = path;
    return true;
}

void TPageViewer::Clear() {
    Stack_->setCurrentWidget(Blank_);
    ImpImage_->Clear();
    PdfDocument_->close();
    ImpList_->clear();
    Kind_ = TPageKind::None;
    Path_.clear();
}

bool TPageViewer::ShowImage(const QString& path) {
    // Shown first, so that the view has the size the picture is fitted into.
    Stack_->setCurrentWidget(ImpImage_);
    // The stack has no geometry while the viewer is not laid out; the view then keeps its own
    // size.
    if (!Stack_->geometry().isEmpty())
        ImpImage_->setGeometry(Stack_->geometry());
    const QSize full = ViewerImageSize(path);
    // In device pixels, to compare with the picture's pixels.
    const QSize area = ImpImage_->maximumViewportSize() * ImpImage_->devicePixelRatioF();
    QImage picture;
    if (full.isValid() && !area.isEmpty()) {
        const double scale =
            std::min(double(area.width()) / full.width(), double(area.height()) / full.height());
        // A page is first shown fitted, and a large scan fitted needs a fraction of its
        // pixels: those are decoded now, the rest when the zoom asks for them.
        if (scale < 1.0)
            picture = LoadViewerImage(path, QSize(int(std::ceil(full.width() * scale)),
                                                  int(std::ceil(full.height() * scale))));
    }
    // A scale of 1 or more, an unknown size, or a failed reduced read falls back to reading the
    // whole picture.
    if (picture.isNull())
        picture = LoadViewerImage(path);
    if (picture.isNull()) {
        Stack_->setCurrentWidget(Blank_);
        return false;
    }
    // The loader keeps its own copy of the path; fit = true, so each page is shown fitted at
    // first.
    ImpImage_->SetPicture(
        picture, full.isValid() ? full : picture.size(), [path] { return LoadViewerImage(path); },
        true);
    return true;
}

bool TPageViewer::ShowPdf(const QString& path) {
    // A document without pages also counts as a failure; closing it keeps nothing half loaded.
    if (PdfDocument_->load(path) != QPdfDocument::Error::None || PdfDocument_->pageCount() < 1) {
        PdfDocument_->close();
        return false;
    }
    Stack_->setCurrentWidget(ImpPdf_);
    // Starts at the first page and keeps the zoom in use.
    ImpPdf_->pageNavigator()->jump(0, QPointF(), ImpPdf_->zoomFactor());
    return true;
}

void TPageViewer::ShowIcon(const QString& path, const QString& caption) {
    // The list owns the new item, and Clear() removes it.
    new QListWidgetItem(Icons_->IconOf(path), caption, ImpList_);
    Stack_->setCurrentWidget(ImpList_);
}

double TPageViewer::Percent() const {
    return ImpImage_->Percent();
}

void TPageViewer::ZoomIn() {
    // At 100 percent ZoomIn goes to 125 and ZoomOut to 75; at 250 ZoomIn would give 312.5, over
    // 300, so it does nothing.
    const double percent = Percent() * 1.25;
    if (percent <= MaxPercent_)
        ImpImage_->SetPercent(percent);
}

void TPageViewer::ZoomOut() {
    const double percent = Percent() * 0.75;
    if (percent >= kMinPercent)
        ImpImage_->SetPercent(percent);
}

void TPageViewer::ActualSize() {
    ImpImage_->SetPercent(100.0);
}

void TPageViewer::FitPage() {
    ImpImage_->FitPage();
}

void TPageViewer::SetPercent(const QString& text) {
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    // Text such as "", "abc", "-5" or "50%" gives 100; " 50 " gives 50.
    ImpImage_->SetPercent(ok && percent > 0 ? percent : 100.0);
}

QImage TPageViewer::CurrentImage() const {
    // Image() is called through the pointer, so even here a reduced copy can be replaced by the
    // whole picture.
    return Kind_ == TPageKind::Image ? ImpImage_->Image() : QImage();
}

// Path_ is left as it was, so FileName still names the file last shown.
void TPageViewer::SetImage(const QImage& image) {
    Stack_->setCurrentWidget(ImpImage_);
    ImpImage_->SetImage(image);
    Kind_ = TPageKind::Image;
}
