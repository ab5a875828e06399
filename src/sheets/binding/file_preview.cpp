/*
 * Shows one file in a frame and opens it on a double-click. ShowFile resets the state, picks a
 * case by the file's suffix and either reads a picture, renders a PDF's first page into Picture_,
 * or falls back to an icon with the name. paintEvent then draws whatever Shown_ names, and
 * OpenFile passes the path to one opener that every preview shares. SetOpener can replace that
 * opener.
 */
#include "sheets/binding/file_preview.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <utility>

#include "platform/widgets/widget_builder.h"

#ifdef FILORA_HAVE_QT_PDF
#include <QPdfDocument>
#endif

namespace {

// A function-local static is built on first use and shared by all previews; SetOpener swaps it
// with std::exchange and returns the old one.
TFilePreview::TOpener& Opener() {
    static TFilePreview::TOpener opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// Only the suffix decides, lowered first, so "PHOTO.JPG" counts; a PNG or GIF takes the icon
// branch.
bool IsPicture(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == u"bmp" || suffix == u"jpg" || suffix == u"jpeg";
}

// The icon the desktop shows for a file of that type.
QIcon FileTypeIcon(const QFileInfo& file) {
    // Falls back from the desktop's icon to the theme icon of the MIME type, then its generic
    // icon, then the style's plain file icon, so painting has an icon to draw.
    QIcon icon = QFileIconProvider().icon(file);
    if (icon.isNull()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

}  // namespace

TFilePreview::TFilePreview(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
}

TFilePreview::TOpener TFilePreview::SetOpener(TOpener opener) {
    return std::exchange(Opener(), std::move(opener));
}

bool TFilePreview::ShowFile(const QString& path) {
    // Everything is reset first, so a failed call leaves nothing shown instead of the previous
    // file.
    Path_.clear();
    Shown_ = TShown::Nothing;
    Picture_ = QImage();
    Caption_.clear();
    const QFileInfo file(path);
    // Only an empty path starts as success; a non-empty path that is not a regular file stays
    // false.
    bool ok = path.isEmpty();
    if (!path.isEmpty() && file.isFile()) {
        if (IsPicture(file)) {
            QImageReader reader(path);
            // Applies the image's orientation tag, so a rotated photo is shown upright.
            reader.setAutoTransform(true);
            Picture_ = reader.read();
            ok = !Picture_.isNull();
            Shown_ = TShown::Picture;
        } else if (file.suffix().compare(u"pdf", Qt::CaseInsensitive) == 0) {
#ifdef FILORA_HAVE_QT_PDF
            QPdfDocument pdf;
            if (pdf.load(path) == QPdfDocument::Error::None && pdf.pageCount() > 0) {
                const QSizeF points = pdf.pagePointSize(0);
                // The page is rendered at least 200 pixels each way: an A4 page of 595x842 points
                // in a 100x100 preview becomes 141x200 pixels.
                const QSize fit =
                    points.toSize().scaled(size().expandedTo(QSize(200, 200)), Qt::KeepAspectRatio);
                Picture_ = pdf.render(0, fit);
            }
            ok = !Picture_.isNull();
            Shown_ = TShown::PdfPage;
#else
            // With no PDF support a PDF is shown like any other file, by its icon.
            ok = true;
            Shown_ = TShown::Icon;
#endif
        } else {
            ok = true;
            Shown_ = TShown::Icon;
        }
        Caption_ = file.fileName();
    }
    // A failure clears Shown_ and leaves Path_ empty, so only the frame is painted and OpenFile
    // does nothing.
    if (ok && !path.isEmpty())
        Path_ = path;
    else
        Shown_ = TShown::Nothing;
    setToolTip(Path_.isEmpty() ? QString() : Caption_);
    update();
    return ok;
}

bool TFilePreview::OpenFile() {
    return !Path_.isEmpty() && Opener() && Opener()(Path_);
}

void TFilePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    OpenFile();
    QFrame::mouseDoubleClickEvent(event);
}

void TFilePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (Shown_ == TShown::Nothing)
        return;
    QPainter p(this);
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    if (Shown_ == TShown::Icon) {
        // The icon is at most 48 pixels and leaves room for one text line. Example: a 100x80 area
        // with a 16-pixel font gives min(48, min(100, 64)) = 48, and icon plus caption are centred
        // as one block.
        const int side =
            std::min(48, std::min(area.width(), area.height() - fontMetrics().height()));
        const QRect iconRect(area.center().x() - side / 2,
                             area.center().y() - (side + fontMetrics().height()) / 2, side, side);
        FileTypeIcon(QFileInfo(Path_)).paint(&p, iconRect);
        const QRect text(area.left(), iconRect.bottom() + 2, area.width(), fontMetrics().height());
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                   fontMetrics().elidedText(Caption_, Qt::ElideMiddle, area.width()));
        return;
    }
    // Scales to fit with the aspect kept, up or down: a 400x200 picture in a 100x100 area is drawn
    // 100x50, centred.
    const QSize fit = Picture_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center().x() - fit.width() / 2, area.center().y() - fit.height() / 2,
                       fit.width(), fit.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, Picture_);
}

void RegisterFilePreview() {
    // The design's node is not read; every TOleContainer becomes an empty preview under the given
    // parent.
    TWidgetBuilder::RegisterClass(QStringLiteral("TOleContainer"),
                                  [](const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
                                      return static_cast<QWidget*>(new TFilePreview(parent));
                                  });
}
