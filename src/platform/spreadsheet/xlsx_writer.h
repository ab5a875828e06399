#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Writes one worksheet of texts to an .xlsx file: the captions in row 1, the rows below, every
// column 15 wide, every cell of the used range stored as text ("@"), aligned left and
// centred vertically. False with the reason in error.
bool WriteXlsxTable(const QString& fileName, const QString& sheetName, const QStringList& captions,
                    const std::vector<QStringList>& rows, QString* error);

// The look of cells that TXlsxSheet writes.
struct TXlsxCellStyle {
    enum class TAlign { General, Left, Centre };
    QString FontName;  // empty: the workbook's default
    double FontSize = 11;
    TAlign HAlign = TAlign::General;
    bool VCentre = false;
    bool Borders = false;  // thin lines around the cell
    bool Wrap = false;
    QString NumberFormat;  // empty: general
};

// One small worksheet laid out cell by cell: widths, heights, texts and merged ranges, written
// to an .xlsx file by Save. Rows and columns count from 0.
class TXlsxSheet {
  public:
    explicit TXlsxSheet(const QString& sheetName) : Name_(sheetName) {}
    void SetColumnWidth(int column, double width);
    void SetRowHeight(int row, double points);
    void Write(int row, int column, const QString& text, const TXlsxCellStyle& style);
    void Merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
               const TXlsxCellStyle& style);
    // False with the reason in error.
    bool Save(const QString& fileName, QString* error) const;

  private:
    struct TCell {
        int Row, Column, LastRow, LastColumn;  // a merged range when larger than one cell
        QString Text;
        TXlsxCellStyle Style;
    };
    QString Name_;
    std::vector<std::pair<int, double>> Widths_, Heights_;
    std::vector<TCell> Cells_;
};
