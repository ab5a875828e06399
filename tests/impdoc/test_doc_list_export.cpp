// The list of a case's documents written as a workbook for the applicant to sign: its rows
// with and without groups, and its layout read back from the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "impdoc/doc_list_export.h"
#include "impdoc/imp_docs.h"
#include "platform/archive/zip_archive.h"
#include "platform/spreadsheet/workbook.h"
#include "test_support.h"

namespace {

// Builds a document with empty pages; the page-count column comes from the number of pages. An
// empty GUID marks a document of the case itself rather than of a group record.
std::unique_ptr<TImpDoc> Doc(const QString& name, int count, int pages, const QString& guid = {}) {
    auto d = std::make_unique<TImpDoc>();
    d->ImpDocName = name;
    d->ImpDocCount = count;
    d->RecordGUID = guid;
    for (int i = 0; i < pages; ++i)
        d->Pages.push_back(std::make_unique<TImpDocPage>());
    return d;
}

// The cells of the written workbook and its sheet's XML (for merges and widths).
struct TWritten {
    TSheetCells Cells;
    QString Xml;
};
// Failures are recorded rather than aborting, so the returned cells or XML may be empty. The sheet
// XML is unpacked separately because merges and column widths are not in the cells.
TWritten ReadBack(const QString& file, TTempFolder& temp) {
    TWritten w;
    QString error;
    auto book = TWorkbook::Open(file, &error);
    EXPECT_TRUE(book) << error.toStdString();
    if (book)
        EXPECT_TRUE(book->ReadSheet(0, &w.Cells, &error)) << error.toStdString();
    TZipReader zip(file);
    EXPECT_TRUE(zip.Open());
    const QString folder = temp.Path("unpacked");
    // Only the first sheet's XML is extracted from the archive.
    zip.Extract(folder, [](const TZipEntry& e) { return e.Name == u"xl/worksheets/sheet1.xml"; });
    QFile xml(folder + "/xl/worksheets/sheet1.xml");
    if (xml.open(QIODevice::ReadOnly))
        w.Xml = QString::fromUtf8(xml.readAll());
    return w;
}

}  // namespace

// Ungrouped, every document is listed with its number, name, copy count and page count. Grouped, a
// caption column comes first, and rows follow the order of the group records (B, then A).
// Numbering runs across all rows, and documents keep their order within a record. Record C, which
// has no documents, adds no rows.
TEST(DocList, RowsAreNumberedInOrderAndGroupedByRecord) {
    std::vector<std::unique_ptr<TImpDoc>> owned;
    owned.push_back(Doc("土地登记申请书", 1, 2, "{A}"));
    owned.push_back(Doc("身份证明", 2, 1));  // of the case as a whole
    owned.push_back(Doc("权属来源证明", 1, 3, "{B}"));
    owned.push_back(Doc("宗地图", 1, 1, "{A}"));
    std::vector<const TImpDoc*> docs;
    for (const auto& d : owned)
        docs.push_back(d.get());

    const TDocList plain = BuildDocList("T", docs, {});
    EXPECT_FALSE(plain.Grouped);
    EXPECT_EQ(plain.Captions, QStringList({"要件编号", "要件名称", "要件份数", "要件页数"}));
    ASSERT_EQ(plain.Rows.size(), 4u);
    EXPECT_EQ(plain.Rows[1], QStringList({"2", "身份证明", "2", "1"}));

    TDocListGroups groups;
    groups.Caption = "宗地";
    groups.Records = {{"宗地乙", "{B}"}, {"宗地甲", "{A}"}, {"宗地丙", "{C}"}};
    const TDocList grouped = BuildDocList("T", docs, groups);
    EXPECT_EQ(grouped.Captions.first(), "宗地");
    // In tree order, numbered across all rows; the case's own documents are not listed.
    ASSERT_EQ(grouped.Rows.size(), 3u);
    EXPECT_EQ(grouped.Rows[0], QStringList({"宗地乙", "1", "权属来源证明", "1", "3"}));
    EXPECT_EQ(grouped.Rows[1], QStringList({"宗地甲", "2", "土地登记申请书", "1", "2"}));
    EXPECT_EQ(grouped.Rows[2], QStringList({"宗地甲", "3", "宗地图", "1", "1"}));

    // A tree without nodes lists nothing.
    TDocListGroups none;
    none.Caption = "宗地";
    // With no records given, even documents that carry a GUID are left out.
    EXPECT_TRUE(BuildDocList("T", docs, none).Rows.empty());
}

// The title is merged over A1:D2, the captions are in row 3 and the documents fill rows 4 to R.
// The signature lines are at R + 4 and R + 6, and the print time, formatted as yyyy-MM-dd
// HH:mm:ss, is at R + 8.
TEST(DocList, TheWorkbookHasTheTitleTableAndSignatureBlockInPlace) {
    TTempFolder temp;
    std::vector<std::unique_ptr<TImpDoc>> owned;
    owned.push_back(Doc("土地登记申请书", 1, 2));
    owned.push_back(Doc("一份名称很长、需要在单元格中换行显示的权属来源证明材料及其附件", 2, 5));
    owned.push_back(Doc("宗地图", 1, 1));
    std::vector<const TImpDoc*> docs;
    for (const auto& d : owned)
        docs.push_back(d.get());
    const TDocList list = BuildDocList("土地抵押权登记--[110101-2024-000123]", docs, {});
    QString error;
    const QString file = temp.Path("list.xlsx");
    ASSERT_TRUE(
        WriteDocListWorkbook(list, file, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)), &error))
        << error.toStdString();
    const TWritten w = ReadBack(file, temp);
    // Converts a 1-based row and a column letter to the reader's zero-based indices, e.g. (5, 'C')
    // → (4, 2).
    const auto cell = [&](int row, char column) { return w.Cells.Cell(row - 1, column - 'A'); };
    EXPECT_EQ(cell(1, 'A'), "土地抵押权登记--[110101-2024-000123]");
    EXPECT_EQ(cell(3, 'A'), "要件编号");
    EXPECT_EQ(cell(3, 'D'), "要件页数");
    EXPECT_EQ(cell(4, 'B'), "土地登记申请书");
    EXPECT_EQ(cell(5, 'C'), "2");
    EXPECT_EQ(cell(6, 'D'), "1");
    // Three documents: R = 6, so the signature line is row 10, then 12 and the time in 14.
    EXPECT_EQ(cell(10, 'C'), "提交材料人确认签字：");
    EXPECT_EQ(cell(14, 'C'), "打印时间：2026-12-14 09:05:07");
    for (const char* range : {"A1:D2", "C10:D10", "C12:D12", "C14:D14"})
        EXPECT_TRUE(w.Xml.contains(QString("<mergeCell ref=\"%1\"/>").arg(range))) << range;
    // Widths from the right: 14, 14, 25, 10 (the writer adds its padding to each).
    for (const char* col : {"min=\"1\" max=\"1\" width=\"10.", "min=\"2\" max=\"2\" width=\"25.",
                            "min=\"4\" max=\"4\" width=\"14."})
        EXPECT_TRUE(w.Xml.contains(col)) << col << "\n" << w.Xml.left(600).toStdString();
}

// Runs the whole path through the command-line program: a configuration database copied into a
// temporary home, a new case of business 102, and three documents added with one page each. The
// export prints the number of rows written.
TEST(DocList, FilesOfACaseThroughTheCommand) {
    TTempFolder temp;
    ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", temp.Path("Filora.MDB")));
    const TProgramRun made = RunCli({"new", "--home", temp.Path(), "--biz", "102", "--name", "c"});
    ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
    const QString report = made.Out.trimmed();
    for (const char* name : {"抵押合同", "主债权合同", "身份证明"}) {
        temp.Write(QString("%1.txt").arg(name), "页");
        ASSERT_EQ(RunCli({"docs", report, "--home", temp.Path(), "--add", name,
                          temp.Path(QString("%1.txt").arg(name))})
                      .Code,
                  0);
    }
    // Without an acceptance number the subtitle is the case's name.
    const TProgramRun run =
        RunCli({"docs-export", report, "--home", temp.Path(), temp.Path("list.xlsx")});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "3\n");
    TWritten w = ReadBack(temp.Path("list.xlsx"), temp);
    EXPECT_EQ(w.Cells.Cell(0, 0), "土地抵押权登记--[" + QFileInfo(report).fileName() + "]");
    // Zero-based row 4 is sheet row 5, the second document; its page count is 1 because one file
    // was added.
    EXPECT_EQ(w.Cells.Cell(4, 1), "主债权合同");
    EXPECT_EQ(w.Cells.Cell(4, 3), "1");

    ASSERT_EQ(RunCli({"sql", report, "update toRecPub set AcceptNo = '110101-2026-000042'"}).Code,
              0);
    ASSERT_EQ(RunCli({"docs-export", report, "--home", temp.Path(), temp.Path("list2.xlsx")}).Code,
              0);
    w = ReadBack(temp.Path("list2.xlsx"), temp);
    // Once the case has an acceptance number, it replaces the file name in the subtitle.
    EXPECT_EQ(w.Cells.Cell(0, 0), "土地抵押权登记--[110101-2026-000042]");
}
