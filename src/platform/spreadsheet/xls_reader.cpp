// Legacy .xls workbooks through FreeXL, which hands dates over as ISO texts already.
#include <freexl.h>

#include <QFile>

#include "platform/spreadsheet/workbook.h"

namespace {

class TXlsWorkbook : public TWorkbook {
  public:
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
        if (index < 0 || index >= Names.size() ||
            freexl_select_active_worksheet(Handle, static_cast<unsigned short>(index)) !=
                FREEXL_OK ||
            freexl_worksheet_dimensions(Handle, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("Excel文件“%1”中没有第%2个工作表").arg(FileName).arg(index + 1);
            return false;
        }
        if (rows > static_cast<unsigned>(kMaxSheetRows)) {
            *error = QStringLiteral("Excel文件“%1”的工作表超过%2行，无法读取")
                         .arg(FileName)
                         .arg(kMaxSheetRows);
            return false;
        }
        cells->Rows.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList& line = cells->Rows[r];
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                QString text;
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
                            text = QString::fromUtf8(cell.value.text_value);
                            break;
                        default:
                            break;
                    }
                }
                line.append(text);
            }
            while (!line.isEmpty() && line.last().isEmpty())
                line.removeLast();
        }
        while (!cells->Rows.empty() && cells->Rows.back().isEmpty())
            cells->Rows.pop_back();
        return true;
    }
};

}  // namespace

std::unique_ptr<TWorkbook> OpenXls(const QString& fileName, QString* error) {
    auto book = std::make_unique<TXlsWorkbook>();
    book->FileName = fileName;
    unsigned int count = 0;
    if (freexl_open(QFile::encodeName(fileName).constData(), &book->Handle) != FREEXL_OK ||
        freexl_get_info(book->Handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("Excel文件“%1”已损坏，无法打开").arg(fileName);
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(book->Handle, static_cast<unsigned short>(i), &name);
        book->Names << QString::fromUtf8(name ? name : "");
    }
    return book;
}
