#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TCustomField;
class TSheetData;

// One column of a detail table as import and export offer it.
struct TDetailColumn {
    QString Caption;    // the field's description
    QString FieldName;  // its column
};

// The columns that import and export offer for a detail field: every other field of its sheet
// bound to the same detail data, in the sheet's field order.
QList<TDetailColumn> DetailColumns(const TCustomField& detailField);

// Whether a file name is a workbook (".xls" or ".xlsx", any case) rather than a text file.
bool IsWorkbookName(const QString& fileName);

inline const QString kExportSheetName = QStringLiteral("导出明细信息");
inline const QString kImpExcelIni = QStringLiteral("InSheetImpExcel.ini");
inline const QString kImpTextIni = QStringLiteral("InSheetImpText.ini");

// ---- export ---------------------------------------------------------------------------------

// Writes the rows of the detail data to a file: a text file with the separator after every
// value and CR LF line ends, or a workbook (.xlsx; .xls through LibreOffice). The current row
// is kept. False with the message in error.
bool ExportDetailRows(TSheetData& data, const QString& fileName,
                      const QList<TDetailColumn>& columns, const QString& separator,
                      QString* error);

// The OK check of the export dialog; empty when the choice may be exported.
QString CheckExportChoice(bool textFile, const QString& separator, int chosenColumns);

// ---- import ---------------------------------------------------------------------------------

// A row of the column grid of the import dialog.
struct TImportColumn {
    QString Caption;
    QString FieldName;
    int FileColumn = 0;  // from 1; 0 when none is given
    bool Selected = false;
};

// What the import dialog edits, and what the settings file keeps of it per detail field.
struct TImportOptions {
    bool Text = true;
    int StartRow = 1;
    int EndRow = 0;  // 0: up to the end
    bool Comma = false, Semi = false, Other = false;
    QString OtherSep;
    int SheetIndex = -1;  // workbooks: the worksheet chosen
    QList<TImportColumn> Columns;
    bool SectionFound = false;

    // The separator characters of a text import.
    QString Separators() const;
    int SelectedCount() const;
};

// Fills the options from the field's section of the settings file (in the program folder).
// The columns are the detail field's; a stored "ImpCol" whose caption matches one (without
// regard to case) gives its file column and ticks it.
TImportOptions LoadImportOptions(const QString& iniFile, const QString& section, bool text,
                                 const QList<TDetailColumn>& columns);
// Stores the options when the section is new or its start row, end row or number of ticked
// columns changed: the old section is erased and the new one appended. False when the file
// cannot be written.
bool StoreImportOptions(const QString& iniFile, const QString& section,
                        const TImportOptions& options);

// The OK checks of the import dialog, in order; empty when the import may start. Text
// imports read the file for its line count and the start line's columns.
QString CheckImportOptions(const TImportOptions& options, const QString& fileName);
// The check of a file column typed into the grid; empty when it is a whole number 1 to 1000.
QString CheckFileColumnText(const QString& text);

// Runs an import into the detail data. Questions and messages go through the prompts; a bad
// value refuses the whole import (the table keeps what it had), naming file, row and column.
// Progress is reported per row; returning false from it cancels, keeping the rows done.
struct TImportResult {
    int Imported = 0;
    bool Failed = false;
    bool Cancelled = false;
};
TImportResult ImportDetailRows(TCustomField& detailField, const QString& fileName,
                               const TImportOptions& options,
                               const std::function<bool(int done, int total)>& progress = {});
