#include "impdoc/views/viewer_image.h"

#include <QImageReader>

namespace {

bool TurnsSideways(const QImageReader& reader) {
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

}  // namespace

QImage LoadViewerImage(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

QSize ViewerImageSize(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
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
            reader.setScaledSize(stored.scaled(wanted, Qt::KeepAspectRatioByExpanding));
        }
    }
    return reader.read();
}
