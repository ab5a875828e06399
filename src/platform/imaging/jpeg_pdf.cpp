/*
 * Builds a PDF whose pages each show one JPEG file unchanged. ReadJpegInfo reads only the header
 * segments of a file, for its size, components and density. WriteJpegPdf writes three objects for
 * each picture through TPdfOut. TPdfOut counts every byte it writes, so the start offset of each
 * object is known for the cross-reference table that Finish writes last. Output goes through a
 * QSaveFile, so the target is replaced only when commit succeeds.
 */
#include "platform/imaging/jpeg_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace {

constexpr double kDefaultDpi = 96.0;

// Big-endian 16-bit value at `at`; the caller makes sure both bytes are there.
int Be16(const QByteArray& d, qsizetype at) {
    return (static_cast<uchar>(d[at]) << 8) | static_cast<uchar>(d[at + 1]);
}

bool IsFrameMarker(int m) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// A PDF text string: UTF-16BE with its byte order mark, written in hex.
QByteArray PdfText(const QString& text) {
    // Each UTF-16 code unit becomes four upper-case hex digits, so "A" (0x41) gives <FEFF0041>. A
    // character outside the BMP is iterated as two QChars and comes out as its surrogate pair.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Fixed notation with three decimals, so a width such as 595.2756 is written 595.276 and never in
// exponent form.
QByteArray Number(double v) {
    return QByteArray::number(v, 'f', 3);
}

// Writes the PDF in one sequence and keeps, for each object number, the byte offset where that
// object began. Offsets_ starts with one entry for object 0, the free head of the xref table.
class TPdfOut {
  public:
    explicit TPdfOut(QSaveFile& file) : File_(file) {}
    bool Write(const QByteArray& bytes) {
        // Offset_ grows by the intended size even when the write falls short; the false return is
        // what stops the caller, and the offsets no longer matter then.
        Offset_ += bytes.size();
        return File_.write(bytes) == bytes.size();
    }
    // Starts object n and notes where it begins.
    bool Begin(int n) {
        // Objects may be begun out of order (2 is written after the pages); a gap is filled with 0
        // until its object is begun.
        if (static_cast<int>(Offsets_.size()) <= n)
            Offsets_.resize(static_cast<size_t>(n) + 1, 0);
        Offsets_[static_cast<size_t>(n)] = Offset_;
        return Write(QByteArray::number(n) + " 0 obj\n");
    }
    bool Finish(int root, int info) {
        // startxref must point at the table itself, so its offset is taken before the table is
        // written.
        const qint64 xref = Offset_;
        QByteArray table = "xref\n0 " + QByteArray::number(Offsets_.size()) + "\n";
        // Every xref entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, a
        // type letter and a two-byte line end.
        table += "0000000000 65535 f \n";
        for (size_t i = 1; i < Offsets_.size(); ++i)
            table += QByteArray::number(Offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + QByteArray::number(Offsets_.size()) + " /Root " +
                 QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) +
                 " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return Write(table);
    }

  private:
    QSaveFile& File_;
    qint64 Offset_ = 0;
    std::vector<qint64> Offsets_{0};
};

}  // namespace

// Walks the segments after SOI. Each segment starts with 0xFF and a marker byte; standalone
// markers have no length, and the others carry a big-endian length that counts itself but not the
// marker. Density and the Adobe flag are collected on the way, and the first frame header ends the
// walk. Any unexpected structure gives an empty info.
TJpegInfo ReadJpegInfo(const QByteArray& d) {
    TJpegInfo info;
    if (d.size() < 4 || static_cast<uchar>(d[0]) != 0xFF || static_cast<uchar>(d[1]) != 0xD8)
        return info;
    qsizetype at = 2;
    // at + 4 <= size guarantees that the marker and the length field can be read.
    while (at + 4 <= d.size()) {
        if (static_cast<uchar>(d[at]) != 0xFF)
            return TJpegInfo{};
        const int marker = static_cast<uchar>(d[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // SOI, RST0..RST7 and TEM stand alone, without a length field.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)  // end, or the scan before any frame
            return TJpegInfo{};
        const int length = Be16(d, at + 2);
        // A segment must hold at least its length field and end inside the data; a length of 16 at
        // at = 2 needs 20 bytes.
        if (length < 2 || at + 2 + length > d.size())
            return TJpegInfo{};
        const qsizetype body = at + 4;
        // JFIF APP0 has the unit byte at offset 7 and the densities at 8 and 10. Unit 1 is dots
        // per inch; unit 2 is dots per centimetre, turned into inches by 2.54, so 118 gives 299.72
        // dpi. Unit 0 leaves both densities 0.
        if (marker == 0xE0 && length >= 16 && d.mid(body, 5) == QByteArray("JFIF\0", 5)) {
            const int unit = static_cast<uchar>(d[body + 7]);
            const int x = Be16(d, body + 8), y = Be16(d, body + 10);
            if (unit == 1 || unit == 2) {
                const double scale = unit == 1 ? 1.0 : 2.54;
                info.DpiX = x * scale;
                info.DpiY = y * scale;
            }
        } else if (marker == 0xEE && length >= 14 && d.mid(body, 5) == "Adobe") {
            info.AdobeInverted = true;
        } else if (IsFrameMarker(marker)) {
            if (length < 8 || static_cast<uchar>(d[body]) != 8)
                return TJpegInfo{};  // only 8-bit samples go into a PDF as they are
            info.Height = Be16(d, body + 1);
            info.Width = Be16(d, body + 3);
            info.Components = static_cast<uchar>(d[body + 5]);
            if (info.Components != 1 && info.Components != 3 && info.Components != 4)
                return TJpegInfo{};
            return info.Valid() ? info : TJpegInfo{};
        }
        // Skips the two marker bytes and the segment, whose length includes its own two bytes.
        at += 2 + length;
    }
    return TJpegInfo{};
}

TJpegPdfResult WriteJpegPdf(const QString& pdfPath, const QStringList& jpegs,
                            const QString& title) {
    // ok becomes false at the first short write, and every later step is skipped by short-circuit,
    // so the failure path at the end cancels the save.
    TJpegPdfResult result;
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Error = file.errorString();
        return result;
    }
    // Object numbers: 1 catalog, 2 page tree, 3 information, then three per page: picture,
    // drawing, page. The page tree is written last, when the pages are known.
    TPdfOut out(file);
    bool ok = out.Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    ok = ok && out.Begin(1) && out.Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    ok = ok && out.Begin(3) &&
         out.Write("<< /Title " + PdfText(title) + " /Producer " +
                   PdfText(QStringLiteral("电子报件平台")) + " >>\nendobj\n");
    QByteArray kids;
    int next = 4;
    for (const QString& path : jpegs) {
        if (!ok)
            break;
        // A file that cannot be opened gives empty data, which ReadJpegInfo rejects, so it is
        // skipped and the PDF does not fail.
        QFile in(path);
        QByteArray data;
        if (in.open(QIODevice::ReadOnly))
            data = in.readAll();
        const TJpegInfo info = ReadJpegInfo(data);
        if (!info.Valid()) {
            result.Skipped.append(path);
            continue;
        }
        // The page size is in points, taken from pixels and density: a scan 2480 pixels wide at
        // 300 dpi is 2480*72/300 = 595.2 points. A density below 1 counts as absent, and 96 dpi is
        // used then.
        const double dpiX = info.DpiX >= 1 ? info.DpiX : kDefaultDpi;
        const double dpiY = info.DpiY >= 1 ? info.DpiY : kDefaultDpi;
        const double w = info.Width * 72.0 / dpiX, h = info.Height * 72.0 / dpiY;
        const char* space = info.Components == 1   ? "/DeviceGray"
                            : info.Components == 3 ? "/DeviceRGB"
                                                   : "/DeviceCMYK";
        // Each page takes three consecutive object numbers: the first picture gets 4, 5 and 6, the
        // second 7, 8 and 9.
        const int picture = next, drawing = next + 1, page = next + 2;
        next += 3;
        QByteArray head = "<< /Type /XObject /Subtype /Image /Width " +
                          QByteArray::number(info.Width) + " /Height " +
                          QByteArray::number(info.Height) + " /ColorSpace " + space +
                          " /BitsPerComponent 8 /Filter /DCTDecode";
        // Adobe CMYK data is stored inverted, so the Decode array flips each of the four channels
        // back.
        if (info.Components == 4 && info.AdobeInverted)
            head += " /Decode [1 0 1 0 1 0 1 0]";
        // The JPEG bytes become the stream as they are; DCTDecode tells the reader to decode them.
        head += " /Length " + QByteArray::number(data.size()) + " >>\nstream\n";
        ok = out.Begin(picture) && out.Write(head) && out.Write(data) &&
             out.Write("\nendstream\nendobj\n");
        // Scales the image's unit square to w by h points at the origin, which fills the MediaBox
        // exactly.
        const QByteArray draw = "q " + Number(w) + " 0 0 " + Number(h) + " 0 0 cm /Im0 Do Q\n";
        ok = ok && out.Begin(drawing) &&
             out.Write("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw +
                       "endstream\nendobj\n");
        ok =
            ok && out.Begin(page) &&
            out.Write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(w) + ' ' + Number(h) +
                      "] /Resources << /XObject << /Im0 " + QByteArray::number(picture) +
                      " 0 R >> >> /Contents " + QByteArray::number(drawing) + " 0 R >>\nendobj\n");
        // Collected for the page tree, which can only be written once all the pages are known.
        kids += QByteArray::number(page) + " 0 R ";
        ++result.Pages;
    }
    if (ok && result.Pages == 0) {
        file.cancelWriting();
        result.Error = QStringLiteral("没有可装订的JPG图片");
        return result;
    }
    // Object 2 is begun last, and its offset goes into the slot that Begin reserved, so the table
    // stays in number order.
    ok = ok && out.Begin(2) &&
         out.Write("<< /Type /Pages /Kids [ " + kids + "] /Count " +
                   QByteArray::number(result.Pages) + " >>\nendobj\n");
    ok = ok && out.Finish(1, 3);
    if (!ok || !file.commit()) {
        file.cancelWriting();
        result.Error =
            file.errorString().isEmpty() ? QStringLiteral("文件写入失败") : file.errorString();
        // Pages drops to 0 so that no caller reports pages of a file that was not created.
        result.Pages = 0;
    }
    return result;
}
