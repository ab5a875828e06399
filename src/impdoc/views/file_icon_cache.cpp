#include "impdoc/views/file_icon_cache.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {

QIcon LookUpIcon(const QString& fileName) {
    // By the name alone: every file of one extension gets the same icon, whatever the first
    // of them held.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

}  // namespace

QIcon TFileIconCache::IconOf(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    auto it = Icons_.constFind(extension);
    if (it == Icons_.constEnd())
        it = Icons_.insert(extension, LookUpIcon(fileName));
    return *it;
}
