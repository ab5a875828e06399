/*
 * Drives the sort dialog end to end against a real database file. The fixture creates two tables
 * and fills case 7 and case 8 with overlapping document numbers. It sets the form's query, table,
 * key, order and list fields, then binds the form to the database. Each test shows the form, which
 * loads its list from QuerySQL. The test then rearranges entries with the buttons or with
 * synthetic drag events and presses OK or Cancel. Stored reads the order column back so the
 * written numbers can be compared. Prompts records every message, so errors are checked without
 * dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "controls/sort_form.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "test_support.h"

namespace {

// A report file with the documents of two cases that share document numbers, and the pages
// of one document; the dialog is set up as the documents window sets it up.
class SortFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Db = TDatabase::Create(Temp.Path("case.mdb"));
        // Both tables have composite primary keys, so a row is identified only by RecID with
        // ImpDocNum (and the page). That is why KeyField lists several columns.
        Db->Execute(
            "CREATE TABLE toRecImpDoc (RecID LONG NOT NULL, ImpDocNum LONG NOT NULL, "
            "ImpDocName VARCHAR(255), DisplayOrder LONG, RecordGUID CHAR(32), "
            "CONSTRAINT PrimaryKey PRIMARY KEY (RecID, ImpDocNum))");
        Db->Execute(
            "CREATE TABLE toRecImpDocPage (RecID LONG NOT NULL, ImpDocNum LONG NOT NULL, "
            "ImpDocPage LONG NOT NULL, DisplayOrder LONG, ImpDocStorageLoc VARCHAR(255), "
            "CONSTRAINT PrimaryKey PRIMARY KEY (RecID, ImpDocNum, ImpDocPage))");
        // Case 7 in its present order: 身份证明 (5), 申请书 (3), 合同 (9).
        const QVariantList docs[] = {{7, 1, "申请书", 3},
                                     {7, 2, "合同", 9},
                                     {7, 3, "身份证明", 1},
                                     {8, 1, "别的案卷", 50},
                                     {8, 2, "别的案卷二", 60}};
        // Each list binds its four values to the placeholders in column order.
        for (const QVariantList& d : docs)
            Db->Execute(
                "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, DisplayOrder) "
                "values (?, ?, ?, ?)",
                d);
        Form.ListCaption = "调整要件排序";
        Form.ListTitle = "要件名称";
        // RecordGUID is never set here, so the null test keeps every row of case 7. Ordering by
        // DisplayOrder lists them as 1, 3, 9.
        Form.QuerySQL =
            " SELECT RECID,IMPDOCNAME, IMPDOCNUM, DISPLAYORDER FROM TORECIMPDOC  WHERE RECID = 7"
            " and RecordGUID is null ORDER BY DISPLAYORDER ,IMPDOCNUM ";
        // Table and field names are given in lower case while the query names its columns in upper
        // case, and the tests expect them to match.
        Form.TableName = "torecimpdoc";
        Form.KeyField = "recid,impdocnum";
        Form.OrderField = "displayorder";
        Form.ListField = "impdocname";
        // Fields changed after Bind but before the form is shown still take effect, as later tests
        // rely on.
        TSortUtils::Bind(Form, *Db);
    }
    // The list order read here is the order OK will number.
    QStringList Shown() const {
        QStringList texts;
        for (int i = 0; i < Form.SortBox()->count(); ++i)
            texts << Form.SortBox()->item(i)->text();
        return texts;
    }
    // The documents of a case by their order column.
    QStringList Stored(int recID) const {
        QStringList texts;
        const TRecordSet rows = Db->Query(
            "select ImpDocName, DisplayOrder from toRecImpDoc where RecID = ? order by "
            "DisplayOrder",
            {recID});
        // Each row reads as name=order, for example 申请书=3 before anything is written.
        for (int r = 0; r < rows.RowCount(); ++r)
            texts << rows.Value(r, 0).toString() + u'=' + rows.Value(r, 1).toString();
        return texts;
    }
    // The up and down buttons act on the current row.
    void Select(int row) { Form.SortBox()->setCurrentRow(row); }
    // Drops the entry of `row`, dragged as the list gives it away, at `point` of the list.
    // (The offscreen platform runs no drag of its own.)
    bool Drag(int row, const QPoint& point) { return Drop(Form.SortBox()->model(), row, point); }
    // The same with an entry of any list.
    bool Drop(QAbstractItemModel* from, int row, const QPoint& point) {
        QListWidget* list = Form.SortBox();
        // The entry is packed by its own model, as a real drag would pack it, and unique_ptr frees
        // it once all three events are done.
        std::unique_ptr<QMimeData> data(from->mimeData({from->index(row, 0)}));
        // Enter, move and drop go to the viewport, where a list view receives drag events, in the
        // order a real drag produces them.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        // A refusal at any of the three stages makes the drop report false.
        return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
    }
    QPoint CentreOf(int row) const {
        // Dropping at an item's centre targets that item.
        return Form.SortBox()->visualItemRect(Form.SortBox()->item(row)).center();
    }

    // Members are destroyed in reverse order, so Form goes before Db, and Db goes before the temp
    // folder that holds its file.
    TTempFolder Temp;
    TScopedPrompts Prompts;
    std::unique_ptr<TDatabase> Db;
    TSortFormEx Form;
};

TEST_F(SortFormTest, ConfirmingWithoutAMoveNumbersTheRowsInTheQuerysOrder) {
    Form.show();
    EXPECT_EQ(Form.windowTitle(), "调整要件排序");
    EXPECT_EQ(Shown(), QStringList({"身份证明", "申请书", "合同"}));
    Form.OkBtn()->click();
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    // With no move, the gaps 1, 3, 9 become 0, 1, 2.
    EXPECT_EQ(Stored(7), QStringList({"身份证明=0", "申请书=1", "合同=2"}));
    // The other case has the same document numbers and keeps its order.
    EXPECT_EQ(Stored(8), QStringList({"别的案卷=50", "别的案卷二=60"}));
}

TEST_F(SortFormTest, UpAndDownMoveTheSelectedEntryAndItsRow) {
    Form.show();
    // With no current row the button leaves the list unchanged.
    Form.UpBtn()->click();  // nothing selected
    EXPECT_EQ(Shown(), QStringList({"身份证明", "申请书", "合同"}));
    Select(2);
    Form.UpBtn()->click();
    EXPECT_EQ(Shown(), QStringList({"身份证明", "合同", "申请书"}));
    // The selection follows the moved entry, so repeated clicks keep moving the same one.
    EXPECT_EQ(Form.SortBox()->currentRow(), 1);
    Form.UpBtn()->click();
    Form.UpBtn()->click();  // already first
    EXPECT_EQ(Shown(), QStringList({"合同", "身份证明", "申请书"}));
    Select(2);
    Form.DownBtn()->click();  // already last
    Select(0);
    // Down on row 0 swaps it with row 1.
    Form.DownBtn()->click();
    EXPECT_EQ(Shown(), QStringList({"身份证明", "合同", "申请书"}));
    Form.OkBtn()->click();
    EXPECT_EQ(Stored(7), QStringList({"身份证明=0", "合同=1", "申请书=2"}));
}

TEST_F(SortFormTest, ADraggedEntryTakesThePlaceOfTheOneItIsDroppedOn) {
    Form.resize(300, 400);
    Form.show();
    QApplication::processEvents();
    // Dropping row 0 on row 2 removes it and inserts it at 2, shifting the other two up instead of
    // swapping two rows. The moved entry becomes current.
    EXPECT_TRUE(Drag(0, CentreOf(2)));
    EXPECT_EQ(Shown(), QStringList({"申请书", "合同", "身份证明"}));
    EXPECT_EQ(Form.SortBox()->currentRow(), 2);
    EXPECT_TRUE(Drag(2, CentreOf(0)));
    EXPECT_EQ(Shown(), QStringList({"身份证明", "申请书", "合同"}));
    // Below the last entry: it goes last.
    EXPECT_TRUE(Drag(1, QPoint(20, Form.SortBox()->viewport()->height() - 5)));
    EXPECT_EQ(Shown(), QStringList({"身份证明", "合同", "申请书"}));
    Form.OkBtn()->click();
    EXPECT_EQ(Stored(7), QStringList({"身份证明=0", "合同=1", "申请书=2"}));
}

TEST_F(SortFormTest, EntriesOfAnotherListAreNotTaken) {
    Form.show();
    TSortFormEx another;
    // This second form shares the database and query, so its entries carry the same texts. They
    // must still be refused because they come from another list, and so must a plain QListWidget's
    // entry.
    TSortUtils::Bind(another, *Db);
    another.QuerySQL = Form.QuerySQL;
    another.KeyField = Form.KeyField;
    another.ListField = Form.ListField;
    // Prepare loads the list without showing the dialog.
    another.Prepare();
    QListWidget plain;
    plain.addItem("外来");
    EXPECT_FALSE(Drop(another.SortBox()->model(), 0, CentreOf(2)));
    EXPECT_FALSE(Drop(plain.model(), 0, CentreOf(2)));
    EXPECT_EQ(Shown(), QStringList({"身份证明", "申请书", "合同"}));
}

TEST_F(SortFormTest, CancelWritesNothing) {
    Form.show();
    Select(2);
    Form.UpBtn()->click();
    // Cancel rejects the dialog, and the stored gaps 1, 3, 9 stay as they were.
    Form.CancelBtn()->click();
    EXPECT_EQ(Form.result(), QDialog::Rejected);
    EXPECT_EQ(Stored(7), QStringList({"身份证明=1", "申请书=3", "合同=9"}));
}

TEST_F(SortFormTest, PagesAreOrderedByAThreeColumnKeyAndTheirNameWithoutPrefix) {
    // Document 2 of case 7 has two pages. The single page of document 1 lies outside the query and
    // must keep its order.
    const QVariantList pages[] = {{7, 2, 1, 0, "case\\R7_2_1_封面.jpg"},
                                  {7, 2, 2, 1, "case\\R7_2_2_正文.pdf"},
                                  {7, 1, 1, 0, "case\\R7_1_1_别的.jpg"}};
    for (const QVariantList& p : pages)
        Db->Execute(
            "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, DisplayOrder, "
            "ImpDocStorageLoc) values (?, ?, ?, ?, ?)",
            p);
    Form.TableName = "torecimpdocpage";
    Form.KeyField = "recid,impdocnum,impdocpage";
    Form.ListField = "filename";
    // The query cuts the stored path after the first underscore that follows '7_2_'. For
    // case\R7_2_1_封面.jpg, instr finds 7_2_ at 7, and adding its length 4 gives 11. The next '_' is
    // at 12, so mid starts at 13 and yields 封面.jpg. ListField names this computed alias, not a
    // table column.
    Form.QuerySQL = QStringLiteral(
                        "select recid,impdocnum, mid(impdocstorageloc,                 1 + "
                        "instr(instr(impdocstorageloc, '%1') + len('%1'),                     "
                        "impdocstorageloc,                                          '_'))      "
                        "                                as filename,                          "
                        "                     impdocpage,                                      "
                        "          displayorder                                          from "
                        "torecimpdocpage                                      where recid = %2 "
                        "                                            and impdocnum = %3        "
                        "                               order by displayorder, impdocpage      "
                        "                   ")
                        .arg("7_2_")
                        .arg(7)
                        .arg(2);
    Form.show();
    EXPECT_EQ(Shown(), QStringList({"封面.jpg", "正文.pdf"}));
    Select(1);
    // Moving 正文.pdf up gives it 0 and 封面.jpg 1. Page 1/1 is not in the query and keeps 0.
    Form.UpBtn()->click();
    Form.OkBtn()->click();
    const TRecordSet rows = Db->Query(
        "select ImpDocNum, ImpDocPage, DisplayOrder from toRecImpDocPage order by ImpDocNum, "
        "ImpDocPage");
    QStringList orders;
    for (int r = 0; r < rows.RowCount(); ++r)
        orders << QStringLiteral("%1/%2=%3")
                      .arg(rows.Value(r, 0).toInt())
                      .arg(rows.Value(r, 1).toInt())
                      .arg(rows.Value(r, 2).toInt());
    EXPECT_EQ(orders, QStringList({"1/1=0", "2/1=1", "2/2=0"}));
}

TEST_F(SortFormTest, ARowThatCannotBeWrittenIsPassedOverSilently) {
    // ExecuteNative passes SQLite trigger syntax straight through. The trigger aborts every update
    // of a row with ImpDocNum 1, which is 申请书 in case 7.
    Db->ExecuteNative(
        "CREATE TRIGGER refuse BEFORE UPDATE ON toRecImpDoc WHEN new.ImpDocNum = 1 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Form.show();
    Form.OkBtn()->click();
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_TRUE(Prompts->Records.isEmpty());
    // The refused row keeps 3 while the others get 0 and 2. The dialog still accepts and no prompt
    // is shown.
    EXPECT_EQ(Stored(7), QStringList({"身份证明=0", "合同=2", "申请书=3"}));
}

TEST_F(SortFormTest, KeyValuesAreBoundNotWrittenIntoTheStatement) {
    // Case 9 is new, so cases 7 and 8 show whether an update reached rows outside its key.
    const QString insert =
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocName, DisplayOrder) values (9, ?, ?, ?)";
    // This key value holds a quote and SQL words, which would change a statement assembled as
    // text. Bound as a parameter, it matches only its own row.
    Db->Execute(insert, {1, "O'Brien 1=1 or", 5});
    Db->Execute(insert, {2, "乙", 4});
    Form.QuerySQL = "select ImpDocName from toRecImpDoc where RecID = 9 order by DisplayOrder";
    // Here the name itself is the key, so the quoted text is the value that identifies the row.
    Form.KeyField = "impdocname";
    Form.show();
    Select(1);
    Form.UpBtn()->click();
    Form.OkBtn()->click();
    // The list first shows 乙 (4) then O'Brien (5). Moving the second up and confirming gives 0 and
    // 1, and case 7 keeps 1, 3, 9.
    EXPECT_EQ(Stored(9), QStringList({"O'Brien 1=1 or=0", "乙=1"}));
    EXPECT_EQ(Stored(7), QStringList({"身份证明=1", "申请书=3", "合同=9"}));
}

TEST_F(SortFormTest, NamesThatAreNoIdentifiersAreRefused) {
    // A table name holding a semicolon and a second statement is refused before anything runs.
    // There is one error prompt, no acceptance, and the table keeps its old orders.
    Form.TableName = "torecimpdoc; drop table toRecImpDoc";
    Form.show();
    Form.OkBtn()->click();
    EXPECT_NE(Form.result(), QDialog::Accepted);
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Prompts->Records[0].Kind, "error");
    EXPECT_EQ(Stored(7), QStringList({"身份证明=1", "申请书=3", "合同=9"}));
}

TEST_F(SortFormTest, AKeyColumnMissingFromTheQueryIsReportedAndNothingIsWritten) {
    // impdocid is not among the query's columns, so loading reports one error and adds no entries.
    // OK then has nothing to write.
    Form.KeyField = "recid,impdocid";
    Form.show();
    EXPECT_EQ(Form.SortBox()->count(), 0);
    ASSERT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Prompts->Records[0].Kind, "error");
    Form.OkBtn()->click();
    EXPECT_EQ(Stored(7), QStringList({"身份证明=1", "申请书=3", "合同=9"}));
}

}  // namespace
