#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The cells of one worksheet as text, as the spreadsheet shows them: numbers in their general
// form, dates as "yyyy-MM-dd", empty cells as empty texts; a formula cell shows the result the
// file keeps. Row and column numbers from 0.
struct TSheetCells {
    std::vector<QStringList> Rows;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    // Empty outside the used range.
    QString Cell(int row, int column) const;

    // A formula whose result the file does not keep (its writer never calculated it): the
    // cell reads as empty, and whoever reads it must say so rather than take it as empty.
    void MarkUncalculated(int row, int column);
    bool IsUncalculated(int row, int column) const;
    int UncalculatedCount() const { return static_cast<int>(Uncalculated_.size()); }

  private:
    QSet<qint64> Uncalculated_;
};

// A cell in A1 notation: row 1, column 2 (from 0) -> "C2".
QString CellName(int row, int column);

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

// What a number format shows: 0 a plain number, 1 a date, 2 a time, 3 both. A format is
// given by its number, built-in ones alone, custom ones (from 164 in a workbook) with their
// code.
int NumberFormatKind(int formatID, const QString& code = QString());

// Column letters in A1 notation: 0 -> "A", 25 -> "Z", 26 -> "AA".
QString ColumnLetters(int column);
