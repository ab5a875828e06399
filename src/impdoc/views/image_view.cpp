/*
 * Holds one picture, possibly a reduced copy together with a loader for the whole one, and draws
 * it in the viewport at Percent_ of the full size. SetPicture and the zoom setters all end in
 * ApplyPercent. ApplyPercent keeps the middle of the view in place, lets EnsureDetail decide
 * whether the copy still holds enough pixels, and sizes the scroll bars from ContentSize. Once the
 * whole picture has been read, by Image() or by a zoom that needs it, the loader is dropped and
 * Complete_ stays true until the next SetPicture. paintEvent centres a side smaller than the view
 * and otherwise offsets the picture by the scroll values.
 */
#include "impdoc/views/image_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TImageView::SetPicture(const QImage& picture, const QSize& fullSize,
                            std::function<QImage()> loadFull, bool fit) {
    Picture_ = picture;
    FullSize_ = fullSize.isValid() ? fullSize : picture.size();
    LoadFull_ = std::move(loadFull);
    // Complete when there is no loader to call, or when the picture given already has the full
    // size; Image() then returns Picture_ without reading anything.
    Complete_ = !LoadFull_ || picture.size() == FullSize_;
    // Dropped so that paintEvent scales the new picture, even when the size shown stays the same.
    Scaled_ = QImage();
    // Once on, fitting stays on across pictures: fit = false keeps a fitting view fitting, and
    // only SetPercent turns it off.
    Fitting_ = Fitting_ || fit;
    if (Fitting_)
        Refit();
    else
        ApplyPercent(Percent_);
}

void TImageView::SetImage(const QImage& image) {
    SetPicture(image, image.size(), {}, false);
}

void TImageView::Clear() {
    SetPicture(QImage(), QSize(), {}, false);
}

QImage TImageView::Image() {
    // Non-const: on a reduced copy the first call reads the whole picture. The loader is dropped
    // whether or not the read worked, so a failed read is not tried again.
    if (!Complete_) {
        const QImage full = LoadFull_();
        // A file gone meanwhile leaves the reduced copy as the best there is.
        if (!full.isNull()) {
            Picture_ = full;
            FullSize_ = full.size();
            Scaled_ = QImage();
        }
        Complete_ = true;
        LoadFull_ = {};
        // FullSize_ may now be the size really read, so the scroll ranges are computed again.
        UpdateScrollBars();
    }
    return Picture_;
}

void TImageView::SetPercent(double percent) {
    Fitting_ = false;
    ApplyPercent(percent);
}

void TImageView::FitPage() {
    Fitting_ = true;
    Refit();
}

void TImageView::Refit() {
    const QSize area = maximumViewportSize();
    // With no picture, or a view not laid out yet, the zoom in use is applied again instead of
    // dividing by zero.
    if (FullSize_.isEmpty() || area.isEmpty()) {
        ApplyPercent(Percent_);
        return;
    }
    // The smaller ratio fits both sides: a 4000x3000 picture in an 800x800 area gives min(0.2,
    // 0.267) = 0.2, that is 20 percent.
    const double scale = std::min(double(area.width()) / FullSize_.width(),
                                  double(area.height()) / FullSize_.height());
    ApplyPercent(scale * 100.0);
}

void TImageView::ApplyPercent(double percent) {
    // The negated test turns away NaN as well as zero and negative values.
    if (!(percent > 0))
        return;
    // The point in the middle of the view stays there.
    const QSize oldContent = ContentSize();
    const QSize view = viewport()->size();
    // The middle of the view as a fraction of the old content, or the middle of the picture when
    // there was none. Scroll 100, view 400, content 1000 give cx = 0.3; at content 2000 the new
    // scroll value is 0.3 * 2000 - 200 = 400.
    const double cx =
        oldContent.width() > 0
            ? (horizontalScrollBar()->value() + view.width() / 2.0) / oldContent.width()
            : 0.5;
    const double cy =
        oldContent.height() > 0
            ? (verticalScrollBar()->value() + view.height() / 2.0) / oldContent.height()
            : 0.5;
    Percent_ = percent;
    // Before the scroll bars, because reading the whole picture can change FullSize_ and so
    // ContentSize.
    EnsureDetail();
    UpdateScrollBars();
    const QSize content = ContentSize();
    // setValue keeps within the range just set, so a side smaller than the view ends at 0.
    horizontalScrollBar()->setValue(qRound(cx * content.width() - view.width() / 2.0));
    verticalScrollBar()->setValue(qRound(cy * content.height() - view.height() / 2.0));
    viewport()->update();
    // Emitted on every application, also when the value is unchanged, as on a resize while
    // fitting.
    emit PercentChanged(Percent_);
}

void TImageView::EnsureDetail() {
    if (Complete_ || Picture_.isNull())
        return;
    // The width needed in device pixels. A 6000-pixel-wide picture at 50 percent on a screen of
    // ratio 2 needs 6000, so a 1500-pixel copy makes it read the whole. The 0.5 allows for the
    // rounding of the copy's size.
    const double needed = FullSize_.width() * Percent_ / 100.0 * viewport()->devicePixelRatioF();
    if (Picture_.width() + 0.5 < needed)
        Image();
}

QSize TImageView::ContentSize() const {
    if (Picture_.isNull())
        return QSize(0, 0);
    // Rounded down, so that a fitted picture never calls for a scroll bar.
    return QSize(std::max(1, int(std::floor(FullSize_.width() * Percent_ / 100.0 + 1e-9))),
                 std::max(1, int(std::floor(FullSize_.height() * Percent_ / 100.0 + 1e-9))));
}

QRect TImageView::PictureRect() const {
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    // A side smaller than the view is centred and ignores its scroll bar; a larger side moves with
    // it.
    const int x = content.width() < view.width() ? (view.width() - content.width()) / 2
                                                 : -horizontalScrollBar()->value();
    const int y = content.height() < view.height() ? (view.height() - content.height()) / 2
                                                   : -verticalScrollBar()->value();
    return QRect(QPoint(x, y), content);
}

void TImageView::UpdateScrollBars() {
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    // The range is how far the content exceeds the view, so it is 0 when the content fits.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void TImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // While fitting, a new size means a new zoom; otherwise only the ranges follow the view.
    if (Fitting_)
        Refit();
    else
        UpdateScrollBars();
}

// PictureRect places the drawing from the scroll values, so the whole viewport is repainted
// instead of moving pixels.
void TImageView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // The exposed part is filled first, which clears the margins around a centred picture.
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    if (Picture_.isNull())
        return;
    const QRect target = PictureRect();
    const QRect area = exposed & target;
    if (area.isEmpty())
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    // The target in device pixels, to compare with the pixels the picture holds.
    const QSize shown(qRound(target.width() * ratio), qRound(target.height() * ratio));
    if (shown.width() <= Picture_.width() && shown.height() <= Picture_.height()) {
        // Reduced: scaled once for this zoom, then every repaint and scroll only copies.
        if (Scaled_.size() != shown) {
            Scaled_ = Picture_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // With the ratio set, the device-pixel copy draws at the target's logical size; its
            // source rectangle is in device pixels, hence the offsets times ratio.
            Scaled_.setDevicePixelRatio(ratio);
        }
        const QPoint offset = area.topLeft() - target.topLeft();
        painter.drawImage(area.topLeft(), Scaled_,
                          QRectF(offset.x() * ratio, offset.y() * ratio, area.width() * ratio,
                                 area.height() * ratio));
        return;
    }
    // Enlarged: only the part in sight is scaled, a copy of the whole would be huge.
    Scaled_ = QImage();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Picture pixels per logical pixel of the target, to map the exposed part back to a source
    // rectangle.
    const double kx = double(Picture_.width()) / target.width();
    const double ky = double(Picture_.height()) / target.height();
    const QRectF source((area.x() - target.x()) * kx, (area.y() - target.y()) * ky,
                        area.width() * kx, area.height() * ky);
    painter.drawImage(QRectF(area), Picture_, source);
}
