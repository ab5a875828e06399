/*
 * Keeps the pages of a scan-and-bind run as numbered picture files in one folder and binds the
 * JPEG ones into a PDF there. Files are found by the number after the last "_" of their name, so
 * SaveScanned, Append and Images agree only through that naming. LastNumber feeds Append and can
 * seed TScanNumbering, which hands out the numbers SaveScanned writes under. Bind splits the
 * chosen paths into JPEGs for WriteJpegPdf and the rest, which it reports as skipped.
 */
#include "impdoc/scan_bind.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QStringList kPictureSuffixes = {
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("png"),
    QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("gif")};

// "<anything>_<n>.<extension>": the picture's number, or 0.
int NumberOf(const QFileInfo& file) {
    // The number is one to six digits at the very end of the base name: "scan_12.jpg" gives 12,
    // while "scan_1234567.jpg" and "scan.jpg" give 0, which Images drops.
    static const QRegularExpression tail(QStringLiteral("_(\\d{1,6})$"));
    const QRegularExpressionMatch m = tail.match(file.completeBaseName());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A file name may not carry a folder: a document named "A/B" gives pages named "A_B_1.jpg".
QString FileNamePart(QString name) {
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    return name;
}

}  // namespace

TScanBindPages::TScanBindPages(const QString& folder, const QString& baseName)
    : Folder_(QDir::cleanPath(folder)), BaseName_(baseName) {
    // The folder is made here, so pages can be saved into a new object at once; a failed mkpath
    // shows only through FolderReady.
    QDir().mkpath(Folder_);
}

QString TScanBindPages::CaseFolder(const QString& workFolder, int impDocNum) {
    return QDir(workFolder).filePath(QStringLiteral("RecJpgPdf/%1").arg(impDocNum));
}

TScanBindPages TScanBindPages::ForDocument(const QString& workFolder, int impDocNum,
                                           const QString& docName) {
    return TScanBindPages(CaseFolder(workFolder, impDocNum), FileNamePart(docName));
}

void TScanBindPages::RemoveFolder() {
    QDir(Folder_).removeRecursively();
}

QString TScanBindPages::TempBaseName() {
    return QStringLiteral("Temp_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

bool TScanBindPages::FolderReady() const {
    return QFileInfo(Folder_).isDir();
}

QList<TScanBindPages::TImage> TScanBindPages::Images() const {
    QList<TImage> images;
    // Sorting by name first makes pictures that share a number keep name order through the stable
    // sort below.
    const QFileInfoList files = QDir(Folder_).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        // Extensions are compared lower-cased, so "A_1.JPG" counts; files without a number, or
        // numbered 0, are left out.
        if (!kPictureSuffixes.contains(f.suffix().toLower()))
            continue;
        if (const int n = NumberOf(f); n > 0)
            images.append({n, f.absoluteFilePath()});
    }
    // Ordering by number, not text, puts "p_10.jpg" after "p_9.jpg".
    std::stable_sort(images.begin(), images.end(),
                     [](const TImage& a, const TImage& b) { return a.Number < b.Number; });
    return images;
}

int TScanBindPages::LastNumber() const {
    const QList<TImage> images = Images();
    // Images is sorted by number, so its last entry holds the highest; an empty folder gives 0,
    // and the next page is then 1.
    return images.isEmpty() ? 0 : images.back().Number;
}

bool TScanBindPages::HasFiles() const {
    // Only JPG and PDF files count; a folder holding only PNG pictures reads as empty.
    return !QDir(Folder_)
                .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG"),
                            QStringLiteral("*.pdf"), QStringLiteral("*.PDF")},
                           QDir::Files)
                .isEmpty();
}

void TScanBindPages::Clear() {
    QDir dir(Folder_);
    for (const QString& f : dir.entryList(QDir::Files)) {
        const QString suffix = QFileInfo(f).suffix().toLower();
        // Other pictures such as PNG stay, so Images may still list pages after a Clear.
        if (suffix == u"jpg" || suffix == u"pdf")
            dir.remove(f);
    }
}

QString TScanBindPages::SaveScanned(const QImage& image, int number) const {
    // Numbers start at 1, as TScanNumbering gives them; a null image or a number below 1 writes
    // nothing and gives an empty path.
    if (image.isNull() || number < 1)
        return QString();
    const QString path =
        QDir(Folder_).filePath(QStringLiteral("%1_%2.jpg").arg(BaseName_).arg(number));
    // An existing file of the same number is replaced by the new picture.
    return image.save(path, "JPG", 50) ? path : QString();
}

QString TScanBindPages::Append(const QString& source) {
    // With LastNumber 3 and source "x.png" the copy is "4_4.png"; its trailing "_4" is what Images
    // reads back.
    const int n = LastNumber() + 1;
    const QString suffix = QFileInfo(source).suffix();
    const QString path = QDir(Folder_).filePath(QStringLiteral("%1_%1").arg(n) +
                                                (suffix.isEmpty() ? QString() : u'.' + suffix));
    // QFile::copy does not overwrite, so a leftover file of that name is removed first.
    QFile::remove(path);
    return QFile::copy(source, path) ? path : QString();
}

QString TScanBindPages::PdfName(const QString& custom) const {
    // "  a/b.PDF " becomes "a_b.PDF" and keeps its extension; a blank custom name falls back to
    // the base name, giving "<base>.pdf".
    QString name = FileNamePart(custom.trimmed());
    if (name.isEmpty())
        name = BaseName_;
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

TJpegPdfResult TScanBindPages::Bind(const QStringList& pictures, const QString& pdfName) const {
    QStringList jpegs, others;
    // Only a ".jpg" suffix, in any case, goes into the PDF; ".jpeg", ".png" and the rest are set
    // aside, though Images lists them.
    for (const QString& p : pictures)
        (QFileInfo(p).suffix().compare(u"jpg", Qt::CaseInsensitive) == 0 ? jpegs : others)
            .append(p);
    TJpegPdfResult result =
        WriteJpegPdf(QDir(Folder_).filePath(pdfName), jpegs, QFileInfo(pdfName).completeBaseName());
    // Files left out for their extension are listed before those WriteJpegPdf itself skipped.
    result.Skipped = others + result.Skipped;
    return result;
}

QString TScanBindPages::SkippedText(const QStringList& skipped) {
    // Lines end in "\r" and paths use the platform's separators.
    QString text = QStringLiteral("  生成PDF时，源文件中包含有非JPG格式的文件：\r");
    for (const QString& s : skipped)
        text += QStringLiteral("    ") + QDir::toNativeSeparators(s) + u'\r';
    return text + QStringLiteral("  本次操作所生成的PDF文件已经忽略了这些文件。");
}

// Highest_ starts at lastNumber, so a one-sided run continues at lastNumber + 1.
TScanNumbering::TScanNumbering(int lastNumber, bool twoSided)
    : First_(lastNumber + 1), TwoSided_(twoSided), Highest_(lastNumber) {}

int TScanNumbering::Next() {
    int n = 0;
    if (!TwoSided_) {
        n = Highest_ + 1;
    } else if (!Backs_) {
        // Fronts take every other number: with lastNumber 0 they are 1, 3, 5, and Fronts_ counts
        // them.
        n = First_ + 2 * Fronts_++;
    } else {
        // The last sheet's back comes first.
        n = First_ + 2 * Fronts_ - 1 - 2 * BacksGiven_++;
        // After fronts 1, 3, 5 the backs are 6, 4, 2; the fourth back computes 0, which is at most
        // First_, so it becomes Highest_ + 1 = 7, and later backs keep counting up.
        if (n <= First_)
            n = Highest_ + 1;
    }
    // Keeping the highest number given lets extra backs follow every earlier page.
    Highest_ = std::max(Highest_, n);
    return n;
}

void TScanNumbering::TurnOver() {
    // A one-sided run ignores turning over, so Next keeps counting up.
    if (TwoSided_)
        Backs_ = true;
}
