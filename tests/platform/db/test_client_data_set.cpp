/*
 * Tests TClientDataSet, an in-memory row set read from a table or built by code. It covers fields,
 * event order, post errors, filters, sorts, placement of new rows, Locate, bookmarks, cached
 * changes written by UpdateBatch or dropped by CancelBatch, transactions, data links, shared rows
 * and fields kept across re-reads. The fixture builds five rows that all have RecID 1, with
 * DetailNum1 from 1 to 5, and opens them ordered by DetailNum1. Numbers lists the visible rows by
 * DetailNum1 and puts the cursor back where it was.
 */
#include <gtest/gtest.h>

#include "platform/db/client_data_set.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "test_support.h"

namespace {

// A sheet-like table: RecID, DetailNum1, a text, a number and a date.
class DataSetTest : public ::testing::Test {
  protected:
    // Row i+1 gets names[i], an Area of (i % 2) * 10.5 and 2020-01-(i+1) at midnight, so Area runs
    // 0, 10.5, 0, 10.5, 0 before row 5 is set to null.
    void SetUp() override {
        Db = TDatabase::Create(Temp.Path("d.mdb"));
        Db->Execute(
            "create table toSheet (RecID long not null, DetailNum1 long, Name varchar(10), Area "
            "double, "
            "Born datetime)");
        // Mixed scripts and two spellings of anhui that differ only in case let filters and sorts
        // test case-blind comparison and text order.
        const char* names[] = {"北京", "anhui", "Beijing", "上海", "ANHUI"};
        for (int i = 0; i < 5; ++i)
            Db->Execute("insert into toSheet values (1, ?, ?, ?, ?)",
                        {i + 1, QString::fromUtf8(names[i]), (i % 2) * 10.5,
                         QDateTime(QDate(2020, 1, i + 1), QTime(0, 0))});
        // Row 5 gets a null Area so that filters, sorts and Locate each meet a null.
        Db->Execute("update toSheet set Area = null where DetailNum1 = 5");
        // Only rows with RecID 1 are read, ordered by DetailNum1, so each test starts on the row
        // with DetailNum1 1.
        Ds.OpenTable(*Db, "toSheet", "RecID = ?", {1}, "DetailNum1");
    }

    // Walks from First to Eof in the current view, so a filter or sort shapes the list, then
    // returns to the saved row.
    QList<int> Numbers() {
        QList<int> out;
        TBookmark here = Ds.GetBookmark();
        Ds.First();
        while (!Ds.Eof()) {
            out << Ds.FieldByName("DetailNum1")->AsInteger();
            Ds.Next();
        }
        // The saved row may have been deleted or hidden, and then the cursor is left past the last
        // row.
        if (Ds.BookmarkValid(here))
            Ds.GotoBookmark(here);
        return out;
    }

    TTempFolder Temp;
    std::unique_ptr<TDatabase> Db;
    TClientDataSet Ds;
};

TEST_F(DataSetTest, FieldsDescribeTheColumns) {
    ASSERT_EQ(Ds.FieldCount(), 5);  // the row id is no field
    EXPECT_EQ(Ds.FieldByName("recid")->DataType(), ftInteger);
    // RecID was declared not null, so its field is required.
    EXPECT_TRUE(Ds.FieldByName("RecID")->Required);
    EXPECT_EQ(Ds.FieldByName("Name")->DataType(), ftWideString);
    EXPECT_EQ(Ds.FieldByName("Name")->Size(), 10);
    EXPECT_EQ(Ds.FieldByName("Area")->DataType(), ftFloat);
    EXPECT_EQ(Ds.FieldByName("Born")->DataType(), ftDateTime);
    EXPECT_EQ(Ds.FindField("Nothing"), nullptr);
    EXPECT_THROW(Ds.FieldByName("Nothing"), EDatabaseError);
    EXPECT_EQ(Ds.RecordCount(), 5);
    EXPECT_EQ(Ds.RecNo(), 1);
    // A midnight time is expected to show as the date alone.
    EXPECT_EQ(Ds.FieldByName("Born")->AsString(), "2020-01-01");
    EXPECT_EQ(Ds.FieldByName("Area")->AsString(), "0");
}

// Handlers log their names, so the expected list shows the exact order in which the events fire.
TEST_F(DataSetTest, InsertEventsComeInOrderAndHandlersCanAbort) {
    QStringList log;
    Ds.BeforeInsert = [&](TClientDataSet*) { log << "before-insert"; };
    Ds.AfterInsert = [&](TClientDataSet*) { log << "after-insert"; };
    Ds.OnNewRecord = [&](TClientDataSet* d) {
        log << "new-record";
        d->FieldByName("RecID")->SetValue(1);
        d->FieldByName("DetailNum1")->SetValue(9);
    };
    Ds.BeforeScroll = [&](TClientDataSet*) { log << "before-scroll"; };
    Ds.AfterScroll = [&](TClientDataSet*) { log << "after-scroll"; };
    Ds.BeforePost = [&](TClientDataSet* d) {
        log << "before-post";
        if (d->FieldByName("Name")->AsString() == "拒绝")
            Abort();
    };
    Ds.AfterPost = [&](TClientDataSet*) { log << "after-post"; };

    Ds.FieldByName("Name")->SetValue("改");  // browse starts editing
    EXPECT_EQ(Ds.State(), TDataSetState::Edit);
    Ds.Append();  // posts the edit first
    // Append posts the pending edit first. BeforeScroll then fires before OnNewRecord fills the
    // new row, and AfterScroll comes after AfterInsert.
    EXPECT_EQ(log, QStringList({"before-post", "after-post", "before-insert", "before-scroll",
                                "new-record", "after-insert", "after-scroll"}));
    log.clear();
    Ds.FieldByName("Name")->SetValue("拒绝");
    EXPECT_THROW(Ds.Post(), EAbort);
    EXPECT_EQ(Ds.State(), TDataSetState::Insert);  // nothing typed is lost
    Ds.FieldByName("Name")->SetValue("新");
    Ds.Post();
    EXPECT_EQ(Ds.State(), TDataSetState::Browse);
    // The value OnNewRecord set survives the post.
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 9);
    // The row stays marked as inserted until a batch is written.
    EXPECT_EQ(Ds.UpdateStatus(), TUpdateStatus::Inserted);
    EXPECT_EQ(Ds.RecordCount(), 6);
}

TEST_F(DataSetTest, PostErrorHandlerSeesRejectedValues) {
    int errors = 0;
    // Setting action to Abort turns the database failure into EAbort.
    Ds.OnPostError = [&](TClientDataSet*, const std::exception&, TDataAction& action) {
        ++errors;
        action = TDataAction::Abort;
    };
    Ds.Edit();
    // 1e12 does not fit a long column, so the post fails.
    Ds.FieldByName("DetailNum1")->SetValue(1e12);
    EXPECT_THROW(Ds.Post(), EAbort);
    EXPECT_EQ(errors, 1);
    Ds.OnPostError = nullptr;
    // With no handler, the database error itself reaches the caller.
    EXPECT_THROW(Ds.Post(), EDatabaseError);
    Ds.Cancel();
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 1);
    // Text that is not a number is refused as it is set, before any post.
    EXPECT_THROW(Ds.FieldByName("Area")->SetValue("十"), EDatabaseError);
}

// No rows have RecID 2, so the set opens empty.
TEST_F(DataSetTest, EditOnAnEmptySetStartsANewRecord) {
    TClientDataSet empty;
    empty.OpenTable(*Db, "toSheet", "RecID = ?", {2});
    int newRecords = 0;
    empty.OnNewRecord = [&](TClientDataSet* d) {
        ++newRecords;
        d->FieldByName("RecID")->SetValue(2);
    };
    // Editing an empty set begins an insert and fires OnNewRecord once.
    empty.Edit();
    EXPECT_EQ(empty.State(), TDataSetState::Insert);
    EXPECT_EQ(newRecords, 1);
    empty.FieldByName("Name")->SetValue("x");
    empty.Post();
    EXPECT_EQ(empty.RecordCount(), 1);
}

TEST_F(DataSetTest, FilterTexts) {
    struct TCase {
        const char* Filter;
        QList<int> Rows;
    };
    // Rows by DetailNum1: 1 北京 area 0, 2 anhui 10.5, 3 Beijing 0, 4 上海 10.5, 5 ANHUI null. Both %
    // and * act as wildcards in LIKE, brackets may enclose a field name, and #…# holds a date.
    const TCase cases[] = {
        {"Name = 'anhui'", {2, 5}},  // without regard to case
        {"Name <> 'ANHUI'", {1, 3, 4}},
        {"Area = NULL", {5}},
        {"Area = null or DetailNum1 = 1", {1, 5}},
        {"Area <> NULL", {1, 2, 3, 4}},
        {"Area > 5", {2, 4}},
        {"Area >= 0 AND (DetailNum1 < 2 OR DetailNum1 > 3)", {1, 4}},
        {"Name LIKE 'bei%'", {3}},
        {"Name like '*hui'", {2, 5}},
        {"[Name] = '北京'", {1}},
        {"Born >= #2020-01-03# and Born < #2020-01-05#", {3, 4}},
        {"DetailNum1 = -1", {}},
        {"DetailNum1 < 2.5", {1, 2}},  // whole numbers against a fraction
        {"Area = 10.5 and DetailNum1 <> 2", {4}},
        {"Name >= 'b'", {1, 3, 4}},  // in text order: anhui, ANHUI, Beijing, 北京, 上海
        {"Name = 'it''s'", {}},
    };
    // Filtering is switched on once, and each SetFilter below applies at once.
    Ds.SetFiltered(true);
    for (const TCase& c : cases) {
        Ds.SetFilter(QString::fromUtf8(c.Filter));
        // Streaming the filter names the case that fails.
        EXPECT_EQ(Numbers(), c.Rows) << c.Filter;
    }
    Ds.SetFiltered(false);
    EXPECT_EQ(Ds.RecordCount(), 5);
}

TEST_F(DataSetTest, BadFilterOrSortKeepsThePreviousOne) {
    Ds.SetFilter("DetailNum1 > 3");
    Ds.SetFiltered(true);
    // The bad texts are a missing operand, an unknown field, a dangling AND, an unclosed
    // parenthesis, LIKE against a number, an ordering test against NULL and an unterminated
    // string.
    for (const char* bad : {"DetailNum1 >", "Nothing = 1", "DetailNum1 = 1 AND", "(DetailNum1 = 1",
                            "Name LIKE 3", "DetailNum1 > NULL", "DetailNum1 = 'x"}) {
        try {
            Ds.SetFilter(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EDatabaseError& e) {
            // The error message quotes the rejected filter text.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(bad))) << e.Message().toStdString();
        }
        // The text and the effect of the last good filter both remain.
        EXPECT_EQ(Ds.Filter(), "DetailNum1 > 3");
        EXPECT_EQ(Numbers(), QList<int>({4, 5}));
    }
    // An unknown direction word and an unknown field are both rejected, and the sort stays empty.
    EXPECT_THROW(Ds.SetSort("Name UP"), EDatabaseError);
    EXPECT_THROW(Ds.SetSort("Nothing"), EDatabaseError);
    EXPECT_EQ(Ds.Sort(), "");
}

// Long chains of terms filter as short ones do; parentheses nested beyond what a filter needs
// end with a message, the previous filter kept.
TEST_F(DataSetTest, LongAndDeepFilters) {
    Ds.SetFiltered(true);
    // 20001 terms are joined by and; only rows 2 and 3 are above 1 and below 4.
    QStringList terms(20000, QStringLiteral("DetailNum1 > 1"));
    terms << QStringLiteral("DetailNum1 < 4");
    Ds.SetFilter(terms.join(QStringLiteral(" and ")));
    EXPECT_EQ(Numbers(), QList<int>({2, 3}));
    // Of 20001 alternatives, only row 5 matches.
    QStringList choices(20000, QStringLiteral("DetailNum1 = 9"));
    choices << QStringLiteral("DetailNum1 = 5");
    Ds.SetFilter(choices.join(QStringLiteral(" or ")));
    EXPECT_EQ(Numbers(), QList<int>({5}));
    // An edit of a filtered column is checked against the whole chain: 9 is its first term.
    Ds.First();
    Ds.Edit();
    Ds.FieldByName("DetailNum1")->SetValue(9);
    Ds.Post();
    EXPECT_EQ(Numbers(), QList<int>({9}));
    // A depth of 256 is still accepted; 6000 goes past the limit that the message names.
    for (const int depth : {256, 6000}) {
        const QString nested =
            QString("(").repeated(depth) + "DetailNum1 = 9" + QString(")").repeated(depth);
        if (depth == 256) {
            Ds.SetFilter(nested);
            EXPECT_EQ(Numbers(), QList<int>({9}));
            continue;
        }
        try {
            Ds.SetFilter(nested);
            ADD_FAILURE() << "accepted " << depth << " parentheses";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains("括号嵌套超过 256 层")) << e.Message().toStdString();
        }
        // The filter from depth 256 still applies after the refused one.
        EXPECT_EQ(Numbers(), QList<int>({9}));
    }
}

TEST_F(DataSetTest, SortIsStableAndKeepsTheCurrentRow) {
    // Row 3 is made current so the test can see that the sort keeps it current.
    Ds.Locate("DetailNum1", 3);
    Ds.SetSort("Area DESC,Name ASC");
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 3);
    // Area: 1:0 2:10.5 3:0 4:10.5 5:null; names within equal areas in text order.
    EXPECT_EQ(Numbers(), QList<int>({2, 4, 3, 1, 5}));
    Ds.SetSort("Name");  // anhui and ANHUI compare equal: read order stays
    EXPECT_EQ(Numbers(), QList<int>({2, 5, 3, 1, 4}));  // 北京 before 上海 in GBK order
    // An empty sort goes back to read order.
    Ds.SetSort("");
    EXPECT_EQ(Numbers(), QList<int>({1, 2, 3, 4, 5}));
}

// New rows take the place a full sort of the view would give them, after rows of an equal key,
// and stay current; a row the filter hides stays out of the view.
TEST_F(DataSetTest, NewRowsTakeTheirPlaceInASortedOrFilteredView) {
    // Adds a row through Append or Insert, then fills and posts it.
    const auto add = [this](bool append, int number, const QVariant& area, const QString& name) {
        append ? Ds.Append() : Ds.Insert();
        Ds.FieldByName("RecID")->SetValue(1);
        Ds.FieldByName("DetailNum1")->SetValue(number);
        Ds.FieldByName("Area")->SetValue(area);
        Ds.FieldByName("Name")->SetValue(name);
        Ds.Post();
    };
    Ds.SetSort("Area DESC,Name ASC");
    ASSERT_EQ(Numbers(), QList<int>({2, 4, 3, 1, 5}));
    add(true, 6, 10.5, "Anhui");  // equal to 2 (anhui) by key: after it
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 6);
    add(true, 7, 20.0, "z");
    add(true, 8, QVariant(), "a");  // no area sorts last when descending
    add(true, 9, 0.0, "北京");      // equal to 1: after it
    const QList<int> placed = Numbers();
    // Trace: 7 has area 20; anhui (2), Anhui (6) and 上海 (4) share 10.5; Beijing (3), 北京 (1) and 北京
    // (9) share 0; a (8) sorts before ANHUI (5) among the nulls.
    EXPECT_EQ(placed, QList<int>({7, 2, 6, 4, 3, 1, 9, 8, 5}));
    Ds.SetSort("");
    // A fresh sort gives the same order, so each new row was placed as a stable full sort would
    // place it.
    Ds.SetSort("Area DESC,Name ASC");  // sorting afresh gives the same order
    EXPECT_EQ(Numbers(), placed);

    Ds.SetSort("");
    Ds.SetFilter("Name <> 'gone'");
    Ds.SetFiltered(true);
    Ds.Locate("DetailNum1", 3);
    add(false, 10, 1.0, "前");  // inserted before the current row, shown in its place
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 10);
    // Only the first four rows are checked, because rows 6 to 9 follow.
    EXPECT_EQ(Numbers().mid(0, 4), QList<int>({1, 2, 10, 3}));
    // The posted row is named gone, which the filter hides.
    add(true, 11, 1.0, "gone");
    EXPECT_FALSE(Numbers().contains(11));
    Ds.SetFiltered(false);
    EXPECT_TRUE(Numbers().contains(11));
}

TEST_F(DataSetTest, EditsOfSortedAndFilteredColumnsMoveOrHideTheRow) {
    Ds.SetSort("Area DESC");
    Ds.SetFilter("Name <> 'gone'");
    Ds.SetFiltered(true);
    // Rows 2 and 4 have area 10.5, rows 1 and 3 have 0, and row 5 is null; equal areas keep read
    // order.
    EXPECT_EQ(Numbers(), QList<int>({2, 4, 1, 3, 5}));
    // A column outside the sort and the filter: the row stays where it is.
    Ds.Locate("DetailNum1", 1);
    // Setting a field while browsing starts the edit that the next line posts.
    Ds.FieldByName("Born")->SetValue(QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    Ds.Post();
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 1);
    EXPECT_EQ(Numbers(), QList<int>({2, 4, 1, 3, 5}));
    // The sorted column: the row moves and stays current.
    Ds.FieldByName("Area")->SetValue(99);
    Ds.Post();
    EXPECT_EQ(Ds.RecNo(), 1);
    EXPECT_EQ(Numbers(), QList<int>({1, 2, 4, 3, 5}));
    // The filtered column: the row goes out of the view.
    Ds.Locate("DetailNum1", 4);
    // The new name fails the filter, so the row leaves the view once posted.
    Ds.FieldByName("Name")->SetValue("gone");
    Ds.Post();
    EXPECT_EQ(Numbers(), QList<int>({1, 2, 3, 5}));
}

TEST_F(DataSetTest, LocateWithAndWithoutCase) {
    // By default case must match, so nothing is found and the cursor does not move.
    EXPECT_FALSE(Ds.Locate("Name", "BEIJING"));
    EXPECT_EQ(Ds.RecNo(), 1);
    // With the first option set, case is ignored.
    EXPECT_TRUE(Ds.Locate("Name", "BEIJING", {true, false}));
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 3);
    // Fields are separated by semicolons and take a list of values; the exact case ANHUI picks row
    // 5 over row 2.
    EXPECT_TRUE(Ds.Locate("RecID;Name", {1, "ANHUI"}));
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 5);
    // With both options set, a leading part of the value is enough.
    EXPECT_TRUE(Ds.Locate("Name", "bei", {true, true}));
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 3);
    // An empty QVariant finds the row whose Area is null.
    EXPECT_TRUE(Ds.Locate("Area", QVariant()));
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 5);
}

TEST_F(DataSetTest, BookmarksSurviveOtherRowsDeletion) {
    Ds.Locate("DetailNum1", 4);
    const TBookmark four = Ds.GetBookmark();
    Ds.Locate("DetailNum1", 2);
    const TBookmark two = Ds.GetBookmark();
    Ds.Delete();
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 3);  // the next row becomes current
    // The deleted row's bookmark becomes invalid, and going to it throws.
    EXPECT_FALSE(Ds.BookmarkValid(two));
    EXPECT_THROW(Ds.GotoBookmark(two), EDatabaseError);
    Ds.First();
    Ds.GotoBookmark(four);
    EXPECT_EQ(Ds.FieldByName("DetailNum1")->AsInteger(), 4);
    Ds.SetSort("DetailNum1 DESC");
    // A bookmark stays valid after the view is sorted again.
    EXPECT_TRUE(Ds.BookmarkValid(four));
}

TEST_F(DataSetTest, OriginalValuesAndCancel) {
    Ds.Edit();
    Ds.FieldByName("Name")->SetValue("新名");
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "新名");
    // OldValue keeps the value as read while the edit is open.
    EXPECT_EQ(Ds.FieldByName("Name")->OldValue().toString(), "北京");
    Ds.Cancel();
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "北京");
    EXPECT_EQ(Ds.UpdateStatus(), TUpdateStatus::Unmodified);
    Ds.FieldByName("Name")->SetValue("新名");
    Ds.Post();
    EXPECT_EQ(Ds.UpdateStatus(), TUpdateStatus::Modified);
    // After the post, OldValue still holds the value as read.
    EXPECT_EQ(Ds.FieldByName("Name")->OldValue().toString(), "北京");
}

// The batch holds one edit, one delete and one insert.
TEST_F(DataSetTest, UpdateBatchWritesEverythingInOneTransaction) {
    Ds.Locate("DetailNum1", 2);
    Ds.FieldByName("Name")->SetValue("改过");
    Ds.Post();
    Ds.Locate("DetailNum1", 3);
    Ds.Delete();
    Ds.Append();
    Ds.FieldByName("RecID")->SetValue(1);
    Ds.FieldByName("DetailNum1")->SetValue(6);
    Ds.FieldByName("Name")->SetValue("新增");
    Ds.Post();
    ASSERT_TRUE(Ds.ChangesPending());
    Ds.UpdateBatch(*Db);
    EXPECT_FALSE(Ds.ChangesPending());
    const TRecordSet rs = Db->Query("select DetailNum1, Name from toSheet order by DetailNum1");
    QStringList rows;
    for (int r = 0; r < rs.RowCount(); ++r)
        rows << rs.Value(r, 0).toString() + ":" + rs.Value(r, 1).toString();
    // Row 3 is gone, row 2 is renamed and row 6 has been added.
    EXPECT_EQ(rows, QStringList({"1:北京", "2:改过", "4:上海", "5:ANHUI", "6:新增"}));
    // The inserted row knows its place in the table now: a later edit updates it.
    Ds.Locate("DetailNum1", 6);
    Ds.FieldByName("Name")->SetValue("再改");
    Ds.Post();
    Ds.UpdateBatch(*Db);
    EXPECT_EQ(Db->Query("select Name from toSheet where DetailNum1 = 6").Value(0, 0).toString(),
              "再改");
}

TEST_F(DataSetTest, AFailingBatchWritesNothingAndKeepsThePendingChanges) {
    // The unique index makes the appended DetailNum1 2 collide on write.
    Db->Execute("create unique index Num on toSheet (DetailNum1)");
    Ds.Locate("DetailNum1", 1);
    Ds.FieldByName("Name")->SetValue("先改");
    Ds.Post();
    Ds.Append();
    Ds.FieldByName("RecID")->SetValue(1);
    Ds.FieldByName("DetailNum1")->SetValue(2);  // collides with an existing row
    Ds.Post();
    EXPECT_THROW(Ds.UpdateBatch(*Db), EDatabaseError);
    // The edit of row 1 was not written either, because the whole batch failed together.
    EXPECT_EQ(Db->Query("select Name from toSheet where DetailNum1 = 1").Value(0, 0).toString(),
              "北京");
    EXPECT_TRUE(Ds.ChangesPending());
    Ds.Locate("DetailNum1", 1);
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "先改");
    // Mended, the same batch goes through.
    Ds.Last();
    Ds.FieldByName("DetailNum1")->SetValue(7);
    Ds.Post();
    Ds.UpdateBatch(*Db);
    // Five rows plus the appended one make six.
    EXPECT_EQ(Db->Query("select count(*) from toSheet").Value(0, 0).toInt(), 6);
    EXPECT_EQ(Db->Query("select Name from toSheet where DetailNum1 = 1").Value(0, 0).toString(),
              "先改");
}

TEST_F(DataSetTest, ABatchInsideARolledBackTransactionStaysPending) {
    // Reads the row count from the database, not from the data set.
    const auto count = [this] { return Db->Query("select count(*) from toSheet").Value(0, 0); };
    Ds.Append();
    Ds.FieldByName("RecID")->SetValue(1);
    Ds.FieldByName("DetailNum1")->SetValue(6);
    Ds.Post();
    ASSERT_TRUE(Ds.Locate("DetailNum1", 2));
    Ds.FieldByName("Name")->SetValue("二");
    Ds.Post();
    ASSERT_TRUE(Ds.Locate("DetailNum1", 3));
    Ds.Delete();
    {
        TTransaction outer(*Db);
        Ds.UpdateBatch(*Db);
        EXPECT_FALSE(Ds.ChangesPending());
        // Written twice in one transaction: the second write has nothing left to do.
        Ds.UpdateBatch(*Db);
        // Five rows, plus one inserted, minus one deleted, still make five.
        EXPECT_EQ(count().toInt(), 5);
    }  // rolled back
    // The count matches only because the insert and the delete balance; the next checks show that
    // the rollback undid the writes.
    EXPECT_EQ(count().toInt(), 5);
    // Rolling back the transaction brings the written changes back as pending.
    EXPECT_TRUE(Ds.ChangesPending());
    // The data set still shows its local changes: 3 deleted and 6 added.
    EXPECT_EQ(Numbers(), (QList<int>{1, 2, 4, 5, 6}));
    // The next write outside stores all three changes once.
    Ds.UpdateBatch(*Db);
    EXPECT_EQ(count().toInt(), 5);
    EXPECT_EQ(Db->Query("select Name from toSheet where DetailNum1 = 2").Value(0, 0).toString(),
              "二");
    // Row 3 is gone and row 6 is present, so the count of the two is 1.
    EXPECT_EQ(
        Db->Query("select count(*) from toSheet where DetailNum1 in (3, 6)").Value(0, 0).toInt(),
        1);
}

TEST_F(DataSetTest, ActionsRunOnTheOutermostCommitOnly) {
    QStringList ran;
    {
        TTransaction outer(*Db);
        {
            TTransaction inner(*Db);
            // An action added inside a committed inner transaction waits for the outermost commit.
            Db->OnCommit([&] { ran << "inner"; });
            inner.Commit();
        }
        {
            TTransaction dropped(*Db);
            Db->OnCommit([&] { ran << "dropped"; });
            // When this transaction ends without Commit, its commit action is dropped and its
            // rollback action runs at once.
            Db->OnRollback([&] { ran << "undone"; });
        }
        EXPECT_EQ(ran, QStringList{"undone"});
        outer.Commit();
    }
    EXPECT_EQ(ran, (QStringList{"undone", "inner"}));
    // Outside any transaction, an action added with OnCommit runs at once.
    Db->OnCommit([&] { ran << "now"; });
    EXPECT_EQ(ran.last(), "now");
}

TEST_F(DataSetTest, DeleteDeletesTheRowAskedForWhereverHandlersMove) {
    ASSERT_TRUE(Ds.Locate("DetailNum1", 1));
    // The handler moves the cursor away, yet the row that was current when Delete was called is
    // the one removed.
    Ds.BeforeDelete = [](TClientDataSet* ds) { ds->Last(); };
    Ds.Delete();
    EXPECT_EQ(Numbers(), (QList<int>{2, 3, 4, 5}));
    // A handler that read the rows again leaves nothing to delete: nothing is.
    Ds.BeforeDelete = [this](TClientDataSet* ds) {
        ds->OpenTable(*Db, "toSheet", "RecID = ?", {1}, "DetailNum1");
    };
    // After the rows are read again there is no row to delete, so Delete throws and all five rows
    // remain.
    EXPECT_THROW(Ds.Delete(), EDatabaseError);
    EXPECT_EQ(Ds.RecordCount(), 5);
}

TEST_F(DataSetTest, CancelBatchForgetsPendingChanges) {
    Ds.FieldByName("Name")->SetValue("x");
    Ds.Post();
    Ds.Next();
    Ds.Delete();
    Ds.Append();
    Ds.FieldByName("RecID")->SetValue(1);
    Ds.Post();
    // CancelBatch drops the edit, the delete and the insert alike.
    Ds.CancelBatch();
    EXPECT_EQ(Numbers(), QList<int>({1, 2, 3, 4, 5}));
    Ds.First();
    EXPECT_EQ(Ds.FieldByName("Name")->AsString(), "北京");
}

class TCountingLink : public TDataLink {
  public:
    // Each counter records how many times its notification arrived.
    int Changed = 0, Scrolled = 0, Records = 0, Editing = 0, Updates = 0;
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled(int) override { ++Scrolled; }
    void RecordChanged(TField*) override { ++Records; }
    void EditingChanged() override { ++Editing; }
    void UpdateData() override { ++Updates; }
};

TEST_F(DataSetTest, LinksHearOfChangesUnlessControlsAreDisabled) {
    TDataSource source(&Ds);
    TCountingLink link;
    link.SetDataSource(&source);
    Ds.Next();
    EXPECT_EQ(link.Scrolled, 1);
    Ds.FieldByName("Name")->SetValue("y");
    EXPECT_EQ(link.Editing, 1);
    EXPECT_EQ(link.Records, 1);
    Ds.Post();
    // Posting asks the link once to write its data back.
    EXPECT_EQ(link.Updates, 1);
    const int changed = link.Changed;
    Ds.DisableControls();
    // The calls nest, so it takes two EnableControls to send notices again.
    Ds.DisableControls();
    Ds.First();
    Ds.Next();
    Ds.EnableControls();
    // One EnableControls is not enough: the scrolls done while disabled were not reported.
    EXPECT_EQ(link.Scrolled, 1);
    EXPECT_EQ(link.Changed, changed);
    Ds.EnableControls();
    // The last EnableControls sends one change notice in place of the scrolls that were missed.
    EXPECT_EQ(link.Changed, changed + 1);
    EXPECT_EQ(link.Scrolled, 1);
}

TEST_F(DataSetTest, SnapshotsShareRowsButNotTheCursor) {
    TClientDataSet snap;
    // The two sets share rows, but each keeps its own cursor and filter.
    snap.ShareRowsOf(Ds);
    Ds.Last();
    EXPECT_EQ(snap.RecNo(), 1);
    Ds.FieldByName("Name")->SetValue("共享");
    Ds.Post();
    snap.Last();
    EXPECT_EQ(snap.FieldByName("Name")->AsString(), "共享");
    snap.SetFilter("DetailNum1 = 1");
    snap.SetFiltered(true);
    EXPECT_EQ(snap.RecordCount(), 1);
    EXPECT_EQ(Ds.RecordCount(), 5);
}

// A field held across a re-read goes on with the column of its name; one whose column is gone
// refuses to be read or written, and is still there to refuse.
TEST_F(DataSetTest, AFieldHeldAcrossAReReadFollowsItsColumn) {
    // The pointers are held across re-reads to check that each stays the same object.
    TField* name = Ds.FieldByName("Name");
    TField* area = Ds.FieldByName("Area");
    name->DisplayLabel = "名称";
    name->ReadOnly = true;
    Db->Execute("update toSheet set Name = 'new' where DetailNum1 = 1");
    Ds.OpenTable(*Db, "toSheet", "RecID = ?", {1}, "DetailNum1");
    // The re-read hands back the same field object, matched by name without regard to case.
    EXPECT_EQ(Ds.FieldByName("NAME"), name);
    EXPECT_FALSE(name->Detached());
    EXPECT_EQ(name->AsString(), "new");
    // Its settings are those of a new field, as they always were after a read: the sheets
    // carry theirs across with AssignSettings.
    EXPECT_EQ(name->DisplayLabel, "");
    EXPECT_FALSE(name->ReadOnly);

    // The columns in another order and of other types: the field takes its column's.
    Ds.Open(Db->Query(
        "select DetailNum1 as Area, Name from toSheet where DetailNum1 > 3 order by DetailNum1"));
    ASSERT_EQ(Ds.FieldCount(), 2);
    EXPECT_EQ(Ds.Field(0), area);
    EXPECT_EQ(area->Index(), 0);
    EXPECT_EQ(area->DataType(), ftInteger);
    EXPECT_EQ(area->AsInteger(), 4);
    EXPECT_EQ(name->Index(), 1);
    // The second row read is row 4.
    EXPECT_EQ(name->AsString(), QString::fromUtf8("上海"));
    // A write through the held field goes to its new column.
    name->SetValue("改");
    Ds.Post();
    EXPECT_EQ(name->AsString(), "改");

    // Gone: neither read nor written, with a message that names it.
    Ds.Open(Db->Query("select DetailNum1 from toSheet"));
    EXPECT_TRUE(name->Detached());
    EXPECT_EQ(name->Index(), -1);
    EXPECT_EQ(Ds.FindField("Name"), nullptr);
    try {
        (void)name->AsString();
        ADD_FAILURE() << "read a field whose column is gone";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("字段“Name”已不在数据集中")))
            << e.Message().toStdString();
    }
    EXPECT_THROW(name->IsNull(), EDatabaseError);
    EXPECT_THROW(name->OldValue(), EDatabaseError);
    EXPECT_THROW(name->SetValue("x"), EDatabaseError);
    EXPECT_EQ(Ds.State(), TDataSetState::Browse);  // the refused write started no edit
    // Area is absent from this query too, so that field is detached as well.
    EXPECT_THROW(area->AsInteger(), EDatabaseError);

    // Back again, the detached field takes its column; closed, every field is detached.
    Ds.OpenTable(*Db, "toSheet", "RecID = ?", {1}, "DetailNum1");
    EXPECT_EQ(Ds.FieldByName("Name"), name);
    EXPECT_EQ(Ds.FieldByName("Area"), area);
    // Back on its table column, Area is a float again.
    EXPECT_EQ(area->DataType(), ftFloat);
    EXPECT_EQ(name->AsString(), "new");
    Ds.Close();
    EXPECT_TRUE(name->Detached());
    EXPECT_THROW(name->Value(), EDatabaseError);
}

TEST(ClientDataSet, BuiltInMemoryByCode) {
    TClientDataSet ds;
    // Builds the columns in memory, with no database behind them.
    ds.CreateDataSet(
        {{"InSheetPhyName", {adVarWChar, 2000, 0, 0}}, {"SortString", {adVarWChar, 2000, 0, 0}}});
    EXPECT_TRUE(ds.IsEmpty());
    ds.Append();
    ds.FieldByName("InSheetPhyName")->SetValue("toSheetA");
    ds.FieldByName("SortString")->SetValue("DetailNum1 ASC");
    ds.Post();
    ds.Append();
    ds.FieldByName("InSheetPhyName")->SetValue("toSheetB");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 2);
    // With case ignored, TOSHEETA finds toSheetA.
    EXPECT_TRUE(ds.Locate("InSheetPhyName", "TOSHEETA", {true, false}));
    EXPECT_EQ(ds.FieldByName("SortString")->AsString(), "DetailNum1 ASC");
    ds.Insert();  // before the current row
    ds.FieldByName("InSheetPhyName")->SetValue("toSheet0");
    ds.Post();
    ds.First();
    // Insert placed the new row before toSheetA, which was first, so the new row is now first.
    EXPECT_EQ(ds.FieldByName("InSheetPhyName")->AsString(), "toSheet0");
}

}  // namespace
