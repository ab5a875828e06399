#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Every picture the page views show or print is read here, so that the formats the imaging
// library adds reach all of them at once.

// The first picture of an image file (the first page of a multi-page TIFF), turned upright
// as its orientation tag says; null when the file cannot be read as a picture.
QImage LoadViewerImage(const QString& path);

// The size of that picture without decoding its pixels; invalid when the file's header does
// not tell it.
QSize ViewerImageSize(const QString& path);

// The picture reduced while it is decoded to about `within` (keeping its proportions), for a
// view that shows it that small: far faster than reading it whole where the format allows
// (JPEG). Formats that cannot decode reduced give the whole picture; null as above.
QImage LoadViewerImage(const QString& path, const QSize& within);
