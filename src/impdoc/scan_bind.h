#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/imaging/jpeg_pdf.h"

// The pictures of the scan-and-bind window: scanned or brought-in pages kept as numbered files
// in a folder of their own, and bound into one PDF.
class TScanBindPages {
  public:
    struct TImage {
        int Number = 0;
        QString Path;
    };

    // The folder of the pages (made when missing) and the name their files begin with.
    TScanBindPages(const QString& folder, const QString& baseName);
    // The folder of a case's document: "RecJpgPdf/<ImpDocNum>" in the working folder of the
    // window that shows the case's documents, which is that window's and that report file's
    // alone, so that the pages of one case are never offered in another.
    static QString CaseFolder(const QString& workFolder, int impDocNum);
    // The pages of a case's document: in its folder, named after the document (a name that
    // holds a folder separator has it replaced by "_").
    static TScanBindPages ForDocument(const QString& workFolder, int impDocNum,
                                      const QString& docName);
    // Removes the folder with everything in it, once its pages were stored or given up.
    void RemoveFolder();
    // The name of pages not tied to a case: "Temp_" and the time, down to the second.
    static QString TempBaseName();

    const QString& Folder() const { return Folder_; }
    const QString& BaseName() const { return BaseName_; }
    bool FolderReady() const;

    // The pictures of the folder (files "<name>_<n>.<picture extension>") by number.
    QList<TImage> Images() const;
    int LastNumber() const;
    // Whether the folder holds pages or a bound PDF that a new start would remove.
    bool HasFiles() const;
    // Removes the folder's JPG and PDF files, as a new start does.
    void Clear();

    // A scanned page as "<base>_<n>.jpg", JPEG of quality 50; its path, or empty when it
    // cannot be written.
    QString SaveScanned(const QImage& image, int number) const;
    // A picture file copied in as "<n>_<n>.<its extension>", numbered after the last; its
    // path, or empty when it cannot be copied.
    QString Append(const QString& source);

    // The PDF's file name: the custom name when one is given (trimmed, folder separators
    // replaced by "_"), else the base name; ".pdf" added unless it ends so.
    QString PdfName(const QString& custom) const;
    // Binds the pictures, in the order given, into the folder's PDF of that name. The files
    // that are not ".jpg" (in any case) are left out and listed, as are ".jpg" files that hold
    // no JPEG.
    TJpegPdfResult Bind(const QStringList& pictures, const QString& pdfName) const;
    // The message that lists the pictures left out of a PDF.
    static QString SkippedText(const QStringList& skipped);

  private:
    QString Folder_;
    QString BaseName_;
};

// The numbers a scan run gives its pages. One-sided pages follow the last picture. Two-sided
// sheets are scanned fronts first, numbered every other (1, 3, 5); the stack is then turned
// over and comes back last sheet first, so the backs count down between them (6, 4, 2). Backs
// beyond the fronts follow the highest number.
class TScanNumbering {
  public:
    TScanNumbering(int lastNumber, bool twoSided);
    int Next();
    // The fronts are in: the next pages are backs.
    void TurnOver();
    bool TwoSided() const { return TwoSided_; }
    bool Backs() const { return Backs_; }
    int Fronts() const { return Fronts_; }

  private:
    int First_;
    bool TwoSided_;
    bool Backs_ = false;
    int Fronts_ = 0;
    int BacksGiven_ = 0;
    int Highest_;
};
