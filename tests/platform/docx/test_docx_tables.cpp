/*
 * Checks table fills: a struck marker in a table cell whose third part names a mode spreads a
 * column of values over the table. The tests expect VU to add rows, HU to add columns, HF to split
 * the marker cell and VF to add rows while merging the row's other cells down over them. Flags
 * after the comma leave out zeros (B) or repeated values (A), and C makes a column follow the
 * merges of the column to its left. Each test builds a table with Table, Row and Cell, fills it
 * through FillBody and inspects cell texts, per-cell borders through BorderOf, or a normalised XML
 * comparison.
 */
#include "docx_test_support.h"

namespace {

// Attributes of every table-level border; once sorted they read w:sz="4" w:val="single", as in the
// expected XML.
const QString Single = "w:val=\"single\" w:sz=\"4\"";

// The grid has the given number of columns of equal width in twips, the table width is auto, and
// there is a single line on all six border sides; rows go in verbatim after the grid.
QString Table(int columns, const QString& rows, int width = 2000) {
    QString grid;
    for (int i = 0; i < columns; ++i)
        grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    QString borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral("<w:%1 %2/>").arg(side, Single);
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>" + borders +
           "</w:tblBorders></w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows + "</w:tbl>";
}

// Extra properties such as tcBorders go after tcW inside tcPr, and the runs sit in a single
// paragraph.
QString Cell(const QString& runs, const QString& properties = QString(), int width = 2000) {
    return QStringLiteral(
               "<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr><w:p>%3</w:p></w:tc>")
        .arg(width)
        .arg(properties, runs);
}

QString Row(const QString& cells) {
    return "<w:tr>" + cells + "</w:tr>";
}

// The cell's own border of that side as "val/sz", or "-".
QString BorderOf(TXmlNode* tc, const char* side) {
    // Walks tcPr, tcBorders and the side element in turn; a missing level at any step gives "-".
    TXmlNode* tcPr = tc->Child("w:tcPr");
    TXmlNode* borders = tcPr ? tcPr->Child("w:tcBorders") : nullptr;
    TXmlNode* b = borders ? borders->Child(side) : nullptr;
    return b ? b->Attribute("w:val") + "/" + b->Attribute("w:sz") : "-";
}

// Cells of the first table Descendants returns, grouped by row; the document must contain a table.
QList<QList<TXmlNode*>> Cells(TXmlDocument& doc) {
    QList<QList<TXmlNode*>> rows;
    for (TXmlNode* tr : doc.Root()->Descendants("w:tbl").value(0)->Children("w:tr"))
        rows.append(tr->Children("w:tc"));
    return rows;
}

// The marker cell has a double right border; five values keep the first row and add four rows
// below it.
TEST(DocxTables, VuInTheLastRowGrowsTheTableCopyingRightLinesToTopLines) {
    QString right = "<w:tcBorders><w:right w:val=\"double\" w:sz=\"12\"/></w:tcBorders>";
    QString body = Table(2, Row(Cell(Plain("面积")) + Cell(Struck("面积(MJ|0.00|VU,)"), right)));
    TFakeValues values;
    values.Columns["MJ"] = {"1.00", "2.00", "3.00", "4.00", "5.00"};
    TDocxFillResult r = FillBody(body, {{"MJ", "面积"}}, values);
    // One column request, with the part between the bars passed as the format.
    EXPECT_EQ(values.Asked, QStringList{"column MJ [0.00]"});

    // Each value cell carries its original right border plus a top border copied from it, and the
    // bold run the marker had, without the strike.
    auto expectedCell = [](const QString& text) {
        return "<w:tc><w:tcPr><w:tcW w:type=\"dxa\" w:w=\"2000\"/><w:tcBorders>"
               "<w:top w:sz=\"12\" w:val=\"double\"/><w:right w:sz=\"12\" w:val=\"double\"/>"
               "</w:tcBorders></w:tcPr><w:p><w:r><w:rPr><w:b/></w:rPr><w:t "
               "xml:space=\"preserve\">" +
               text + "</w:t></w:r></w:p></w:tc>";
    };
    QString rows =
        "<w:tr><w:tc><w:tcPr><w:tcW w:type=\"dxa\" w:w=\"2000\"/></w:tcPr><w:p><w:r>"
        "<w:t xml:space=\"preserve\">面积</w:t></w:r></w:p></w:tc>" +
        expectedCell("1.00") + "</w:tr>";
    // Each added row gets a label cell with an empty run and no borders, next to the value cell.
    for (const char* v : {"2.00", "3.00", "4.00", "5.00"})
        rows +=
            "<w:tr><w:tc><w:tcPr><w:tcW w:type=\"dxa\" w:w=\"2000\"/></w:tcPr><w:p><w:r/>"
            "</w:p></w:tc>" +
            expectedCell(v) + "</w:tr>";
    // Both sides go through Normalised, so attribute order in the builders and in the filler's
    // output does not matter.
    QString expected = QString::fromUtf8(
        Normalised(
            Table(2, rows).replace("xml:space=\"preserve\"", "xml:space=\"preserve\"").toUtf8(),
            "w:tbl")
            .toUtf8());
    EXPECT_EQ(Normalised(PartOf(r.Document, "word/document.xml"), "w:tbl"), expected);
}

// Three values in the last column add two grid columns, 2 + 2 = 4.
TEST(DocxTables, HuInTheLastColumnAddsColumnsCopyingTopLinesToLeftLines) {
    QString top = "<w:tcBorders><w:top w:val=\"thick\" w:sz=\"18\"/></w:tcBorders>";
    QString body = Table(2, Row(Cell(Plain("项目")) + Cell(Struck("年份(NF||HU,)"), top)) +
                                Row(Cell(Plain("a")) + Cell(Plain("b"))));
    TFakeValues values;
    values.Columns["NF"] = {"2021", "2022", "2023"};
    TDocxFillResult r = FillBody(body, {{"NF", "年份"}}, values);
    EXPECT_EQ(CellTexts(r.Document),
              (QList<QStringList>{{"项目", "2021", "2022", "2023"}, {"a", "b", "", ""}}));
    auto doc = DocumentOf(r.Document);
    EXPECT_EQ(doc->Root()->Descendants("w:gridCol").size(), 4);
    auto cells = Cells(*doc);
    for (int c = 1; c < 4; ++c) {
        // Every header cell from the marker onward copies the thick top line onto its left side
        // and keeps it on top.
        EXPECT_EQ(BorderOf(cells[0][c], "w:left"), "thick/18") << c;
        EXPECT_EQ(BorderOf(cells[0][c], "w:top"), "thick/18") << c;
    }
    // The cells added to the other row are not filled.
    EXPECT_EQ(BorderOf(cells[1][3], "w:left"), "-");
}

// HF splits the 3000-wide marker cell into three cells of 3000 / 3 = 1000 each.
TEST(DocxTables, HfSplitsTheCellAndWidensTheOtherRowsCells) {
    QString body = Table(2,
                         Row(Cell(Struck("名称(MC||HF,)"), {}, 3000) + Cell(Plain("x"), {}, 3000)) +
                             Row(Cell(Plain("a"), {}, 3000) + Cell(Plain("b"), {}, 3000)),
                         3000);
    TFakeValues values;
    values.Columns["MC"] = {"一", "二", "三"};
    TDocxFillResult r = FillBody(body, {{"MC", "名称"}}, values);
    auto cell = [](const QString& text, int width) {
        return QStringLiteral(
                   "<w:tc><w:tcPr><w:tcW w:type=\"dxa\" w:w=\"%1\"/></w:tcPr><w:p>"
                   "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">%2</w:t>"
                   "</w:r></w:p></w:tc>")
            .arg(width)
            .arg(text);
    };
    // The grid becomes 1000, 1000, 1000, 3000, and the other row's first cell keeps width 3000 but
    // spans the three new columns with gridSpan 3.
    QString expected =
        "<w:tbl><w:tblPr><w:tblW w:type=\"auto\" w:w=\"0\"/><w:tblBorders>"
        "<w:top w:sz=\"4\" w:val=\"single\"/><w:left w:sz=\"4\" w:val=\"single\"/>"
        "<w:bottom w:sz=\"4\" w:val=\"single\"/><w:right w:sz=\"4\" w:val=\"single\"/>"
        "<w:insideH w:sz=\"4\" w:val=\"single\"/><w:insideV w:sz=\"4\" w:val=\"single\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/>"
        "<w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr>" +
        cell("一", 1000) + cell("二", 1000) + cell("三", 1000) +
        "<w:tc><w:tcPr><w:tcW w:type=\"dxa\" w:w=\"3000\"/></w:tcPr><w:p><w:r><w:t "
        "xml:space=\"preserve\">x</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:tcW "
        "w:type=\"dxa\" w:w=\"3000\"/><w:gridSpan w:val=\"3\"/></w:tcPr><w:p><w:r><w:t "
        "xml:space=\"preserve\">a</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:type=\"dxa\" "
        "w:w=\"3000\"/></w:tcPr><w:p><w:r><w:t xml:space=\"preserve\">b</w:t></w:r></w:p>"
        "</w:tc></w:tr></w:tbl>";
    EXPECT_EQ(Normalised(PartOf(r.Document, "word/document.xml"), "w:tbl"),
              Normalised(expected.toUtf8(), "w:tbl"));
}

// VF inserts rows below the marker's row instead of growing its cell.
TEST(DocxTables, VfAddsRowsAndMergesTheRowsOtherCellsDownOverThem) {
    QString body = Table(2, Row(Cell(Plain("名称")) + Cell(Struck("名称(MC||VF,)"))) +
                                Row(Cell(Plain("z")) + Cell(Plain("w"))));
    TFakeValues values;
    values.Columns["MC"] = {"一", "二", "三"};
    TDocxFillResult r = FillBody(body, {{"MC", "名称"}}, values);
    EXPECT_EQ(CellTexts(r.Document),
              (QList<QStringList>{{"名称", "一"}, {"", "二"}, {"", "三"}, {"z", "w"}}));
    auto doc = DocumentOf(r.Document);
    auto cells = Cells(*doc);
    auto merge = [](TXmlNode* tc) {
        TXmlNode* v = tc->Child("w:tcPr")->Child("w:vMerge");
        // A vMerge without w:val counts as continue, the OOXML default, given here as the second
        // argument.
        return v ? v->Attribute("w:val", "continue") : QString("-");
    };
    QStringList merges;
    for (const auto& row : cells)
        merges.append(merge(row[0]) + "," + merge(row[1]));
    // The first column's cell restarts a merge carried over the two added rows; the value column
    // is never merged and the last row stays untouched.
    EXPECT_EQ(merges, (QStringList{"restart,-", "continue,-", "continue,-", "-,-"}));
}

// With B, the zero of 1, 0, 2 is left out: its row is still added but its cell stays empty.
TEST(DocxTables, FlagsLeaveOutZerosAndRepeatedValues) {
    QString body = Table(1, Row(Cell(Struck("数(S|0|VU,B)"))));
    TFakeValues values;
    values.Columns["S"] = {"1", "0", "2"};
    TDocxFillResult r = FillBody(body, {{"S", "数"}}, values);
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{"1"}, {""}, {"2"}}));

    // A: the repeated value is left out and the line above it removed; the others get the
    // line of their right side.
    body = Table(1, Row(Cell(Struck("人(R||VU,A)"))));
    values.Columns["R"] = {"甲", "甲", "乙"};
    r = FillBody(body, {{"R", "人"}}, values);
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{"甲"}, {""}, {"乙"}}));
    auto doc = DocumentOf(r.Document);
    auto cells = Cells(*doc);
    EXPECT_EQ(BorderOf(cells[0][0], "w:top"), "single/4");
    // Row 1 repeats 甲, so its top line is switched off with val nil while row 0 keeps the table's
    // single line.
    EXPECT_EQ(BorderOf(cells[1][0], "w:top"), "nil/");
    EXPECT_EQ(BorderOf(cells[0][0], "w:bottom"), "nil/");  // the line has two sides
    EXPECT_EQ(BorderOf(cells[2][0], "w:top"), "single/4");

    // The same for a horizontal fill, on the left line.
    body = Table(1, Row(Cell(Struck("人(R||HU,A)"))));
    r = FillBody(body, {{"R", "人"}}, values);
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{"甲", "", "乙"}}));
    doc = DocumentOf(r.Document);
    cells = Cells(*doc);
    // The blank middle cell loses its left line and the first cell its right line, the same shared
    // edge, while 乙 keeps the table's line.
    EXPECT_EQ(BorderOf(cells[0][1], "w:left"), "nil/");
    EXPECT_EQ(BorderOf(cells[0][0], "w:right"), "nil/");
    EXPECT_EQ(BorderOf(cells[0][2], "w:left"), "single/4");
}

TEST(DocxTables, TaggedColumnsFollowTheMergesOfTheColumnOnTheirLeft) {
    // The first column has A and C, the second only C, the third neither; rows two and three of R
    // are repeats of 甲.
    QString body = Table(3, Row(Cell(Struck("人(R||VU,AC)")) + Cell(Struck("号(H||VU,C)")) +
                                Cell(Struck("注(Z||VU,)"))));
    TFakeValues values;
    values.Columns["R"] = {"甲", "甲", "乙"};
    values.Columns["H"] = {"1", "2", "3"};
    values.Columns["Z"] = {"x", "y", "z"};
    TDocxFillResult r = FillBody(body, {{"R", "人"}, {"H", "号"}, {"Z", "注"}}, values);
    // Without C the third column keeps its values.
    EXPECT_EQ(CellTexts(r.Document),
              (QList<QStringList>{{"甲", "1", "x"}, {"", "", "y"}, {"乙", "3", "z"}}));
    auto doc = DocumentOf(r.Document);
    auto cells = Cells(*doc);
    // Column two follows column one: its row-1 value 2 is blanked and its top line removed,
    // although it differs from 1.
    EXPECT_EQ(BorderOf(cells[1][1], "w:top"), "nil/");
    EXPECT_EQ(BorderOf(cells[1][2], "w:top"), "single/4");
}

// Without values the whole cell is cleared, the plain text before the marker included, and no
// strike remains.
TEST(DocxTables, NoValuesClearTheCellAndUnknownModesStay) {
    QString body = Table(1, Row(Cell(Plain("前") + Struck("人(R||VU,)"))));
    TFakeValues values;
    TDocxFillResult r = FillBody(body, {{"R", "人"}}, values);
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{""}}));
    auto doc = DocumentOf(r.Document);
    EXPECT_TRUE(doc->Root()->Descendants("w:strike").isEmpty());

    // An unknown mode is left as it is, and the search goes on after it.
    values.Columns["R"] = {"甲"};
    // The unknown mode XY stays as text while the VU marker in the next row is still filled; one
    // value adds no row.
    body = Table(1, Row(Cell(Struck("人(R||XY,)"))) + Row(Cell(Struck("人(R||VU,)"))));
    r = FillBody(body, {{"R", "人"}}, values);
    EXPECT_EQ(CellTexts(r.Document), (QList<QStringList>{{"人(R||XY,)"}, {"甲"}}));
    // Out of a table a table fill is left as it is.
    body = Para(Struck("人(R||VU,)"));
    r = FillBody(body, {{"R", "人"}}, values);
    // Changed is false: a table fill outside a table changes nothing.
    EXPECT_FALSE(r.Changed);
}

}  // namespace

namespace {

TEST(DocxTables, HfBeyondTheColumnLimitNestsGroupsOfFifteen) {
    // A 7000-wide cell asked to hold 70 values.
    QString body = Table(2, Row(Cell(Struck("年(N||HF,)"), {}, 7000) + Cell(Plain("x"))), 7000);
    TFakeValues values;
    for (int i = 0; i < 70; ++i)
        values.Columns["N"].append(QString::number(i));
    TDocxFillResult r = FillBody(body, {{"N", "年"}}, values);
    auto doc = DocumentOf(r.Document);
    TXmlNode* outer = doc->Root()->Descendants("w:tbl").value(0);
    // The outer table keeps its grid.
    EXPECT_EQ(outer->Child("w:tblGrid")->Children("w:gridCol").size(), 2);
    // Levels of 14 values and a cell that holds the next, 70 = 14 x 5.
    QStringList filled;
    QList<int> levels;
    TXmlNode* holder = outer->Descendants("w:tc").value(0);
    // Walks down the levels: a cell that holds a w:tbl becomes the next holder, and the loop ends
    // at a level without one.
    while (TXmlNode* nested = holder ? holder->Child("w:tbl") : nullptr) {
        QList<TXmlNode*> cells = nested->Child("w:tr")->Children("w:tc");
        levels.append(cells.size());
        holder = nullptr;
        for (TXmlNode* tc : cells) {
            if (tc->Child("w:tbl"))
                holder = tc;
            else
                filled.append(tc->InnerText());
            // Every cell, the holder included, must end with a paragraph, which WordprocessingML
            // requires of a table cell.
            EXPECT_EQ(tc->ChildElements().last()->Name, "w:p");
        }
    }
    EXPECT_EQ(levels, (QList<int>{15, 15, 15, 15, 14}));
    EXPECT_EQ(filled, values.Columns["N"]);
}

TEST(DocxTables, ALeftOutCellThatStartsAPageGetsATopLine) {
    // The third row is seen to start a page; a value left out there still shows a line above.
    QString right = "<w:tcBorders><w:right w:val=\"double\" w:sz=\"12\"/></w:tcBorders>";
    // All three rows share a double right border, and the third row's paragraph has
    // pageBreakBefore; three 甲 values make rows 1 and 2 repeats.
    QString body = Table(1, Row(Cell(Struck("人(R||VU,A)"), right)) + Row(Cell(Plain(""), right)) +
                                Row("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + right +
                                    "</w:tcPr><w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>"
                                    "</w:tc>"));
    TFakeValues values;
    values.Columns["R"] = {"甲", "甲", "甲"};
    TDocxFillResult r = FillBody(body, {{"R", "人"}}, values);
    auto doc = DocumentOf(r.Document);
    auto cells = Cells(*doc);
    EXPECT_EQ(BorderOf(cells[1][0], "w:top"), "nil/");
    // Row 1's repeat loses its top line, but row 2 starts the page and gets the right border
    // copied onto its top.
    EXPECT_EQ(BorderOf(cells[2][0], "w:top"), "double/12");
}

}  // namespace
