// Legacy .xls workbooks through FreeXL, which hands dates over as ISO texts already. FreeXL
// gives formula cells as empty: their results, which the file keeps beside each formula, are
// read from the workbook's record stream here.
#include <freexl.h>

#include <QFile>
#include <QHash>
#include <QtEndian>

#include "platform/spreadsheet/compound_file.h"
#include "platform/spreadsheet/workbook.h"

namespace {

// Records of the binary workbook format that hold what a formula cell shows.
enum : quint16 {
    kRecFormula = 0x0006,
    kRecEof = 0x000A,
    // In the global part this marks an encrypted workbook; Read stops there.
    kRecFilePass = 0x002F,
    // Carries a text that did not fit in the record before it.
    kRecContinue = 0x003C,
    kRecBoundSheet = 0x0085,
    kRecXf = 0x00E0,
    // Holds the text result of the formula record just before it.
    kRecString = 0x0207,
    kRecFormat = 0x041E,
    kRecBof = 0x0809,
};

// Data points into the stream through fromRawData without copying, so it is valid only while the
// stream lives.
struct TBiffRecord {
    quint16 Type = 0;
    QByteArray Data;
};

// Walks the records of a workbook stream from an offset.
class TBiffReader {
  public:
    // Keeps a reference to the stream, which must outlive the reader and every record it hands
    // out.
    TBiffReader(const QByteArray& stream, qint64 offset) : Stream_(stream), At_(offset) {}

    bool Next(TBiffRecord* record) {
        // A negative offset, or fewer than four bytes left, ends the walk; a sheet offset past the
        // stream thus yields no records.
        if (At_ < 0 || At_ + 4 > Stream_.size())
            return false;
        record->Type = qFromLittleEndian<quint16>(Stream_.constData() + At_);
        const quint16 size = qFromLittleEndian<quint16>(Stream_.constData() + At_ + 2);
        // A record whose declared size runs past the stream ends the walk instead of reading
        // beyond it.
        if (At_ + 4 + size > Stream_.size())
            return false;
        record->Data = QByteArray::fromRawData(Stream_.constData() + At_ + 4, size);
        // Four bytes of type and size precede each record's data.
        At_ += 4 + size;
        return true;
    }
    // The type of the next record without reading it; 0 at the end.
    quint16 PeekType() const {
        // Returns 0 at the end, a value that none of the record types checked here has.
        return At_ + 4 <= Stream_.size() ? qFromLittleEndian<quint16>(Stream_.constData() + At_)
                                         : 0;
    }

  private:
    const QByteArray& Stream_;
    qint64 At_;
};

quint16 U16(const QByteArray& data, int at) {
    // Reads past the end give 0, so fields of a truncated record read as zero.
    return at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.constData() + at) : 0;
}

// A text of the binary format from its character count on: a flag byte (bit 0: two bytes
// per character), then the characters, continued over CONTINUE records that each start with
// a flag byte of their own. Rich-text runs and phonetic parts are skipped.
QString UnicodeText(TBiffReader& reader, QByteArray data, int at, int count) {
    QString text;
    if (at >= data.size())
        return text;
    // Bit 3 adds a two-byte field and bit 2 a four-byte field before the characters; only those
    // fields are skipped here.
    const quint8 flags = static_cast<quint8>(data[at]);
    bool wide = flags & 0x01;
    at += 1;
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    // count is in characters, not bytes, so a text split over records keeps counting across them.
    while (text.size() < count) {
        if (at >= data.size()) {
            TBiffRecord more;
            // A missing or empty CONTINUE ends the text short rather than failing.
            if (reader.PeekType() != kRecContinue || !reader.Next(&more) || more.Data.isEmpty())
                break;
            data = more.Data;
            // Each continuation states its own width, so a text may switch between one and two
            // bytes per character.
            wide = static_cast<quint8>(data[0]) & 0x01;
            at = 1;
            continue;
        }
        if (wide) {
            // Half a character left at a record's end is dropped and ends the text.
            if (at + 2 > data.size())
                break;
            text += QChar(qFromLittleEndian<quint16>(data.constData() + at));
            at += 2;
        } else {
            // One-byte characters are taken as Latin-1.
            text += QChar::fromLatin1(data[at]);
            at += 1;
        }
    }
    return text;
}

// The results of the formula cells of one worksheet, with the number formats that make dates.
class TFormulaResults {
  public:
    // Fills Cells with the formula results of one sheet. True with no cells for an encrypted
    // workbook or a sheet index outside the list; false only when the file or its workbook stream
    // can't be read.
    bool Read(const QString& fileName, int sheetIndex, QString* error) {
        TCompoundFile file;
        if (!file.Open(fileName, error))
            return false;
        QByteArray stream;
        // Tries the stream name "Workbook" first, then "Book".
        if (!file.ReadStream(QStringLiteral("Workbook"), &stream) &&
            !file.ReadStream(QStringLiteral("Book"), &stream)) {
            *error = QStringLiteral("Excel文件“%1”已损坏，无法打开").arg(fileName);
            return false;
        }
        // The global part: the number formats, the cell formats and where each sheet starts.
        QHash<int, QString> formats;
        QList<qint64> sheets;
        TBiffReader globals(stream, 0);
        TBiffRecord r;
        // The global part ends at its first EOF; sheets follow at the offsets BOUNDSHEET records
        // give.
        while (globals.Next(&r) && r.Type != kRecEof) {
            // Version 0x0600 in the BOF picks the flagged text form; other versions keep a format
            // code as one-byte characters from byte 3.
            if (r.Type == kRecBof && r.Data.size() >= 2)
                Biff8_ = U16(r.Data, 0) == 0x0600;
            else if (r.Type == kRecFilePass)
                return true;  // encrypted: FreeXL refuses it already
            else if (r.Type == kRecFormat && r.Data.size() >= 4)
                formats.insert(U16(r.Data, 0), Biff8_
                                                   ? UnicodeText(globals, r.Data, 4, U16(r.Data, 2))
                                                   : QString::fromLatin1(r.Data.mid(3)));
            else if (r.Type == kRecXf && r.Data.size() >= 4)
                XfFormats_ << U16(r.Data, 2);
            else if (r.Type == kRecBoundSheet && r.Data.size() >= 4)
                sheets << qFromLittleEndian<quint32>(r.Data.constData());
        }
        // Replaced in place by NumberFormatKind's bits; a format number with no FORMAT record gets
        // an empty code, so only the built-in table decides.
        for (int& id : XfFormats_)
            id = NumberFormatKind(id, formats.value(id));
        if (sheetIndex < 0 || sheetIndex >= sheets.size())
            return true;
        TBiffReader sheet(stream, sheets[sheetIndex]);
        // The sheet's own BOF brings the depth to 1; formulas are taken only there, so those of a
        // chart inside are skipped.
        int depth = 0;
        while (sheet.Next(&r)) {
            // A chart inside the sheet has its own BOF and EOF.
            if (r.Type == kRecBof) {
                ++depth;
            } else if (r.Type == kRecEof) {
                // The EOF that brings the depth back to 0 ends the sheet.
                if (--depth <= 0)
                    break;
            } else if (r.Type == kRecFormula && depth == 1 && r.Data.size() >= 14) {
                TakeFormula(sheet, r.Data);
            }
        }
        return true;
    }

    struct TCell {
        int Row = 0;
        int Column = 0;
        QString Text;
        bool Calculated = true;
    };
    // One entry per formula record taken, in the order the records come.
    QList<TCell> Cells;

  private:
    void TakeFormula(TBiffReader& reader, const QByteArray& data) {
        TCell cell{U16(data, 0), U16(data, 2), QString(), true};
        const int xf = U16(data, 4);
        const QByteArray result = data.mid(6, 8);
        // Bytes 6 and 7 of the result equal to 0xFFFF mark a result that is not a number;
        // otherwise the eight bytes are a double.
        if (U16(result, 6) != 0xFFFF) {
            const double number = qFromLittleEndian<double>(result.constData());
            // A cell format index outside the list counts as a plain number.
            const int kind = xf < XfFormats_.size() ? XfFormats_[xf] : 0;
            // Bit 1 of the kind asks for the date, bit 2 for the time: kind 3 gives "yyyy-MM-dd
            // HH:mm:ss".
            cell.Text = kind ? SpreadsheetDateText(number, kind & 1, kind & 2)
                             : SpreadsheetNumberText(number);
        } else {
            // The first byte of the result picks its kind.
            switch (static_cast<quint8>(result[0])) {
                case 0: {  // a text, in the STRING record that follows
                    TBiffRecord text;
                    // The STRING record must come right after the formula; without it the cell
                    // counts as not calculated.
                    if (reader.PeekType() == kRecString && reader.Next(&text) &&
                        text.Data.size() >= 2)
                        cell.Text = Biff8_ ? UnicodeText(reader, text.Data, 2, U16(text.Data, 0))
                                           : QString::fromLatin1(text.Data.mid(2));
                    else
                        cell.Calculated = false;
                    break;
                }
                case 1:
                    // Byte 2 holds the boolean.
                    cell.Text = result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case 2:
                    // Byte 2 holds the error code.
                    cell.Text = ErrorText(static_cast<quint8>(result[2]));
                    break;
                // Calculated with an empty text, so the cell is filled with empty and not marked.
                case 3:  // an empty text
                    break;
                default:
                    // Unknown result kinds are marked as not calculated.
                    cell.Calculated = false;
                    break;
            }
        }
        Cells << cell;
    }

    static QString ErrorText(quint8 code) {
        switch (code) {
            case 0x00:
                return QStringLiteral("#NULL!");
            case 0x07:
                return QStringLiteral("#DIV/0!");
            case 0x0F:
                return QStringLiteral("#VALUE!");
            case 0x17:
                return QStringLiteral("#REF!");
            case 0x1D:
                return QStringLiteral("#NAME?");
            case 0x24:
                return QStringLiteral("#NUM!");
            default:
                // Codes not listed show "#N/A".
                return QStringLiteral("#N/A");
        }
    }

    bool Biff8_ = true;
    QList<int> XfFormats_;  // per cell format: its number format, then what that shows
};

class TXlsWorkbook : public TWorkbook {
  public:
    // Owned by the workbook and closed in the destructor when set.
    const void* Handle = nullptr;
    QString FileName;
    QStringList Names;

    ~TXlsWorkbook() override {
        if (Handle)
            freexl_close(Handle);
    }
    QStringList SheetNames() const override { return Names; }

    bool ReadSheet(int index, TSheetCells* cells, QString* error) override {
        cells->Rows.clear();
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The sheet must be selected before its dimensions are asked for.
        if (index < 0 || index >= Names.size() ||
            freexl_select_active_worksheet(Handle, static_cast<unsigned short>(index)) !=
                FREEXL_OK ||
            freexl_worksheet_dimensions(Handle, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("Excel文件“%1”中没有第%2个工作表").arg(FileName).arg(index + 1);
            return false;
        }
        // Only the row count is checked against its bound here.
        if (rows > static_cast<unsigned>(kMaxSheetRows)) {
            *error = QStringLiteral("Excel文件“%1”的工作表超过%2行，无法读取")
                         .arg(FileName)
                         .arg(kMaxSheetRows);
            return false;
        }
        // Each row gets one text per column before trimming, so formula results can be placed at
        // any cell in the range.
        cells->Rows.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList& line = cells->Rows[r];
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                QString text;
                // Cells FreeXL can't read, or of types not listed, stay empty and may be filled
                // from the formula results.
                if (freexl_get_cell_value(Handle, r, c, &cell) == FREEXL_OK) {
                    switch (cell.type) {
                        case FREEXL_CELL_INT:
                            text = QString::number(cell.value.int_value);
                            break;
                        case FREEXL_CELL_DOUBLE:
                            text = SpreadsheetNumberText(cell.value.double_value);
                            break;
                        case FREEXL_CELL_TEXT:
                        case FREEXL_CELL_SST_TEXT:
                        case FREEXL_CELL_DATE:
                        case FREEXL_CELL_DATETIME:
                        case FREEXL_CELL_TIME:
                            // Dates and times come from FreeXL as texts already.
                            text = QString::fromUtf8(cell.value.text_value);
                            break;
                        default:
                            break;
                    }
                }
                line.append(text);
            }
        }
        TFormulaResults formulas;
        // Reads the file a second time through TCompoundFile; a failure there fails the whole
        // sheet and drops the cells already read.
        if (!formulas.Read(FileName, index, error)) {
            cells->Rows.clear();
            return false;
        }
        for (const TFormulaResults::TCell& f : formulas.Cells) {
            if (f.Row >= static_cast<int>(cells->Rows.size()))
                continue;
            QStringList& line = cells->Rows[f.Row];
            // Only cells FreeXL left empty are filled, so a value FreeXL read always wins.
            if (f.Column >= line.size() || !line[f.Column].isEmpty())
                continue;
            if (f.Calculated)
                line[f.Column] = f.Text;
            else
                cells->MarkUncalculated(f.Row, f.Column);
        }
        // Trimming follows the formula pass, so a result in a row's last column is kept; interior
        // empty cells and rows stay.
        for (QStringList& line : cells->Rows)
            while (!line.isEmpty() && line.last().isEmpty())
                line.removeLast();
        while (!cells->Rows.empty() && cells->Rows.back().isEmpty())
            cells->Rows.pop_back();
        return true;
    }
};

}  // namespace

std::unique_ptr<TWorkbook> OpenXls(const QString& fileName, QString* error) {
    // A failed open returns null and releases the book, whose destructor closes any handle already
    // set.
    auto book = std::make_unique<TXlsWorkbook>();
    book->FileName = fileName;
    unsigned int count = 0;
    // encodeName gives the file name in the file system's encoding.
    if (freexl_open(QFile::encodeName(fileName).constData(), &book->Handle) != FREEXL_OK ||
        freexl_get_info(book->Handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("Excel文件“%1”已损坏，无法打开").arg(fileName);
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        // The call's result is not checked; a null name becomes an empty one, so Names keeps one
        // entry per sheet.
        freexl_get_worksheet_name(book->Handle, static_cast<unsigned short>(i), &name);
        book->Names << QString::fromUtf8(name ? name : "");
    }
    return book;
}
