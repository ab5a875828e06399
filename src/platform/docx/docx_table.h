#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/docx/docx_text.h"
#include "platform/docx/xml_tree.h"

// A table fill: its mode and flags as the marker's option gives them.
struct TTableFill {
    QString Mode;            // HF, VF, HU or VU
    bool ZeroEmpty = false;  // B
    bool MergeSame = false;  // A
    bool Tag = false;        // C
};

// Cells of a table by their place in the grid.
struct TGridCell {
    TXmlNode* Tc;
    int Row;
    int Column;  // index in its row
    int GridStart;
    int Span;
};

// The cells of one table, each found by its node at once. A fill reads the grid once and adds
// the rows it appends, so that the time it takes grows with the rows it writes and no more.
class TTableGrid {
  public:
    explicit TTableGrid(TXmlNode* tbl);

    TXmlNode* Table() const { return Tbl_; }
    const QList<QList<TGridCell>>& Rows() const { return Rows_; }
    int RowCount() const { return static_cast<int>(Rows_.size()); }
    TXmlNode* RowNode(int row) const { return Trs_.value(row); }
    // The cell of that node, or null; valid until the grid changes.
    const TGridCell* Find(const TXmlNode* tc) const;
    // The cell of the row that covers the grid column, or null.
    const TGridCell* At(int row, int gridColumn) const;
    // A row appended below the last one.
    void AddRow(TXmlNode* tr);

  private:
    TXmlNode* Tbl_;
    QList<QList<TGridCell>> Rows_;
    QList<TXmlNode*> Trs_;
    QHash<const TXmlNode*, QPair<int, int>> Where_;  // row and index in it
};

// Fills tables of one document part and remembers, for the passes after all fields, which
// cells were filled how ("H", "V") and which values were left out ("A").
class TTableFiller {
  public:
    // Borders of the table styles (style id -> w:tblBorders of styles.xml), which a table
    // without borders of its own shows.
    // `runStyles`: the strike-through of character styles, which a filled cell shows no more.
    explicit TTableFiller(QHash<QString, const TXmlNode*> styleBorders,
                          const TRunStyles* runStyles = nullptr)
        : StyleBorders_(std::move(styleBorders)), RunStyles_(runStyles) {}

    // Fills from the cell that holds the marker's run. `rPr`: the marker's formatting, for
    // cells that have none. False, with `error`, when the marker is in no table cell.
    bool Fill(TXmlNode* markerRun, const TTableFill& fill, const QStringList& values,
              const TXmlNode* rPr, QString* error);

    bool LeftOut() const { return LeftOut_; }
    // The passes over all tables of the part once every field is filled.
    void FinishMerges(TXmlNode* body);

    // The largest number of grid columns a table may have.
    static constexpr int MaxColumns = 63;

  private:
    void FillUnits(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                   const TXmlNode* rPr);
    void SplitHorizontally(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                           const TXmlNode* rPr);
    void SplitNested(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                     const TXmlNode* rPr, int width);
    void PutSplitValue(TXmlNode* tc, const TTableFill& fill, const QStringList& values, int i,
                       const TXmlNode* rPr);
    void SplitVertically(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                         const TXmlNode* rPr);
    // The border of that side as the cell shows it (its own, else its table's or style's);
    // null when none is drawn.
    const TXmlNode* EffectiveBorder(TXmlNode* tc, const QString& side, const TTableGrid& grid);

    QHash<QString, const TXmlNode*> StyleBorders_;
    const TRunStyles* RunStyles_;
    QHash<const TXmlNode*, QString> Tags_;
    bool LeftOut_ = false;
};

// Cells of a table, row by row.
QList<QList<TGridCell>> ReadGrid(TXmlNode* tbl);
// Replaces the cell's text: one paragraph (its first, with its properties) and one run with
// the formatting of the cell's first run (or `rPr`), strike-through off (that of the run's
// character style too, given the styles).
void SetCellText(TXmlNode* tc, const QString& text, const TXmlNode* rPr, bool preferGiven,
                 const TRunStyles* styles = nullptr);
