/*
 * Fills table cells of a word-processor document's XML with lists of values and reshapes the table
 * to hold them. Fill finds the cell around a marker run and picks one of four ways by the fill's
 * mode: units one per cell, growing the table right or down (FillUnits); one cell split into
 * columns (SplitHorizontally), into nested tables when there are too many columns (SplitNested);
 * or one cell split into rows (SplitVertically). TTableGrid maps each w:tc to its row, its index
 * in the row and the grid columns it covers; the fill methods rebuild or extend it after changing
 * the table. Equal neighbouring values can be merged: the cell is tagged 'A' in Tags_ and LeftOut_
 * is set, and a later FinishMerges call over the body revisits the tagged cells of every table.
 * Elements are always added in schema order through EnsureOrdered.
 */
#include "platform/docx/docx_table.h"

#include <QSet>
#include <algorithm>

#include "platform/docx/docx_text.h"

namespace {

// Gives `fallback` both for a null node and for an attribute that is missing or not an integer,
// since an empty string fails toInt as well.
int IntValue(const TXmlNode* node, const char* attribute = "w:val", int fallback = 0) {
    if (!node)
        return fallback;
    bool ok = false;
    int v = node->Attribute(QString::fromLatin1(attribute)).toInt(&ok);
    return ok ? v : fallback;
}

// The order the schema gives the children of a cell's properties and of its borders; word
// processors refuse a document whose elements stand out of it.
const QStringList& TcPrOrder() {
    static const QStringList order = {
        "w:cnfStyle", "w:tcW",     "w:gridSpan", "w:hMerge",        "w:vMerge",    "w:tcBorders",
        "w:shd",      "w:noWrap",  "w:tcMar",    "w:textDirection", "w:tcFitText", "w:vAlign",
        "w:hideMark", "w:headers", "w:cellIns",  "w:cellDel",       "w:cellMerge", "w:tcPrChange"};
    return order;
}

// The schema's order of the sides inside w:tcBorders, used to place a side that SetBorder adds.
const QStringList& BorderOrder() {
    static const QStringList order = {"w:top",   "w:start",   "w:left",    "w:bottom", "w:end",
                                      "w:right", "w:insideH", "w:insideV", "w:tl2br",  "w:tr2bl"};
    return order;
}

// Returns the existing child of that name, or inserts one before the first element child that
// ranks later. Example: tcPr holding w:tcW and w:shd, ensuring w:vMerge (rank 4): tcW ranks 1, shd
// ranks 6, so it goes before shd. Unlisted children rank -1 and never count as later; an unlisted
// name ranks -1 and so goes before the first listed element. Only the first later element sets
// `at`.
TXmlNode* EnsureOrdered(TXmlNode* parent, const QString& name, const QStringList& order) {
    int rank = order.indexOf(name);
    int at = parent->ChildCount();
    for (int i = 0; i < parent->ChildCount(); ++i) {
        TXmlNode* c = parent->ChildAt(i);
        if (c->Kind != TXmlNode::ElementNode)
            continue;
        if (c->Name == name)
            return c;
        int r = order.indexOf(c->Name);
        if (r > rank && at == parent->ChildCount())
            at = i;
    }
    return parent->Insert(at, NewElement(name));
}

// A cell's properties must be its first child, so a missing w:tcPr is inserted at 0.
TXmlNode* TcPr(TXmlNode* tc) {
    if (TXmlNode* p = tc->Child("w:tcPr"))
        return p;
    return tc->Insert(0, NewElement(QStringLiteral("w:tcPr")));
}

// The names a side is written under: the older and the newer one.
QStringList SideNames(const QString& side) {
    // Example: "left" gives w:left then w:start; "top" gives w:top; "insideH" gives w:insideH.
    if (side == QLatin1String("left"))
        return {"w:left", "w:start"};
    if (side == QLatin1String("right"))
        return {"w:right", "w:end"};
    return {QStringLiteral("w:") + side};
}

// The older name is looked for first, so a cell holding both spellings answers with the older one.
// Null borders give null.
const TXmlNode* SideOf(const TXmlNode* borders, const QString& side) {
    if (!borders)
        return nullptr;
    for (const QString& name : SideNames(side))
        for (TXmlNode* c : borders->ChildElements())
            if (c->Name == name)
                return c;
    return nullptr;
}

// Only the values nil and none draw nothing; a border without w:val counts as drawn.
bool Drawn(const TXmlNode* border) {
    QString v = border->Attribute(QStringLiteral("w:val"));
    return v != QLatin1String("nil") && v != QLatin1String("none");
}

// Sets the cell's border of that side to a copy of `like`, or to none when null.
void SetBorder(TXmlNode* tc, const QString& side, const TXmlNode* like) {
    // An explicit nil is written rather than nothing, so the cell hides a border the table or its
    // style would give it.
    QList<QPair<QString, QString>> attributes;
    if (like && Drawn(like))
        attributes = like->Attributes;
    else
        attributes = {{QStringLiteral("w:val"), QStringLiteral("nil")}};
    // Every element of that side is removed under either spelling; the name of the last one found
    // is kept, so the cell keeps the spelling it used, and with none found the older name is used.
    TXmlNode* borders = EnsureOrdered(TcPr(tc), QStringLiteral("w:tcBorders"), TcPrOrder());
    QString name = SideNames(side).first();
    for (const QString& n : SideNames(side))
        for (TXmlNode* c : borders->ChildElements())
            if (c->Name == n) {
                name = n;
                borders->Remove(c);
            }
    TXmlNode* border = EnsureOrdered(borders, name, BorderOrder());
    border->Attributes = attributes;
}

// Drops the cell's own setting for that side, so the table's borders apply to it again;
// w:tcBorders goes too once it has no children left.
void RemoveOwnBorder(TXmlNode* tc, const QString& side) {
    TXmlNode* tcPr = tc->Child("w:tcPr");
    TXmlNode* borders = tcPr ? tcPr->Child("w:tcBorders") : nullptr;
    if (!borders)
        return;
    for (const QString& n : SideNames(side))
        for (TXmlNode* c : borders->ChildElements())
            if (c->Name == n)
                borders->Remove(c);
    if (borders->ChildCount() == 0)
        tcPr->Remove(borders);
}

// All attributes are replaced: the width is given as a fixed measure in dxa.
void SetTcWidth(TXmlNode* tc, int width) {
    TXmlNode* w = EnsureOrdered(TcPr(tc), QStringLiteral("w:tcW"), TcPrOrder());
    w->Attributes = {{QStringLiteral("w:w"), QString::number(width)},
                     {QStringLiteral("w:type"), QStringLiteral("dxa")}};
}

// A span of 1 is the default, so it is expressed by removing w:gridSpan; 0 or less is treated the
// same.
void SetGridSpan(TXmlNode* tc, int span) {
    TXmlNode* tcPr = TcPr(tc);
    if (span <= 1) {
        tcPr->RemoveChildren("w:gridSpan");
        return;
    }
    EnsureOrdered(tcPr, QStringLiteral("w:gridSpan"), TcPrOrder())
        ->SetAttribute(QStringLiteral("w:val"), QString::number(span));
}

// Attributes are cleared first so that a continuing cell carries no w:val: restart begins a
// vertical merge, an empty w:vMerge continues the one above.
void SetVMerge(TXmlNode* tc, bool restart) {
    TXmlNode* v = EnsureOrdered(TcPr(tc), QStringLiteral("w:vMerge"), TcPrOrder());
    v->Attributes.clear();
    if (restart)
        v->SetAttribute(QStringLiteral("w:val"), QStringLiteral("restart"));
}

// Each run goes through StrikeOff; the run properties of paragraph marks lose w:strike and
// w:dstrike directly.
void StrikeOffCell(TXmlNode* tc, const TRunStyles* styles) {
    for (TXmlNode* run : tc->Descendants("w:r"))
        StrikeOff(run, styles);
    for (TXmlNode* pPr : tc->Descendants("w:pPr"))
        if (TXmlNode* rPr = pPr->Child("w:rPr")) {
            rPr->RemoveChildren("w:strike");
            rPr->RemoveChildren("w:dstrike");
        }
}

// One entry per w:gridCol in order; a missing or unreadable w:w counts as 0. Empty when the table
// has no w:tblGrid.
QList<int> GridWidths(TXmlNode* tbl) {
    QList<int> widths;
    if (TXmlNode* grid = tbl->Child("w:tblGrid"))
        for (TXmlNode* col : grid->Children("w:gridCol"))
            widths.append(IntValue(col, "w:w"));
    return widths;
}

// A missing grid is created right after w:tblPr, or first in the table. Columns are inserted at
// the front from the last width back, so they end up in order and before any other children the
// grid keeps.
void SetGridWidths(TXmlNode* tbl, const QList<int>& widths) {
    TXmlNode* grid = tbl->Child("w:tblGrid");
    if (!grid) {
        TXmlNode* tblPr = tbl->Child("w:tblPr");
        grid = tblPr ? tbl->InsertAfter(tblPr, NewElement(QStringLiteral("w:tblGrid")))
                     : tbl->Insert(0, NewElement(QStringLiteral("w:tblGrid")));
    }
    grid->RemoveChildren("w:gridCol");
    for (int i = widths.size() - 1; i >= 0; --i) {
        auto col = NewElement(QStringLiteral("w:gridCol"));
        col->SetAttribute(QStringLiteral("w:w"), QString::number(widths[i]));
        grid->Insert(0, std::move(col));
    }
}

// A copy of the table's last row with empty cells, added below it; the new row.
TXmlNode* AppendRow(TXmlNode* tbl, const TXmlNode* last) {
    // The header flag is dropped so the new row is not repeated as a table header, and w:vMerge is
    // dropped so its cells join no merge from above; SetCellText with preferGiven false keeps each
    // cell's own run format.
    auto copy = last->Clone();
    if (TXmlNode* trPr = copy->Child("w:trPr"))
        trPr->RemoveChildren("w:tblHeader");
    for (TXmlNode* tc : copy->Children("w:tc")) {
        SetCellText(tc, QString(), nullptr, false);
        if (TXmlNode* tcPr = tc->Child("w:tcPr"))
            tcPr->RemoveChildren("w:vMerge");
    }
    // The last row is mostly the table's last child: no search from the front.
    const int n = tbl->ChildCount();
    // The search runs from the back; if `last` is not a child of the table at reaches -1 and the
    // copy is inserted first.
    int at = n - 1;
    while (at >= 0 && tbl->ChildAt(at) != last)
        --at;
    return tbl->Insert(at + 1, std::move(copy));
}

// A column as wide as the last one, added to its right: every row gets a copy of its last
// cell, empty.
void AppendColumn(TXmlNode* tbl) {
    // A table without grid widths gets 1000 for the new column. The copied cell's span is reset to
    // 1 and its width set, so a merged last cell does not widen the new one. Rows without cells
    // are skipped.
    QList<int> widths = GridWidths(tbl);
    int width = widths.isEmpty() ? 1000 : widths.last();
    widths.append(width);
    SetGridWidths(tbl, widths);
    for (TXmlNode* tr : tbl->Children("w:tr")) {
        QList<TXmlNode*> cells = tr->Children("w:tc");
        if (cells.isEmpty())
            continue;
        auto copy = cells.last()->Clone();
        SetCellText(copy.get(), QString(), nullptr, false);
        SetGridSpan(copy.get(), 1);
        SetTcWidth(copy.get(), width);
        tr->InsertAfter(cells.last(), std::move(copy));
    }
    TXmlNode* tblPr = tbl->Child("w:tblPr");
    TXmlNode* tblW = tblPr ? tblPr->Child("w:tblW") : nullptr;
    // The table's width grows only when given in dxa. Example: w:w 9000 and a last column of 1500
    // become 10500.
    if (tblW && tblW->Attribute(QStringLiteral("w:type")) == QLatin1String("dxa"))
        tblW->SetAttribute(QStringLiteral("w:w"), QString::number(IntValue(tblW, "w:w") + width));
}

// Whether the row is seen to start a page: a page break before its first paragraph, a page
// break at the end of the row above, or the mark a word processor leaves where it last broke
// the page. Without laying the document out nothing more is known.
bool StartsPage(const TTableGrid& grid, int row) {
    // Row 0 and rows out of range never count. Only the first paragraph of each cell is checked:
    // w:pageBreakBefore counts unless its w:val is "0" or "false", so a missing w:val turns it on.
    if (row <= 0 || row >= grid.RowCount())
        return false;
    for (TXmlNode* tc : grid.RowNode(row)->Children("w:tc")) {
        TXmlNode* p = tc->Child("w:p");
        if (!p)
            continue;
        TXmlNode* pPr = p->Child("w:pPr");
        TXmlNode* before = pPr ? pPr->Child("w:pageBreakBefore") : nullptr;
        if (before && before->Attribute(QStringLiteral("w:val")) != QLatin1String("0") &&
            before->Attribute(QStringLiteral("w:val")) != QLatin1String("false"))
            return true;
        if (!p->Descendants("w:lastRenderedPageBreak").isEmpty())
            return true;
    }
    // Any page-type w:br anywhere in the row above counts.
    for (TXmlNode* br : grid.RowNode(row - 1)->Descendants("w:br"))
        if (br->Attribute(QStringLiteral("w:type")) == QLatin1String("page"))
            return true;
    return false;
}

// Removes the line on the left of the cell: on both cells that share it, as a renderer that
// draws the stronger of two meeting borders would draw it otherwise.
void RemoveLineLeft(TXmlNode* tc) {
    // The neighbour is the nearest earlier w:tc sibling, skipping other children; the first cell
    // of a row has none, and then only its own line is set to nil.
    SetBorder(tc, QStringLiteral("left"), nullptr);
    TXmlNode* tr = tc->Parent();
    const int at = tr->IndexOf(tc);
    for (int i = at - 1; i >= 0; --i) {
        if (tr->ChildAt(i)->IsElement("w:tc")) {
            SetBorder(tr->ChildAt(i), QStringLiteral("right"), nullptr);
            break;
        }
    }
}

// The same for the line above the cell, shared with the cell above it in the grid.
void RemoveLineAbove(TXmlNode* tc, const TTableGrid& grid) {
    // The cell above is the one covering this cell's first grid column; At returns null for row
    // -1, so a top-row cell only changes itself, and so does a cell the grid does not know.
    SetBorder(tc, QStringLiteral("top"), nullptr);
    const TGridCell* cell = grid.Find(tc);
    if (!cell)
        return;
    if (const TGridCell* up = grid.At(cell->Row - 1, cell->GridStart))
        SetBorder(up->Tc, QStringLiteral("bottom"), nullptr);
}

// The cells of the row (number r) with their places in the table's grid.
QList<TGridCell> RowCells(TXmlNode* tr, int r) {
    // Grid columns start after w:gridBefore; a span below 1 counts as 1. Example: gridBefore 1 and
    // spans 2 and 1 put the cells at grid columns 1 (covering 1 and 2) and 3. Column is the cell's
    // index among the row's w:tc.
    QList<TGridCell> row;
    TXmlNode* trPr = tr->Child("w:trPr");
    int g = IntValue(trPr ? trPr->Child("w:gridBefore") : nullptr);
    int c = 0;
    for (TXmlNode* tc : tr->Children("w:tc")) {
        TXmlNode* tcPr = tc->Child("w:tcPr");
        const int span =
            std::max(1, IntValue(tcPr ? tcPr->Child("w:gridSpan") : nullptr, "w:val", 1));
        row.append({tc, r, c++, g, span});
        g += span;
    }
    return row;
}

}  // namespace

// Only direct w:tr children are read, so nested tables' rows stay out of this grid.
TTableGrid::TTableGrid(TXmlNode* tbl) : Tbl_(tbl) {
    for (TXmlNode* tr : tbl->Children("w:tr"))
        AddRow(tr);
}

// Where_ gives row and index; the result points into Rows_.
const TGridCell* TTableGrid::Find(const TXmlNode* tc) const {
    const auto it = Where_.constFind(tc);
    return it == Where_.constEnd() ? nullptr : &Rows_[it->first][it->second];
}

// The cell whose span covers that grid column; null for rows out of range and for grid columns no
// cell covers, such as those under gridBefore.
const TGridCell* TTableGrid::At(int row, int gridColumn) const {
    if (row < 0 || row >= Rows_.size())
        return nullptr;
    for (const TGridCell& c : Rows_[row])
        if (c.GridStart <= gridColumn && gridColumn < c.GridStart + c.Span)
            return &c;
    return nullptr;
}

// The row's number is the count before it, so rows must be added top to bottom; every cell is
// registered in Where_.
void TTableGrid::AddRow(TXmlNode* tr) {
    const int r = static_cast<int>(Rows_.size());
    const QList<TGridCell> row = RowCells(tr, r);
    for (const TGridCell& c : row)
        Where_.insert(c.Tc, qMakePair(r, c.Column));
    Rows_.append(row);
    Trs_.append(tr);
}

// The same rows the grid constructor builds, without the lookup by cell.
QList<QList<TGridCell>> ReadGrid(TXmlNode* tbl) {
    QList<QList<TGridCell>> grid;
    for (TXmlNode* tr : tbl->Children("w:tr"))
        grid.append(RowCells(tr, int(grid.size())));
    return grid;
}

// The run format is chosen in this order: with preferGiven and a non-null rPr, rPr; otherwise the
// first w:rPr of any run in the cell; otherwise rPr; otherwise none. Example: preferGiven false
// and a bold run in the cell keep bold even when rPr is given.
void SetCellText(TXmlNode* tc, const QString& text, const TXmlNode* rPr, bool preferGiven,
                 const TRunStyles* styles) {
    const TXmlNode* own = nullptr;
    for (TXmlNode* run : tc->Descendants("w:r"))
        if ((own = run->Child("w:rPr")))
            break;
    std::unique_ptr<TXmlNode> format;
    // Cloned now, before the cell's children, to which `own` may belong, are removed.
    if (const TXmlNode* use = preferGiven && rPr ? rPr : (own ? own : rPr))
        format = use->Clone();
    TXmlNode* p = tc->Child("w:p");
    // The first paragraph is kept for its w:pPr; every other child of the cell except w:tcPr,
    // nested tables and further paragraphs included, is removed, and the paragraph keeps only its
    // w:pPr.
    std::unique_ptr<TXmlNode> paragraph = p ? tc->Take(p) : NewElement(QStringLiteral("w:p"));
    for (int i = tc->ChildCount() - 1; i >= 0; --i)
        if (!tc->ChildAt(i)->IsElement("w:tcPr"))
            tc->Remove(tc->ChildAt(i));
    for (int i = paragraph->ChildCount() - 1; i >= 0; --i)
        if (!paragraph->ChildAt(i)->IsElement("w:pPr"))
            paragraph->Remove(paragraph->ChildAt(i));
    if (TXmlNode* pPr = paragraph->Child("w:pPr"))
        if (TXmlNode* markRPr = pPr->Child("w:rPr")) {
            markRPr->RemoveChildren("w:strike");
            markRPr->RemoveChildren("w:dstrike");
        }
    // The cell ends as one paragraph with one run: chosen format, strike removed, then the text.
    TXmlNode* run = paragraph->Append(NewElement(QStringLiteral("w:r")));
    if (format)
        run->Append(std::move(format));
    StrikeOff(run, styles);
    AppendRunText(run, text);
    tc->Append(std::move(paragraph));
}

// The cell's own border for that side decides when present, a nil one included. Otherwise the
// table's: the outer side on the table's edge, insideH or insideV between cells. Example: the top
// of a cell in row 2 is the table's insideH; the right of a row's last cell is the table's right.
const TXmlNode* TTableFiller::EffectiveBorder(TXmlNode* tc, const QString& side,
                                              const TTableGrid& grid) {
    TXmlNode* tcPr = tc->Child("w:tcPr");
    if (const TXmlNode* own = SideOf(tcPr ? tcPr->Child("w:tcBorders") : nullptr, side))
        return Drawn(own) ? own : nullptr;
    const TGridCell* cell = grid.Find(tc);
    if (!cell)
        return nullptr;
    QString tableSide = side;
    if (side == QLatin1String("top") && cell->Row > 0)
        tableSide = QStringLiteral("insideH");
    else if (side == QLatin1String("bottom") && cell->Row < grid.RowCount() - 1)
        tableSide = QStringLiteral("insideH");
    else if (side == QLatin1String("left") && cell->Column > 0)
        tableSide = QStringLiteral("insideV");
    else if (side == QLatin1String("right") && cell->Column < grid.Rows()[cell->Row].size() - 1)
        tableSide = QStringLiteral("insideV");
    TXmlNode* tblPr = grid.Table()->Child("w:tblPr");
    const TXmlNode* border = SideOf(tblPr ? tblPr->Child("w:tblBorders") : nullptr, tableSide);
    // The table style's borders, looked up in StyleBorders_ by the style's w:val, are used only
    // when the table's own w:tblBorders lacks that side.
    if (!border && tblPr) {
        TXmlNode* style = tblPr->Child("w:tblStyle");
        if (style)
            border =
                SideOf(StyleBorders_.value(style->Attribute(QStringLiteral("w:val"))), tableSide);
    }
    return border && Drawn(border) ? border : nullptr;
}

// The marker must lie in a cell that has a row and a table above it; otherwise the call fails with
// an error message.
bool TTableFiller::Fill(TXmlNode* markerRun, const TTableFill& fill, const QStringList& values,
                        const TXmlNode* rPr, QString* error) {
    TXmlNode* tc = markerRun->Ancestor("w:tc");
    if (!tc || !tc->Parent() || !tc->Parent()->Parent()) {
        *error = QStringLiteral("表格填充的标记不在表格单元格中");
        return false;
    }
    // No values empties the marker cell, with the given format.
    if (values.isEmpty()) {
        SetCellText(tc, QString(), rPr, true, RunStyles_);
        return true;
    }
    // HF splits the cell into columns, VF into rows; any other mode fills one cell per value.
    if (fill.Mode == QLatin1String("HF"))
        SplitHorizontally(tc, fill, values, rPr);
    else if (fill.Mode == QLatin1String("VF"))
        SplitVertically(tc, fill, values, rPr);
    else
        FillUnits(tc, fill, values, rPr);
    return true;
}

// The start cell takes the first value; each later one goes to the next cell to the right when the
// mode is HU, otherwise to the cell below covering the same first grid column. Filling stops
// without error when no such cell can be found.
void TTableFiller::FillUnits(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                             const TXmlNode* rPr) {
    bool horizontal = fill.Mode == QLatin1String("HU");
    TXmlNode* tbl = start->Parent()->Parent();
    TTableGrid grid(tbl);
    TXmlNode* target = start;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0) {
            const TGridCell* at = grid.Find(target);
            if (!at)
                return;
            if (horizontal) {
                // Past a row's last cell a column is appended to the whole table; the grid is
                // rebuilt because the old one does not know the new cells, and target is found in
                // it again.
                if (at->Column + 1 >= grid.Rows()[at->Row].size()) {
                    AppendColumn(tbl);
                    grid = TTableGrid(tbl);
                    at = grid.Find(target);
                }
                if (at->Column + 1 >= grid.Rows()[at->Row].size())
                    return;
                target = grid.Rows()[at->Row][at->Column + 1].Tc;
            } else {
                const int row = at->Row, column = at->GridStart;
                // Past the last row a copy of it is appended and added to the grid, so cells found
                // before keep their places.
                if (row + 1 >= grid.RowCount())
                    grid.AddRow(AppendRow(tbl, grid.RowNode(grid.RowCount() - 1)));
                const TGridCell* below = grid.At(row + 1, column);
                if (!below)
                    return;
                target = below->Tc;
            }
        }
        // The line between this unit and the previous one copies the line the cell draws on its
        // top (horizontal) or right (vertical) side; when that draws nothing it is set to nil.
        if (horizontal)
            SetBorder(target, QStringLiteral("left"),
                      EffectiveBorder(target, QStringLiteral("top"), grid));
        else
            SetBorder(target, QStringLiteral("top"),
                      EffectiveBorder(target, QStringLiteral("right"), grid));
        // With MergeSame, a value equal to the previous one leaves the cell's text in place
        // without strike, removes the dividing line and tags the cell 'A' for FinishMerges.
        if (fill.MergeSame && i > 0 && values[i] == values[i - 1]) {
            if (horizontal)
                RemoveLineLeft(target);
            else
                RemoveLineAbove(target, grid);
            StrikeOffCell(target, RunStyles_);
            Tags_[target] += QLatin1Char('A');
            LeftOut_ = true;
        } else {
            // With ZeroEmpty a value of exactly "0" is written as empty. Only the start cell
            // prefers the given format; later cells keep their own run format.
            QString text =
                fill.ZeroEmpty && values[i] == QLatin1String("0") ? QString() : values[i];
            SetCellText(target, text, rPr, target == start, RunStyles_);
        }
        // 'H' or 'V' records the direction for FinishMerges.
        if (fill.Tag)
            Tags_[target] += horizontal ? QLatin1Char('H') : QLatin1Char('V');
    }
}

// Writes value i of a horizontal fill into the cell: B, A and C as the flags say.
void TTableFiller::PutSplitValue(TXmlNode* tc, const TTableFill& fill, const QStringList& values,
                                 int i, const TXmlNode* rPr) {
    // Unlike FillUnits, a merged value empties the cell, and the given format is always preferred.
    if (fill.MergeSame && i > 0 && values[i] == values[i - 1]) {
        SetCellText(tc, QString(), rPr, true, RunStyles_);
        RemoveLineLeft(tc);
        Tags_[tc] += QLatin1Char('A');
        LeftOut_ = true;
    } else {
        QString text = fill.ZeroEmpty && values[i] == QLatin1String("0") ? QString() : values[i];
        SetCellText(tc, text, rPr, true, RunStyles_);
    }
    if (fill.Tag)
        Tags_[tc] += QLatin1Char('H');
}

// A table of one row nested in the cell: 14 values and a last cell that holds the next such
// table, down to the rest, all values equally wide. A table has at most 63 columns, and a
// cell is split in at most 15 at once.
void TTableFiller::SplitNested(TXmlNode* start, const TTableFill& fill, const QStringList& values,
                               const TXmlNode* rPr, int width) {
    // Example: width 9000 and 20 values give cellWidth 450; the first level has 15 cells, 14 of
    // 450 and a last of 9000 - 6300 = 2700 that holds the next level; that level has 6 values,
    // levelWidth 9000 * 6 / 20 = 2700, six cells of 450 and no holder. Up to 15 remaining values
    // all go in one level.
    SetCellText(start, QString(), rPr, true, RunStyles_);
    TXmlNode* holder = start;
    int from = 0;
    int n = values.size();
    while (from < n) {
        int remaining = n - from;
        int count = remaining > 15 ? 14 : remaining;
        int levelWidth = int(qint64(width) * remaining / n);
        auto tbl = NewElement(QStringLiteral("w:tbl"));
        TXmlNode* tblPr = tbl->Append(NewElement(QStringLiteral("w:tblPr")));
        TXmlNode* tblW = tblPr->Append(NewElement(QStringLiteral("w:tblW")));
        tblW->Attributes = {{QStringLiteral("w:w"), QString::number(levelWidth)},
                            {QStringLiteral("w:type"), QStringLiteral("dxa")}};
        TXmlNode* borders = tblPr->Append(NewElement(QStringLiteral("w:tblBorders")));
        TXmlNode* inside = borders->Append(NewElement(QStringLiteral("w:insideV")));
        inside->Attributes = {{QStringLiteral("w:val"), QStringLiteral("single")},
                              {QStringLiteral("w:sz"), QStringLiteral("4")}};
        TXmlNode* layout = tblPr->Append(NewElement(QStringLiteral("w:tblLayout")));
        layout->SetAttribute(QStringLiteral("w:type"), QStringLiteral("fixed"));
        TXmlNode* gridNode = tbl->Append(NewElement(QStringLiteral("w:tblGrid")));
        TXmlNode* tr = tbl->Append(NewElement(QStringLiteral("w:tr")));
        int cellWidth = std::max(1, int(qint64(width) / n));
        int cells = remaining > 15 ? 15 : remaining;
        TXmlNode* next = nullptr;
        for (int k = 0; k < cells; ++k) {
            // The holder cell takes what the level's width leaves after its value cells.
            int w = k < count ? cellWidth : levelWidth - count * cellWidth;
            TXmlNode* col = gridNode->Append(NewElement(QStringLiteral("w:gridCol")));
            col->SetAttribute(QStringLiteral("w:w"), QString::number(w));
            TXmlNode* tc = tr->Append(NewElement(QStringLiteral("w:tc")));
            SetTcWidth(tc, w);
            if (k < count)
                PutSplitValue(tc, fill, values, from + k, rPr);
            else
                next = tc;
        }
        // A cell ends with a paragraph, so the nested table stands before the holder's one.
        TXmlNode* paragraph = holder->Children("w:p").value(0);
        if (!paragraph)
            paragraph = holder->Append(NewElement(QStringLiteral("w:p")));
        holder->InsertBefore(paragraph, std::move(tbl));
        // Clearing the new holder gives it the paragraph the next level is inserted before; with
        // no holder the loop ends as from reaches n.
        if (next)
            SetCellText(next, QString(), rPr, true, RunStyles_);
        holder = next;
        from += count;
    }
}

void TTableFiller::SplitHorizontally(TXmlNode* start, const TTableFill& fill,
                                     const QStringList& values, const TXmlNode* rPr) {
    // The grid's column count is the furthest any cell reaches.
    TXmlNode* tbl = start->Parent()->Parent();
    const TTableGrid cells(tbl);
    const QList<QList<TGridCell>>& grid = cells.Rows();
    const TGridCell* cell = cells.Find(start);
    QList<int> widths = GridWidths(tbl);
    int columns = 0;
    for (const auto& row : grid)
        for (const TGridCell& c : row)
            columns = std::max(columns, c.GridStart + c.Span);
    // When splitting would exceed MaxColumns, the cell takes nested tables as wide as its grid
    // columns, or 2000 when they have no known width.
    if (columns - cell->Span + values.size() > MaxColumns) {
        int width = 0;
        for (int i = cell->GridStart; i < cell->GridStart + cell->Span && i < widths.size(); ++i)
            width += widths[i];
        SplitNested(start, fill, values, rPr, width > 0 ? width : 2000);
        return;
    }
    // A grid shorter than the cells' reach is padded with copies of its last width, or 1000.
    while (widths.size() < columns)
        widths.append(widths.isEmpty() ? 1000 : widths.last());
    // x holds the grid's boundaries as positions: widths 2000, 3000 give 0, 2000, 5000.
    QList<int> x = {0};
    for (int w : widths)
        x.append(x.last() + w);
    int n = values.size();
    int xs = x[cell->GridStart], xe = x[std::min(cell->GridStart + cell->Span, int(x.size()) - 1)];
    // The new boundaries join the old ones, so cells of the other rows keep their lines and
    // only span more grid columns.
    QList<int> bounds = x;
    QList<int> cuts;
    // Cuts divide the cell evenly. Example: xs 2000, xe 5000 and 3 values give 3000 and 4000.
    for (int k = 1; k < n; ++k)
        cuts.append(xs + int(qint64(xe - xs) * k / n));
    for (int c : cuts)
        if (!bounds.contains(c))
            bounds.append(c);
    std::sort(bounds.begin(), bounds.end());
    // The number of boundaries in (from, to]: with bounds 0, 2000, 3000, 4000, 5000, a cell from
    // 2000 to 5000 spans 3.
    auto spanOf = [&](int from, int to) {
        int count = 0;
        for (int b : bounds)
            if (b > from && b <= to)
                ++count;
        return count;
    };
    for (const auto& row : grid) {
        for (const TGridCell& c : row) {
            if (c.Tc == start)
                continue;
            int end = std::min(c.GridStart + c.Span, int(x.size()) - 1);
            SetGridSpan(c.Tc, spanOf(x[c.GridStart], x[end]));
        }
        if (!row.isEmpty()) {
            // gridBefore and gridAfter are recounted the same way, only where the row has them.
            TXmlNode* trPr = row.first().Tc->Parent()->Child("w:trPr");
            if (TXmlNode* before = trPr ? trPr->Child("w:gridBefore") : nullptr)
                before->SetAttribute(QStringLiteral("w:val"),
                                     QString::number(spanOf(0, x[row.first().GridStart])));
            if (TXmlNode* after = trPr ? trPr->Child("w:gridAfter") : nullptr) {
                const TGridCell& last = row.last();
                int end = std::min(last.GridStart + last.Span, int(x.size()) - 1);
                after->SetAttribute(QStringLiteral("w:val"),
                                    QString::number(spanOf(x[end], x.last())));
            }
        }
    }
    // The new grid columns are the gaps between neighbouring boundaries.
    QList<int> newWidths;
    for (int i = 1; i < bounds.size(); ++i)
        newWidths.append(bounds[i] - bounds[i - 1]);
    SetGridWidths(tbl, newWidths);

    QList<int> edges = {xs};
    edges.append(cuts);
    edges.append(xe);
    TXmlNode* tr = start->Parent();
    TXmlNode* previous = start;
    // The model is cloned before the start cell changes, so every new piece starts from the
    // original cell.
    std::unique_ptr<TXmlNode> model = start->Clone();
    for (int k = 0; k < n; ++k) {
        TXmlNode* tc = start;
        if (k > 0) {
            // Each piece after the first drops its own left border and each but the last its own
            // right, so the original left and right stay on the outer pieces only.
            tc = tr->InsertAfter(previous, model->Clone());
            RemoveOwnBorder(tc, QStringLiteral("left"));
        }
        if (k < n - 1)
            RemoveOwnBorder(tc, QStringLiteral("right"));
        SetTcWidth(tc, edges[k + 1] - edges[k]);
        SetGridSpan(tc, spanOf(edges[k], edges[k + 1]));
        PutSplitValue(tc, fill, values, k, rPr);
        previous = tc;
    }
}

void TTableFiller::SplitVertically(TXmlNode* start, const TTableFill& fill,
                                   const QStringList& values, const TXmlNode* rPr) {
    // Rows added below with the row's other cells merged down over them: this renders the
    // same everywhere, where a table nested in the cell would add the cell's margins.
    TXmlNode* tr = start->Parent();
    TXmlNode* tbl = tr->Parent();
    // The split cell's index in the row; each added row's cell at that index takes a value.
    int index = tr->Children("w:tc").indexOf(start);
    // Cloned before any vMerge is set, so the copies carry the original cell properties.
    std::unique_ptr<TXmlNode> model = tr->Clone();
    if (TXmlNode* trPr = model->Child("w:trPr"))
        trPr->RemoveChildren("w:tblHeader");
    int n = values.size();
    // With more than one value, every other cell not already in a merge starts one, and their
    // copies below continue it, so they cover the added rows.
    if (n > 1)
        for (TXmlNode* tc : tr->Children("w:tc")) {
            TXmlNode* tcPr = tc->Child("w:tcPr");
            if (tc != start && !(tcPr && tcPr->Child("w:vMerge")))
                SetVMerge(tc, true);
        }
    TXmlNode* previousRow = tr;
    // Lines between equal values go once all rows stand, with the grid read once.
    QList<TXmlNode*> merged;
    for (int k = 0; k < n; ++k) {
        TXmlNode* tc = start;
        if (k > 0) {
            TXmlNode* row = tbl->InsertAfter(previousRow, model->Clone());
            QList<TXmlNode*> cells = row->Children("w:tc");
            for (int j = 0; j < cells.size(); ++j) {
                if (j == index)
                    continue;
                // Copies of the other cells are emptied and set to continue the merge.
                SetCellText(cells[j], QString(), nullptr, false);
                SetVMerge(cells[j], false);
            }
            tc = cells[index];
            // Added cells drop their own top border, and all but the last their own bottom, so the
            // original's top and bottom stay at the ends.
            RemoveOwnBorder(tc, QStringLiteral("top"));
            previousRow = row;
        }
        if (k < n - 1)
            RemoveOwnBorder(tc, QStringLiteral("bottom"));
        // A merged value empties the cell; its line above is removed after the loop.
        if (fill.MergeSame && k > 0 && values[k] == values[k - 1]) {
            SetCellText(tc, QString(), rPr, true, RunStyles_);
            merged << tc;
            Tags_[tc] += QLatin1Char('A');
            LeftOut_ = true;
        } else {
            QString text =
                fill.ZeroEmpty && values[k] == QLatin1String("0") ? QString() : values[k];
            SetCellText(tc, text, rPr, true, RunStyles_);
        }
        if (fill.Tag)
            Tags_[tc] += QLatin1Char('V');
    }
    // The rows all stand now, so one grid serves every merged cell.
    if (!merged.isEmpty()) {
        const TTableGrid grid(tbl);
        for (TXmlNode* tc : merged)
            RemoveLineAbove(tc, grid);
    }
}

void TTableFiller::FinishMerges(TXmlNode* body) {
    // Does nothing unless some merge left a value out.
    if (!LeftOut_)
        return;
    // Descendants include nested tables, so each gets its own grid.
    QList<TXmlNode*> tables = body->Descendants("w:tbl");
    // Both passes change borders and texts only: each table's grid is read once.
    std::vector<TTableGrid> grids;
    grids.reserve(static_cast<size_t>(tables.size()));
    for (TXmlNode* tbl : tables)
        grids.emplace_back(tbl);
    // Cells are visited row by row, left to right, and EffectiveBorder reads the XML as changed so
    // far, so a cell that loses a line can lead its right neighbour (V) or the cell below (H) to
    // follow. A V cell whose left neighbour draws no top line, or an H cell whose cell above draws
    // no left line, is emptied, loses that line and is tagged 'A'.
    for (const TTableGrid& grid : grids) {
        for (const auto& row : grid.Rows())
            for (const TGridCell& c : row) {
                QString tags = Tags_.value(c.Tc);
                if (tags.contains(QLatin1Char('V')) && c.Column > 0 &&
                    !EffectiveBorder(row[c.Column - 1].Tc, QStringLiteral("top"), grid)) {
                    SetCellText(c.Tc, QString(), nullptr, false);
                    RemoveLineAbove(c.Tc, grid);
                    Tags_[c.Tc] += QLatin1Char('A');
                } else if (tags.contains(QLatin1Char('H')) && c.Row > 0) {
                    const TGridCell* up = grid.At(c.Row - 1, c.GridStart);
                    if (up && !EffectiveBorder(up->Tc, QStringLiteral("left"), grid)) {
                        SetCellText(c.Tc, QString(), nullptr, false);
                        RemoveLineLeft(c.Tc);
                        Tags_[c.Tc] += QLatin1Char('A');
                    }
                }
            }
    }
    // A merged cell at a row seen to start a page, with no top line, gets a copy of its right
    // border on top, so the merge shows a line at the top of the new page.
    for (const TTableGrid& grid : grids) {
        for (const auto& row : grid.Rows())
            for (const TGridCell& c : row)
                if (Tags_.value(c.Tc).contains(QLatin1Char('A')) && StartsPage(grid, c.Row) &&
                    !EffectiveBorder(c.Tc, QStringLiteral("top"), grid))
                    if (const TXmlNode* right =
                            EffectiveBorder(c.Tc, QStringLiteral("right"), grid))
                        SetBorder(c.Tc, QStringLiteral("top"), right);
    }
}
