#pragma once

#include <QString>
#include <QStringList>

// What the header of a JPEG file says about its picture.
struct TJpegInfo {
    int Width = 0;
    int Height = 0;
    int Components = 0;  // 1 grey, 3 colour, 4 CMYK
    double DpiX = 0;     // 0 when the file does not say
    double DpiY = 0;
    bool AdobeInverted = false;  // CMYK written inverted, as Adobe's programs do
    bool Valid() const { return Width > 0 && Height > 0 && Components > 0; }
};

// Reads the header of a JPEG file (the frame's size and components, the JFIF density); an
// invalid info when the data is no baseline or progressive JPEG of 8-bit samples.
TJpegInfo ReadJpegInfo(const QByteArray& data);

struct TJpegPdfResult {
    int Pages = 0;
    QStringList Skipped;  // files that are no JPEG: left out
    QString Error;        // the PDF could not be written; no file then
    bool Ok() const { return Error.isEmpty(); }
};

// Writes the JPEG files, in order, as the pages of one PDF: each picture is embedded as it is
// (no decoding, no loss) on a page of its size at its resolution (96 dots per inch when the
// file does not say). Files that cannot be read as JPEG are left out and listed. The PDF is
// written under a work name and renamed when complete, so a failure leaves no file; with no
// page at all none is written.
TJpegPdfResult WriteJpegPdf(const QString& pdfPath, const QStringList& jpegs, const QString& title);
