// Reads .xlsx packages: the workbook's sheet list, shared strings, number formats (to tell
// dates) and the cells of one worksheet.
#include <zip.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include "platform/spreadsheet/workbook.h"

namespace {

// Used as the deleter of TXlsxWorkbook::Zip. zip_discard closes the archive without writing
// anything back, which is all a read-only archive needs.
struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// "B12" -> column 1 (from 0); -1 when the reference has no letters.
int ColumnOfRef(QStringView ref) {
    // Letters are read in base 26 with A as 1. For example, "AB7" gives 1*26+2 = 28 and returns
    // 27. The first character that is not a capital letter, such as the row digits, ends the scan.
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        ++letters;
        // Stops early on an overlong run of letters so the value cannot overflow. kMaxSheetColumns
        // is then returned as is, and ReadSheet rejects it as too many columns.
        if (column > kMaxSheetColumns)
            return kMaxSheetColumns;
    }
    // A letter count of zero means the reference did not start with a capital, for example it is
    // empty or lowercase. The caller then counts on from the previous cell.
    return letters ? column - 1 : -1;
}

// A TWorkbook over an opened .xlsx archive. Load fills the sheet list, shared strings and style
// kinds once. Each later ReadSheet call then parses one worksheet using them. The archive stays
// open for the object's lifetime.
class TXlsxWorkbook : public TWorkbook {
  public:
    std::unique_ptr<zip_t, TZipCloser> Zip;
    QString FileName;
    // Names and Paths are parallel lists with one entry per sheet element, in workbook order. A
    // Paths entry is empty when the sheet's relationship id had no target, and ReadSheet refuses
    // that sheet.
    QStringList Names;
    QStringList Paths;
    // Shared strings in document order, indexed by the number stored in cells of type s.
    QStringList Shared;
    // Per cell style: 0 plain, 1 date, 2 time, 3 date and time.
    QList<int> StyleKinds;

    QStringList SheetNames() const override { return Names; }

    // Reads a whole archive entry into data, looked up without regard to case. A missing entry is
    // a failure only when required. Otherwise it returns true and leaves data as it was, so
    // callers must clear data first if they need emptiness to mean absence.
    bool Part(const QString& name, QByteArray* data, QString* error, bool required) const {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(Zip.get(), utf8.constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            if (required)
                *error = QStringLiteral("Excel文件“%1”已损坏：缺少%2").arg(FileName, name);
            return !required;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(Zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            *error = QStringLiteral("Excel文件“%1”已损坏：无法读取%2").arg(FileName, name);
            return false;
        }
        // The size is checked before the buffer is resized, so an entry that claims a huge size is
        // refused without allocating it.
        if (st.size > static_cast<zip_uint64_t>(kMaxXlsxPartBytes)) {
            *error = QStringLiteral("Excel文件“%1”中的%2超过%3MB，无法读取")
                         .arg(FileName, name)
                         .arg(kMaxXlsxPartBytes / (1024 * 1024));
            return false;
        }
        zip_file_t* f = zip_fopen_index(Zip.get(), index, 0);
        if (!f) {
            *error = QStringLiteral("Excel文件“%1”已损坏：无法读取%2").arg(FileName, name);
            return false;
        }
        data->resize(static_cast<qsizetype>(st.size));
        const zip_int64_t got = zip_fread(f, data->data(), st.size);
        zip_fclose(f);
        // A short read counts as damage, because the whole entry must come back in one zip_fread.
        if (got != static_cast<zip_int64_t>(st.size)) {
            *error = QStringLiteral("Excel文件“%1”已损坏：无法读取%2").arg(FileName, name);
            return false;
        }
        return true;
    }

    bool XmlError(const QXmlStreamReader& xml, const QString& part, QString* error) const {
        if (!xml.hasError())
            return false;
        *error = QStringLiteral("Excel文件“%1”已损坏：%2第%3行：%4")
                     .arg(FileName, part)
                     .arg(xml.lineNumber())
                     .arg(xml.errorString());
        return true;
    }

    // Order matters: the relationship map must exist before workbook.xml turns each sheet's id
    // into a path. Shared strings and styles are optional and are read only when present.
    bool Load(QString* error) {
        QByteArray data;
        if (!Part(QStringLiteral("xl/_rels/workbook.xml.rels"), &data, error, true))
            return false;
        QHash<QString, QString> targets;
        QXmlStreamReader rels(data);
        while (!rels.atEnd()) {
            if (rels.readNext() == QXmlStreamReader::StartElement &&
                rels.name() == u"Relationship") {
                QString target = rels.attributes().value(QLatin1String("Target")).toString();
                // Relative targets are resolved under xl/ and absolute ones from the package root.
                // For example, "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and
                // "/xl/worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        if (XmlError(rels, QStringLiteral("xl/_rels/workbook.xml.rels"), error))
            return false;
        if (!Part(QStringLiteral("xl/workbook.xml"), &data, error, true))
            return false;
        QXmlStreamReader wb(data);
        while (!wb.atEnd()) {
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
                QString id;
                // Matched by local name, so the namespace prefix on the id attribute does not
                // matter.
                for (const QXmlStreamAttribute& a : wb.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                Names << wb.attributes().value(QLatin1String("name")).toString();
                Paths << targets.value(id);
            }
        }
        if (XmlError(wb, QStringLiteral("xl/workbook.xml"), error))
            return false;
        if (!Part(QStringLiteral("xl/sharedStrings.xml"), &data, error, false))
            return false;
        if (!data.isEmpty() && !ReadShared(data, error))
            return false;
        // Cleared so that a missing styles part, which Part leaves untouched, reads as empty and
        // is skipped.
        data.clear();
        if (!Part(QStringLiteral("xl/styles.xml"), &data, error, false))
            return false;
        return data.isEmpty() || ReadStyles(data, error);
    }

    // Each si element yields one string joined from its t texts, so the runs
    // <r><t>ab</t></r><r><t>c</t></r> give "abc". Text inside rPh phonetic runs is left out by
    // counting the rPh elements that are open.
    bool ReadShared(const QByteArray& data, QString* error) {
        QXmlStreamReader xml(data);
        QString text;
        int phonetic = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    // An si restarts the text. readElementText consumes the whole t element, so
                    // its end tag never reaches the EndElement case.
                    if (xml.name() == u"si")
                        text.clear();
                    else if (xml.name() == u"rPh")
                        ++phonetic;
                    else if (xml.name() == u"t" && !phonetic)
                        text += xml.readElementText();
                    break;
                case QXmlStreamReader::EndElement:
                    if (xml.name() == u"si")
                        Shared << text;
                    else if (xml.name() == u"rPh")
                        --phonetic;
                    break;
                default:
                    break;
            }
        }
        return !XmlError(xml, QStringLiteral("xl/sharedStrings.xml"), error);
    }

    // Builds StyleKinds with one entry per xf inside cellXfs, in order, so a cell's s attribute
    // indexes it directly. Custom format codes under numFmts come earlier in styles.xml and are
    // gathered first. A built-in id has no entry there and passes an empty code. xf elements under
    // cellStyleXfs are ignored through the inCellXfs flag.
    bool ReadStyles(const QByteArray& data, QString* error) {
        QHash<int, QString> formats;
        QXmlStreamReader xml(data);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"numFmt") {
                    formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   xml.attributes().value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.name() == u"xf" && inCellXfs) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    StyleKinds << NumberFormatKind(id, formats.value(id));
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        return !XmlError(xml, QStringLiteral("xl/styles.xml"), error);
    }

    // Streams the worksheet XML while keeping the current row, the current column and the state of
    // the cell being read. At each cell end the cell is either marked uncalculated or its text is
    // stored. On an XML error the rows are cleared, so the caller never sees a partial sheet.
    bool ReadSheet(int index, TSheetCells* cells, QString* error) override {
        cells->Rows.clear();
        if (index < 0 || index >= Paths.size() || Paths[index].isEmpty()) {
            *error = QStringLiteral("Excel文件“%1”中没有第%2个工作表").arg(FileName).arg(index + 1);
            return false;
        }
        QByteArray data;
        if (!Part(Paths[index], &data, error, true))
            return false;
        QXmlStreamReader xml(data);
        int row = -1;
        int column = -1;
        QString type;
        int style = 0;
        QString value;
        bool haveValue = false;
        bool formula = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    // r counts from 1, so r="5" gives row 4. Without r the row follows the
                    // previous one. An r of 0 or non-numeric text gives -1, which is refused
                    // below.
                    row = r.isEmpty() ? row + 1 : r.toInt() - 1;
                    // Reset so that the first cell without a reference in this row lands in column
                    // 0.
                    column = -1;
                    if (row < 0 || row >= kMaxSheetRows) {
                        *error = QStringLiteral("Excel文件“%1”的工作表超过%2行，无法读取")
                                     .arg(FileName)
                                     .arg(kMaxSheetRows);
                        return false;
                    }
                } else if (name == u"c") {
                    const QXmlStreamAttributes a = xml.attributes();
                    // "C5" gives column 2. With no usable reference, the column follows the
                    // previous cell's.
                    const int c = ColumnOfRef(a.value(QLatin1String("r")));
                    column = c < 0 ? column + 1 : c;
                    if (column >= kMaxSheetColumns) {
                        *error = QStringLiteral("Excel文件“%1”的工作表超过%2列，无法读取")
                                     .arg(FileName)
                                     .arg(kMaxSheetColumns);
                        return false;
                    }
                    type = a.value(QLatin1String("t")).toString();
                    // A missing s reads as 0, the first xf.
                    style = a.value(QLatin1String("s")).toInt();
                    // Reset for each cell so that a value or formula flag from the previous cell
                    // cannot carry into this one.
                    value.clear();
                    haveValue = false;
                    formula = false;
                } else if (name == u"f") {
                    formula = true;
                    // Skipped so the formula text is not read as the cell's value.
                    xml.skipCurrentElement();
                } else if (name == u"v") {
                    value = xml.readElementText();
                    haveValue = true;
                } else if (name == u"t" && type == u"inlineStr") {
                    // Inline strings may be split over several t elements, and their texts are
                    // joined.
                    value += xml.readElementText();
                    haveValue = true;
                } else if (name == u"rPh") {
                    // Skipping rPh keeps its phonetic t children out of inline string text.
                    xml.skipCurrentElement();
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c") {
                // A program that writes formulas without calculating them leaves their value
                // out or empty; only a text result may be empty.
                if (formula && row >= 0 && (!haveValue || (value.isEmpty() && type != u"str")))
                    cells->MarkUncalculated(row, column);
                else if (haveValue && row >= 0)
                    Store(cells, row, column, CellText(type, style, value));
            }
        }
        if (XmlError(xml, Paths[index], error)) {
            cells->Rows.clear();
            return false;
        }
        return true;
    }

    // Turns raw cell text into display text by cell type. A shared string index is looked up, and
    // an index out of range gives empty text. Booleans become TRUE or FALSE. Numbers with a date
    // or time style go to SpreadsheetDateText, with bit 1 of the kind asking for the date and bit
    // 2 for the time, so kind 3 gives both.
    QString CellText(const QString& type, int style, const QString& value) const {
        if (type == u"s") {
            const int i = value.toInt();
            return i >= 0 && i < Shared.size() ? Shared[i] : QString();
        }
        if (type == u"b")
            return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // A number cell that does not parse is shown as written.
            if (!ok)
                return value;
            // A style outside StyleKinds counts as plain, including every style when styles.xml
            // was absent.
            const int kind = style >= 0 && style < StyleKinds.size() ? StyleKinds[style] : 0;
            if (kind)
                return SpreadsheetDateText(number, kind & 1, kind & 2);
            return SpreadsheetNumberText(number);
        }
        return value;  // str, inlineStr, e, d (ISO date text)
    }

    // Grows Rows and the target row only as far as needed, padding with empty strings. Storing at
    // row 2, column 3 on an empty sheet leaves three rows, the last holding four entries with the
    // text at index 3. Empty text is never stored.
    static void Store(TSheetCells* cells, int row, int column, const QString& text) {
        if (text.isEmpty())
            return;
        if (static_cast<int>(cells->Rows.size()) <= row)
            cells->Rows.resize(row + 1);
        QStringList& r = cells->Rows[row];
        while (r.size() <= column)
            r.append(QString());
        r[column] = text;
    }
};

}  // namespace

// Opens the archive read-only and hands it to a TXlsxWorkbook. If Load fails, the book is
// destroyed, which closes the archive, and error holds the reason.
std::unique_ptr<TWorkbook> OpenXlsx(const QString& fileName, QString* error) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!z) {
        *error = QStringLiteral("Excel文件“%1”已损坏，无法打开").arg(fileName);
        return nullptr;
    }
    auto book = std::make_unique<TXlsxWorkbook>();
    book->Zip.reset(z);
    book->FileName = fileName;
    if (!book->Load(error))
        return nullptr;
    return book;
}
