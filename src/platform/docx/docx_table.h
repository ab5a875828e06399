#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

// Fills tables of one document part and remembers, for the passes after all fields, which
// cells were filled how ("H", "V") and which values were left out ("A").
class TTableFiller {
  public:
    // Borders of the table styles (style id -> w:tblBorders of styles.xml), which a table
    // without borders of its own shows.
    explicit TTableFiller(QHash<QString, const TXmlNode*> styleBorders)
        : StyleBorders_(std::move(styleBorders)) {}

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
    const TXmlNode* EffectiveBorder(TXmlNode* tc, const QString& side);

    QHash<QString, const TXmlNode*> StyleBorders_;
    QHash<const TXmlNode*, QString> Tags_;
    bool LeftOut_ = false;
};

// Cells of a table, row by row.
QList<QList<TGridCell>> ReadGrid(TXmlNode* tbl);
// Replaces the cell's text: one paragraph (its first, with its properties) and one run with
// the formatting of the cell's first run (or `rPr`), strike-through off.
void SetCellText(TXmlNode* tc, const QString& text, const TXmlNode* rPr, bool preferGiven);
