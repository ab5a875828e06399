/*
 * Reads the pictures the page views show through Qt's image reader, which turns them upright as
 * the file's orientation says. When the reader gives no size or no picture, the imaging library's
 * whole-file loader is used instead. For sideways orientations, sizes and scale targets are
 * swapped, because the reader works on the picture as stored.
 */
#include "impdoc/views/viewer_image.h"

#include <QImageReader>

#include "platform/imaging/page_image.h"

namespace {

// True when turning the picture upright swaps its width and height.
bool TurnsSideways(const QImageReader& reader) {
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

}  // namespace

QImage LoadViewerImage(const QString& path) {
    return LoadPageImage(path);
}

QSize ViewerImageSize(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Formats that Qt cannot read (PCX) are read whole to know their size.
    if (!size.isValid())
        return LoadPageImage(path).size();
    return TurnsSideways(reader) ? size.transposed() : size;
}

QImage LoadViewerImage(const QString& path, const QSize& within) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (within.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        QSize stored = reader.size();
        // The reader scales the picture as stored, before turning it upright.
        const QSize wanted = TurnsSideways(reader) ? within.transposed() : within;
        if (stored.isValid() && stored.width() > wanted.width() &&
            stored.height() > wanted.height()) {
            // Scaling by expanding keeps both sides at least the wanted size: stored 4000x3000
            // into 800x800 gives 1067x800.
            reader.setScaledSize(stored.scaled(wanted, Qt::KeepAspectRatioByExpanding));
        }
    }
    const QImage image = reader.read();
    return image.isNull() ? LoadPageImage(path) : image;
}
