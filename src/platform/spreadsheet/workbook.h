#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The cells of one worksheet as text, as the spreadsheet shows them: numbers in their general
// form, dates as "yyyy-MM-dd", empty cells as empty texts. Row and column numbers from 0.
struct TSheetCells {
    std::vector<QStringList> Rows;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    // Empty outside the used range.
    QString Cell(int row, int column) const;
};

// Largest sheet accepted; bigger files are refused with a message that names the bound.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;
// Largest part of an .xlsx package read into memory.
inline constexpr qint64 kMaxXlsxPartBytes = 256LL * 1024 * 1024;

// A workbook opened for reading: .xlsx (Office Open XML) or legacy .xls, told apart by the
// file's content rather than its name.
class TWorkbook {
  public:
    virtual ~TWorkbook() = default;
    // Null with the reason in error when the file is missing, damaged or of another kind.
    static std::unique_ptr<TWorkbook> Open(const QString& fileName, QString* error);

    virtual QStringList SheetNames() const = 0;
    // False with the reason in error.
    virtual bool ReadSheet(int index, TSheetCells* cells, QString* error) = 0;
};

// The text of a spreadsheet number with a date format: a serial day count since 1899-12-30,
// its fraction the time of day.
QString SpreadsheetDateText(double serial, bool withDate, bool withTime);
// A number in the general form a spreadsheet shows: at most 15 significant digits, no
// exponent for everyday magnitudes.
QString SpreadsheetNumberText(double value);

// Column letters in A1 notation: 0 -> "A", 25 -> "Z", 26 -> "AA".
QString ColumnLetters(int column);
