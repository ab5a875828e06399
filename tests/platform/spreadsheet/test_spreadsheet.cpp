/*
 * Tests the workbook reader, the xlsx table writer, text-file reading and the helpers that split
 * lines and name cells. Hand-made xlsx packages are built with libzip from literal XML parts. Flat
 * OpenDocument sheets are converted to xlsx and legacy xls through LibreOffice. Either kind is
 * opened with TWorkbook::Open and read one sheet at a time into TSheetCells, whose cells are
 * compared as text. The LibreOffice tests skip when it is absent and keep its cache in the test's
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include "platform/office/office_renderer.h"
#include "platform/spreadsheet/text_table.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "test_support.h"

namespace {

// A minimal .xlsx package made of the given parts.
void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    // ZIP_TRUNCATE empties any file already at the path, so the package holds only the parts given
    // here.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    // zip_source_buffer does not copy the bytes, and libzip reads them only when zip_close writes
    // the archive. Each part is therefore held here until then. A QByteArray moved or copied as
    // the vector grows still points at the same shared data.
    std::vector<QByteArray> keep;
    for (const auto& p : parts) {
        keep.push_back(p.second);
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        zip_file_add(z, p.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    // zip_close is the step that writes the archive; a nonzero result means the file is
    // incomplete.
    ASSERT_EQ(zip_close(z), 0);
}

// The first target is relative to the xl folder and the second is absolute from the package root,
// so the reader must resolve both forms to reach the two sheets.
const QByteArray kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/></Relationships>)";
// Each sheet is tied to its part through a relationship id, and this order of sheets is the order
// SheetNames reports.
const QByteArray kWorkbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="宗地" sheetId="1" r:id="rId1"/><sheet name="第二页" sheetId="2" r:id="rId2"/>)"
    R"(</sheets></workbook>)";

// A flat OpenDocument spreadsheet of one sheet with these rows; the cell style "ce1" shows a
// date, as a spreadsheet program writes one.
QByteArray FlatSheet(const QByteArray& name, const QByteArray& rows) {
    // The name and rows are pasted in without escaping, so they must already be valid XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
           "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:automatic-styles><number:date-style style:name=\"N1\">"
           "<number:year number:style=\"long\"/><number:text>-</number:text>"
           "<number:month number:style=\"long\"/><number:text>-</number:text>"
           "<number:day number:style=\"long\"/></number:date-style>"
           "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
           "style:data-style-name=\"N1\"/></office:automatic-styles><office:body>"
           "<office:spreadsheet><table:table table:name=\"" +
           name + "\">" + rows +
           "</table:table></office:spreadsheet></office:body></office:document>";
}

// The first sheet of a flat spreadsheet as LibreOffice writes it in a workbook format
// ("xls:MS Excel 97", "xlsx:Calc MS Excel 2007 XML") and our reader reads it back.
TSheetCells Converted(const QByteArray& fods, const QString& kind, const TTempFolder& dir,
                      QStringList* sheetNames = nullptr) {
    // For "xls:MS Excel 97" the suffix is "xls". It names the output lo.xls, so each format keeps
    // its own file in the folder and a later conversion to the same format replaces it.
    const QString suffix = kind.section(u':', 0, 0);
    QByteArray data;
    QString error;
    TSheetCells cells;
    // When the conversion fails, a failure is recorded and the still empty cells are returned, so
    // callers see a row count of 0.
    if (!TOfficeRenderer::ConvertFile(fods, "fods", kind, suffix, &data, &error)) {
        ADD_FAILURE() << suffix.toStdString() << ": " << error.toStdString();
        return cells;
    }
    dir.Write("lo." + suffix, data);
    auto book = TWorkbook::Open(dir.Path("lo." + suffix), &error);
    // ReadSheet is reached only when Open returned a book; either failure records the error text.
    if (!book || !book->ReadSheet(0, &cells, &error))
        ADD_FAILURE() << suffix.toStdString() << ": " << error.toStdString();
    if (book && sheetNames)
        *sheetNames = book->SheetNames();
    return cells;
}

}  // namespace

TEST(Spreadsheet, ReadsSharedInlineNumbersDatesAndGapsOfAHandMadePackage) {
    TTempFolder dir;
    // The second string is rich text of two runs plus a phonetic block; only the runs make up the
    // cell text.
    const QByteArray shared = R"(<sst><si><t>名称</t></si><si><r><t>富</t></r><r><t>文本</t></r>)"
                              R"(<rPh><t>フリガナ</t></rPh></si></sst>)";
    // Cell styles are picked by position. s="1" takes custom format 164, s="2" built-in format 14
    // and s="3" built-in format 2.
    const QByteArray styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy/m/d"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="2"/>)"
        R"(</cellXfs></styleSheet>)";
    // There is no row 2, and B1 is a gap. Rows r="1" and r="3" land at indices 0 and 2, and C1
    // lands at column index 2. B3 (serial 45292 under format 164) and E3 (45292.5 under format 14)
    // both read as a date without a time. F3 is a boolean.
    const QByteArray sheet1 =
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>12.5</v></c><c r="B3" s="1"><v>45292</v></c>)"
        R"(<c r="C3" t="inlineStr"><is><t>内联</t></is></c><c r="D3" s="3"><v>1234567890123</v></c>)"
        R"(<c r="E3" s="2"><v>45292.5</v></c><c r="F3" t="b"><v>1</v></c></row></sheetData></worksheet>)";
    const QByteArray sheet2 = R"(<worksheet><sheetData/></worksheet>)";
    const QString path = dir.Path("hand.xlsx");
    WriteZip(path, {{"xl/_rels/workbook.xml.rels", kRels},
                    {"xl/workbook.xml", kWorkbook},
                    {"xl/sharedStrings.xml", shared},
                    {"xl/styles.xml", styles},
                    {"xl/worksheets/sheet1.xml", sheet1},
                    {"xl/worksheets/sheet2.xml", sheet2}});
    QString error;
    auto book = TWorkbook::Open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), (QStringList{"宗地", "第二页"}));
    TSheetCells cells;
    ASSERT_TRUE(book->ReadSheet(0, &cells, &error)) << error.toStdString();
    // The count is 3 because the last row is r="3", although only two rows hold cells.
    EXPECT_EQ(cells.RowCount(), 3);
    EXPECT_EQ(cells.Cell(0, 0), "名称");
    EXPECT_EQ(cells.Cell(0, 1), "");
    EXPECT_EQ(cells.Cell(0, 2), "富文本");  // the phonetic run is no part of the text
    EXPECT_EQ(cells.Cell(1, 0), "");
    EXPECT_EQ(cells.Cell(2, 0), "12.5");
    EXPECT_EQ(cells.Cell(2, 1), "2024-01-01");
    EXPECT_EQ(cells.Cell(2, 2), "内联");
    // D3 carries a number format, yet the stored value is read back with all its digits and no
    // exponent.
    EXPECT_EQ(cells.Cell(2, 3), "1234567890123");
    EXPECT_EQ(cells.Cell(2, 4), "2024-01-01");
    EXPECT_EQ(cells.Cell(2, 5), "TRUE");
    ASSERT_TRUE(book->ReadSheet(1, &cells, &error));
    EXPECT_EQ(cells.RowCount(), 0);
    // Index 2 is past the two sheets, so the read fails.
    EXPECT_FALSE(book->ReadSheet(2, &cells, &error));
}

TEST(Spreadsheet, DamagedFilesAreRefusedWithAReason) {
    TTempFolder dir;
    // Comma-separated text under an xlsx name is refused as not a workbook. A file that starts
    // like a zip but is cut short is reported as damaged.
    dir.Write("text.xlsx", "名称,面积\r\n");
    dir.Write("cut.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'));
    const QString broken = dir.Path("broken.xlsx");
    // The workbook parts are well formed, so Open succeeds. The c element in sheet1 is never
    // closed, so the damage shows up only in ReadSheet. There is no sheet2 part at all.
    WriteZip(broken,
             {{"xl/_rels/workbook.xml.rels", kRels},
              {"xl/workbook.xml", kWorkbook},
              {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1</v></row>"}});
    QString error;
    EXPECT_FALSE(TWorkbook::Open(dir.Path("text.xlsx"), &error));
    EXPECT_TRUE(error.contains("不是Excel工作簿")) << error.toStdString();
    EXPECT_FALSE(TWorkbook::Open(dir.Path("cut.xlsx"), &error));
    EXPECT_TRUE(error.contains("已损坏")) << error.toStdString();
    // For a file that does not exist only the result is checked, not the message.
    EXPECT_FALSE(TWorkbook::Open(dir.Path("missing.xlsx"), &error));
    auto book = TWorkbook::Open(broken, &error);
    ASSERT_TRUE(book) << error.toStdString();
    TSheetCells cells;
    EXPECT_FALSE(book->ReadSheet(0, &cells, &error));
    EXPECT_TRUE(error.contains("已损坏")) << error.toStdString();
    // A failed read leaves no partial rows behind.
    EXPECT_EQ(cells.RowCount(), 0);
    // The second sheet's part is missing from the package.
    EXPECT_FALSE(book->ReadSheet(1, &cells, &error));
}

TEST(Spreadsheet, WrittenWorkbookReadsBackAsText) {
    TTempFolder dir;
    const QString path = dir.Path("out.xlsx");
    // An empty cell appears at both column positions. "0012.50" looks like a number, which tests
    // that the writer stores it as text.
    std::vector<QStringList> rows = {{"甲地块", "0012.50"}, {"", "3"}, {"乙", ""}};
    QString error;
    ASSERT_TRUE(WriteXlsxTable(path, "导出明细信息", {"名称", "面积"}, rows, &error))
        << error.toStdString();
    auto book = TWorkbook::Open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), QStringList{"导出明细信息"});
    TSheetCells cells;
    ASSERT_TRUE(book->ReadSheet(0, &cells, &error));
    // Four rows come back: the separately given header is written as row 0, followed by the three
    // data rows.
    ASSERT_EQ(cells.RowCount(), 4);
    EXPECT_EQ(cells.Rows[0], (QStringList{"名称", "面积"}));
    EXPECT_EQ(cells.Cell(1, 1), "0012.50");  // stored as text: the leading zeros stay
    EXPECT_EQ(cells.Cell(2, 0), "");
    EXPECT_EQ(cells.Cell(3, 0), "乙");
    // A folder that does not exist makes the write fail; it is not created.
    EXPECT_FALSE(WriteXlsxTable(dir.Path("no/such/dir/x.xlsx"), "s", {"a"}, {}, &error));
}

TEST(Spreadsheet, WorkbooksConvertedByLibreOfficeRead) {
    if (!TOfficeRenderer::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    TTempFolder dir;
    TOfficeRenderer::SetCacheFolder(dir.Path("cache"));
    // A flat OpenDocument sheet with a text, a number and a date cell per row: LibreOffice
    // writes them as shared strings, numbers and dates with a format.
    auto row = [](const char* name, const char* number, const char* date) {
        return QByteArray(
                   "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") +
               name +
               "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" "
               "office:value=\"" +
               number +
               "\"/><table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" "
               "office:date-value=\"" +
               date + "\"/></table:table-row>";
    };
    // A header row and two data rows. The numbers are expected back as "12.5" and "7", and the
    // dates in the same year-month-day text the source holds.
    const QByteArray fods = FlatSheet(
        "宗地",
        "<table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>名称</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>面积</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>日期</text:p></table:table-cell>"
        "</table:table-row>" +
            row("甲地块", "12.5", "2024-03-05") + row("乙", "7", "2023-12-31"));
    // Both formats run the same checks, and streaming the suffix into each check tells which
    // format failed.
    for (const QString& kind :
         {QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("xls:MS Excel 97")}) {
        const std::string suffix = kind.section(u':', 0, 0).toStdString();
        QStringList names;
        const TSheetCells cells = Converted(fods, kind, dir, &names);
        EXPECT_EQ(names, QStringList{"宗地"}) << suffix;
        // ASSERT ends the test at the first wrong row count, so the row indexing below stays in
        // range.
        ASSERT_EQ(cells.RowCount(), 3) << suffix;
        EXPECT_EQ(cells.Rows[0], (QStringList{"名称", "面积", "日期"}));
        EXPECT_EQ(cells.Rows[1], (QStringList{"甲地块", "12.5", "2024-03-05"})) << suffix;
        EXPECT_EQ(cells.Rows[2], (QStringList{"乙", "7", "2023-12-31"})) << suffix;
    }
}

TEST(Spreadsheet, TextFilesAreDecodedPerFile) {
    TTempFolder dir;
    // Semicolon-separated lines with CRLF endings; the expected lines carry no line endings.
    const QString text = QStringLiteral("名称;面积\r\n甲地块;12.5\r\n");
    QStringEncoder gbk("GBK");
    dir.Write("utf8.txt", text.toUtf8());
    // The UTF-8 byte order mark must not end up in the first line.
    dir.Write("bom.txt", "\xEF\xBB\xBF" + text.toUtf8());
    // GBK bytes carry no mark, so the encoding has to be recognised for each file separately.
    dir.Write("gbk.txt", gbk.encode(text));
    for (const char* name : {"utf8.txt", "bom.txt", "gbk.txt"}) {
        QStringList lines;
        QString error;
        ASSERT_TRUE(ReadTextLines(dir.Path(name), &lines, &error)) << name;
        EXPECT_EQ(lines, (QStringList{"名称;面积", "甲地块;12.5"})) << name;
    }
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    dir.Write("utf16.txt", utf16.encode(text));
    QStringList lines;
    QString error;
    // UTF-16 with its mark is refused with a reason, not decoded.
    EXPECT_FALSE(ReadTextLines(dir.Path("utf16.txt"), &lines, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadTextLines(dir.Path("none.txt"), &lines, &error));
    // A file that does not exist is reported with exactly this message.
    EXPECT_EQ(error, "文件正在使用");
}

TEST(Spreadsheet, SplitAtEveryCharacterOfTheSeparatorText) {
    // Each case gives a line, its separator characters and the values expected.
    struct Case {
        QString Line, Seps;
        QStringList Values;
    } cases[] = {
        {"a;b;;d", ";", {"a", "b", "", "d"}},
        {" a |b#c ", "|#", {"a", "b", "c"}},
        {"名称,面积,", ",", {"名称", "面积", ""}},
    };
    // Every character of Seps separates. " a |b#c " splits at "|" and "#" into " a ", "b" and "c
    // ", which are then trimmed. Two separators in a row give an empty value, and a trailing
    // separator gives an empty last value.
    for (const Case& c : cases)
        EXPECT_EQ(SplitAtAny(c.Line, c.Seps), c.Values) << c.Line.toStdString();
    // Column numbers are zero-based and go to two letters after Z: 26 becomes AA and 27 becomes
    // AB.
    EXPECT_EQ(ColumnLetters(0), "A");
    EXPECT_EQ(ColumnLetters(25), "Z");
    EXPECT_EQ(ColumnLetters(26), "AA");
    EXPECT_EQ(ColumnLetters(27), "AB");
}

TEST(Spreadsheet, FormulaCellsReadAsTheResultTheFileKeeps) {
    if (!TOfficeRenderer::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    TTempFolder dir;
    TOfficeRenderer::SetCacheFolder(dir.Path("cache"));
    // A number, a date and a text made by formulas; the text is long enough to be continued
    // over several records of the legacy format.
    const QString longText(5000, u'界');
    // Each formula cell also holds its kept value as a number, date, string or boolean. The reader
    // is expected to return those kept values, not evaluate the formulas.
    const QByteArray fods = FlatSheet(
        "公式",
        "<table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>J1</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"100\"/>"
        "<table:table-cell table:formula=\"of:=[.B1]+0.125\" office:value-type=\"float\" "
        "office:value=\"100.125\"/>"
        "<table:table-cell table:style-name=\"ce1\" table:formula=\"of:=DATE(2024;3;5)+1\" "
        "office:value-type=\"date\" office:date-value=\"2024-03-06\"/>"
        "<table:table-cell table:formula=\"of:=REPT(&quot;界&quot;;5000)\" "
        "office:value-type=\"string\"><text:p>" +
            longText.toUtf8() +
            "</text:p></table:table-cell>"
            "<table:table-cell table:formula=\"of:=[.B1]&gt;1\" office:value-type=\"boolean\" "
            "office:boolean-value=\"true\"/></table:table-row>");
    // The damage loop below reuses the lo.xls that the first pass of this loop leaves in the
    // folder.
    for (const QString& kind :
         {QStringLiteral("xls:MS Excel 97"), QStringLiteral("xlsx:Calc MS Excel 2007 XML")}) {
        const std::string suffix = kind.section(u':', 0, 0).toStdString();
        const TSheetCells cells = Converted(fods, kind, dir);
        ASSERT_EQ(cells.RowCount(), 1) << suffix;
        EXPECT_EQ(cells.Cell(0, 2), "100.125") << suffix;
        EXPECT_EQ(cells.Cell(0, 3), "2024-03-06") << suffix;
        EXPECT_EQ(cells.Cell(0, 4), longText) << suffix;
        EXPECT_EQ(cells.Cell(0, 5), "TRUE") << suffix;
        // Every formula cell has a kept result, so none is counted as uncalculated.
        EXPECT_EQ(cells.UncalculatedCount(), 0) << suffix;
    }
    // Damaged copies of the legacy workbook are read or refused with a reason; the reader of
    // its record stream never reads past what the file holds.
    QFile made(dir.Path("lo.xls"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray whole = made.readAll();
    int refused = 0;
    // Each copy inverts every bit of the byte at offset at, stepping by 37. Offsets divisible by 3
    // also cut the copy, but never below 600 bytes: offset 0 and 111 become 600 bytes, 999 becomes
    // 999 bytes, and 37 keeps the full length.
    for (qsizetype at = 0; at < whole.size(); at += 37) {
        QByteArray bad = whole;
        bad[at] = static_cast<char>(~bad[at]);
        if (at % 3 == 0)
            bad.truncate(std::max<qsizetype>(at, 600));
        dir.Write("bad.xls", bad);
        QString error;
        TSheetCells cells;
        auto book = TWorkbook::Open(dir.Path("bad.xls"), &error);
        // A damaged copy may still read. Only a refusal is checked, and it must carry a reason.
        if (!book || !book->ReadSheet(0, &cells, &error)) {
            EXPECT_FALSE(error.isEmpty()) << at;
            ++refused;
        }
    }
    // At least one copy must be refused, so the loop cannot pass by accepting everything.
    EXPECT_GT(refused, 0);
}

TEST(Spreadsheet, AFormulaWithoutAKeptResultIsMarkedNotTakenAsEmpty) {
    TTempFolder dir;
    // As a program that writes formulas without calculating them leaves them: no value, or an
    // empty one; an empty text result is a result.
    const QByteArray sheet1 =
        R"(<worksheet><sheetData><row r="2"><c r="A2"><v>100</v></c>)"
        R"(<c r="B2"><f>A2+0.125</f></c><c r="C2"><f>A2*2</f><v></v></c>)"
        R"(<c r="D2" t="str"><f>""</f><v></v></c><c r="E2"><f>A2/4</f><v>25</v></c>)"
        R"(</row></sheetData></worksheet>)";
    const QString path = dir.Path("uncalculated.xlsx");
    // Only row r="2" has cells, so they sit at row index 1. B2 has no v. C2 has an empty v on a
    // numeric cell. D2 has an empty v on a t="str" cell. E2 has the kept result 25.
    WriteZip(path, {{"xl/_rels/workbook.xml.rels", kRels},
                    {"xl/workbook.xml", kWorkbook},
                    {"xl/worksheets/sheet1.xml", sheet1},
                    {"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"}});
    QString error;
    auto book = TWorkbook::Open(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    TSheetCells cells;
    ASSERT_TRUE(book->ReadSheet(0, &cells, &error)) << error.toStdString();
    // A missing result reads as empty text but is flagged, so callers can tell it apart from a
    // truly empty cell.
    EXPECT_EQ(cells.Cell(1, 1), "");
    EXPECT_TRUE(cells.IsUncalculated(1, 1));
    EXPECT_TRUE(cells.IsUncalculated(1, 2));
    // The empty string kept for D2 is a real result, so it is not flagged.
    EXPECT_FALSE(cells.IsUncalculated(1, 3));
    EXPECT_EQ(cells.Cell(1, 4), "25");
    EXPECT_FALSE(cells.IsUncalculated(1, 4));
    // Only B2 and C2 are counted.
    EXPECT_EQ(cells.UncalculatedCount(), 2);
    // CellName is zero-based in both arguments: row 1 becomes 2 and column 2 becomes C.
    EXPECT_EQ(CellName(1, 2), "C2");
}
