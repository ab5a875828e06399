/*
 * Tests TDatabase against real files in a temporary folder: creating and opening, refusing foreign
 * files, bound parameters, nested and held transactions, prepared statements, copying rows and
 * checking identifiers. Each test makes its own folder through TTempFolder, so no test sees
 * another's file. Two tests reach below the class: one forks a writer that exits mid-transaction
 * to leave a hot journal, and one registers a collation on the raw SQLite handle so that an index
 * is written out of its order.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "test_support.h"

namespace {

// A writer that ended in the middle of a transaction leaves its journal beside the file and
// its half-written pages in it; opening the file only to look puts back what was committed.
TEST(Database, ALookAtAFileWhoseWriterWasCutOffSeesTheCommittedState) {
    TTempFolder temp;
    const QString path = temp.Path("r.mdb");
    {
        auto db = TDatabase::Create(path);
        db->Execute("create table toSheetZD (ZDDM varchar(20), SM memo)");
        db->BeginTransaction();
        for (int i = 0; i < 200; ++i)
            db->Execute("insert into toSheetZD (ZDDM, SM) values (?, ?)",
                        {QString::number(i), QString("界址说明").repeated(200)});
        db->Commit();
    }
    // The writer runs in its own process so that its exit, not a closing connection that would
    // roll back, ends the transaction and leaves the journal behind.
    const pid_t child = fork();
    if (child == 0) {
        auto db = TDatabase::Open(path);
        // With a one-page cache the update's changed pages must spill into the file before any
        // commit, so the file holds uncommitted data that only the journal can undo.
        db->ExecuteNative("PRAGMA cache_size = 1");
        db->BeginTransaction();
        db->Execute("update toSheetZD set SM = 'cut off'");
        // _exit skips destructors and atexit handlers, so TDatabase never gets to roll back or
        // remove the journal.
        _exit(0);  // no commit, no rollback: as a killed program leaves it
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    // Without a non-empty journal the rest of the test would pass without any recovery taking
    // place.
    ASSERT_GT(QFileInfo(path + "-journal").size(), 0) << "the writer left no hot journal";

    auto look = TDatabase::Open(path, TDatabase::TOpenMode::ReadOnly);
    EXPECT_EQ(
        look->Query("select count(*) from toSheetZD where SM = 'cut off'").Value(0, 0).toInt(), 0);
    EXPECT_EQ(look->IntegrityProblems(), QStringList());
    // The read-only look still has to roll back the hot journal and delete it before it can read.
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
}

// The order of another program that wrote the file with a collation of the same name.
int ReversedOrder(void*, int n1, const void* a, int n2, const void* b) {
    const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
    // Bytes are compared and the sign is flipped; on an equal prefix the longer text sorts first.
    // For example, "a" (0x61) against "B" (0x42) gives a positive memcmp, so this returns a
    // negative value and "a" sorts before "B".
    return c != 0 ? -c : n2 - n1;
}

// The full check finds an index out of the order of its collation, as a file written by a
// program with another text order has it.
TEST(Database, IntegrityProblemsFindAnIndexOutOfItsOrder) {
    TTempFolder temp;
    auto db = TDatabase::Create(temp.Path("r.mdb"));
    db->Execute("create table toSheetZD (ZDDM varchar(20))");
    db->Execute("create index ByCode on toSheetZD (ZDDM)");
    for (const char* code : {"430104001", "430104002", "B", "a"})
        db->Execute("insert into toSheetZD (ZDDM) values (?)", {QString(code)});
    EXPECT_EQ(db->IntegrityProblems(), QStringList());

    // Only this connection gets the reversed order under the name JET, so the three rows below
    // enter the index ByCode in an order that disagrees with the rows already there.
    sqlite3_create_collation_v2(db->Handle(), "JET", SQLITE_UTF8, nullptr, ReversedOrder, nullptr);
    for (const char* code : {"430104003", "c", "D"})
        db->ExecuteNative("insert into toSheetZD (ZDDM) values (?)", {QString(code)});
    db.reset();
    // Reopening drops the swapped collation, so the check compares the index against the program's
    // own order and finds it out of order.
    db = TDatabase::Open(temp.Path("r.mdb"), TDatabase::TOpenMode::ReadOnly);
    const QStringList problems = db->IntegrityProblems();
    EXPECT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.join(' ').contains("ByCode")) << problems.join('\n').toStdString();
}

TEST(Database, OpenNeverCreatesAFile) {
    TTempFolder temp;
    EXPECT_THROW(TDatabase::Open(temp.Path("missing.mdb")), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(temp.Path("missing.mdb")));
}

TEST(Database, RefusesFilesThatAreNotOurDatabases) {
    TTempFolder temp;
    QByteArray access(2048, '\0');
    // The first 20 bytes are set to a header that Open is expected to recognise and name as an
    // Access file in its error message.
    access.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    temp.Write("access.mdb", access);
    temp.Write("text.mdb", "just some text\n");
    temp.Write("empty.mdb", "");
    try {
        TDatabase::Open(temp.Path("access.mdb"));
        FAIL() << "an Access file was opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Access")) << e.Message().toStdString();
    }
    EXPECT_THROW(TDatabase::Open(temp.Path("text.mdb")), EDatabaseError);
    EXPECT_THROW(TDatabase::Open(temp.Path("empty.mdb")), EDatabaseError);
    // The refused files are left as they were.
    EXPECT_EQ(QFileInfo(temp.Path("empty.mdb")).size(), 0);
}

TEST(Database, CreatedFileOpensAgainAndCreateRefusesAnExistingOne) {
    TTempFolder temp;
    {
        auto db = TDatabase::Create(temp.Path("new.mdb"));
        db->Execute("create table t (a long)");
    }
    auto db = TDatabase::Open(temp.Path("new.mdb"));
    EXPECT_EQ(db->Query("select * from t").ColumnCount(), 1);
    EXPECT_THROW(TDatabase::Create(temp.Path("new.mdb")), EDatabaseError);
    { auto empty = TDatabase::Create(temp.Path("empty.mdb")); }
    EXPECT_NO_THROW(TDatabase::Open(temp.Path("empty.mdb")));
}

TEST(Database, ParametersAreBoundNeverFormatted) {
    TTempFolder temp;
    auto db = TDatabase::Create(temp.Path("p.mdb"));
    db->Execute("create table t (id long, name varchar(50))");
    const QString hostile = "x'); drop table t; --";
    db->Execute("insert into t (id, name) values (?, ?)", {1, hostile});
    const TRecordSet rs = db->Query("select name from t where name = ?", {hostile});
    ASSERT_EQ(rs.RowCount(), 1);
    EXPECT_EQ(rs.Value(0, 0).toString(), hostile);
    // Too few or too many values throw; nothing is bound as null and nothing is ignored.
    EXPECT_THROW(db->Execute("insert into t (id) values (?)", {}), EDatabaseError);
    EXPECT_THROW(db->Execute("insert into t (id) values (?)", {1, 2}), EDatabaseError);
}

TEST(Database, TransactionsRollBackWhenNotCommitted) {
    TTempFolder temp;
    auto db = TDatabase::Create(temp.Path("tx.mdb"));
    db->Execute("create table t (id long)");
    {
        TTransaction tx(*db);
        db->Execute("insert into t values (1)");
        {
            // Leaving scope without Commit rolls back only the inner level: row 2 is gone, while
            // row 1 survives the outer commit.
            TTransaction inner(*db);
            db->Execute("insert into t values (2)");
        }  // inner rolled back
        tx.Commit();
    }
    {
        // An uncommitted outermost transaction drops row 3, and the depth returns to 0.
        TTransaction tx(*db);
        db->Execute("insert into t values (3)");
    }
    const TRecordSet rs = db->Query("select id from t");
    ASSERT_EQ(rs.RowCount(), 1);
    EXPECT_EQ(rs.Value(0, 0).toInt(), 1);
    EXPECT_EQ(db->TransactionDepth(), 0);
}

// Writes held back by a window: what another connection (a package, a look from another
// program) reads of the file is what was last committed, however much is held.
TEST(Database, HeldWritesReachTheFileOnlyWhenCommitted) {
    TTempFolder temp;
    const QString path = temp.Path("held.mdb");
    auto db = TDatabase::Create(path);
    db->Execute("create table t (id long, pad memo)");
    db->Execute("insert into t (id) values (1)");
    db->HoldWrites(true);
    const auto seenFromOutside = [&] {
        return TDatabase::Open(path, TDatabase::TOpenMode::ReadOnly)
            ->Query("select count(*) from t")
            .Value(0, 0)
            .toInt();
    };
    QStringList ran;
    db->Execute("insert into t (id) values (2)");
    // Holding starts with the first write after HoldWrites(true), without any explicit
    // transaction.
    EXPECT_TRUE(db->Holding());
    // Registered while no transaction is open, the callback runs at once.
    db->OnWritten([&] { ran << "written at once"; });
    {
        // More than the page cache holds: no page may be spilled into the file.
        TTransaction tx(*db);
        const QString pad(4000, u'x');
        // 3000 rows of 4000 'x' characters come to about 12 MB, far beyond the page cache.
        for (int i = 0; i < 3000; ++i)
            db->Execute("insert into t (id, pad) values (?, ?)", {100 + i, pad});
        db->OnWritten([&] { ran << "written"; });
        db->OnCommit([&] { ran << "kept"; });
        tx.Commit();
    }
    EXPECT_EQ(ran, QStringList({"written at once", "written"}));
    // After the inner commit the held transaction is still open, which is why the depth is 1 and
    // not 0.
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(db->Query("select count(*) from t").Value(0, 0).toInt(), 3002);
    // The outside look counts 1, because even row 2 is still held.
    EXPECT_EQ(seenFromOutside(), 1);

    // Only CommitHeld writes the held rows to the file and runs the OnCommit callbacks, so "kept"
    // comes last.
    db->CommitHeld();
    EXPECT_EQ(ran.last(), "kept");
    EXPECT_FALSE(db->Holding());
    EXPECT_EQ(seenFromOutside(), 3002);

    // Dropped: neither the rows nor what waited for them to be kept.
    ran.clear();
    db->Execute("delete from t where id >= 100");
    db->OnCommit([&] { ran << "kept"; });
    // Rolling back the held writes also discards the callbacks that waited for them, and the count
    // stays at 3002.
    db->RollbackHeld();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(db->Query("select count(*) from t").Value(0, 0).toInt(), 3002);

    // A durable transaction keeps what was held before it, and its own rows, by itself.
    db->Execute("insert into t (id) values (3)");
    {
        // A durable transaction commits what was held (row 3) together with its own row 4: 3002 +
        // 2 = 3004.
        TTransaction tx(*db, TTransaction::TDurable{});
        db->Execute("insert into t (id) values (4)");
        tx.Commit();
    }
    EXPECT_FALSE(db->Holding());
    EXPECT_EQ(seenFromOutside(), 3004);
    // Closing a connection that holds writes drops them.
    db->Execute("insert into t (id) values (5)");
    // Destroying the connection drops row 5, which was held.
    db.reset();
    EXPECT_EQ(seenFromOutside(), 3004);
}

TEST(Database, PreparedStatementRunsRepeatedly) {
    TTempFolder temp;
    auto db = TDatabase::Create(temp.Path("s.mdb"));
    db->Execute("create table t (id long, v double)");
    TStatement ins = db->Prepare("insert into t values (?, ?)");
    for (int i = 0; i < 10; ++i) {
        // The values i/4 for i = 0..9 sum to 45/4 = 11.25, which is exactly representable, so
        // comparing with EXPECT_EQ is exact.
        ins.BindAll({i, i / 4.0});
        EXPECT_EQ(ins.Execute(), 1);
    }
    EXPECT_FALSE(ins.IsQuery());
    const TRecordSet rs = db->Query("select sum(v) as s, count(*) as n from t");
    EXPECT_EQ(rs.Value(0, "s").toDouble(), 11.25);
    EXPECT_EQ(rs.Value(0, "n").toInt(), 10);
    // The count(*) column is reported with the ADO type adInteger.
    EXPECT_EQ(rs.Columns()[1].Type.AdoType, adInteger);
}

TEST(Database, CheckIdentifierAcceptsOnlyPlainNames) {
    for (const char* ok : {"toRec", "toBiz101GroupInfo", "_x", "字段1"})
        EXPECT_EQ(CheckIdentifier(QString::fromUtf8(ok)), QString::fromUtf8(ok));
    // Rejected: empty, a leading digit, a space, and the characters ; ] . '.
    for (const char* bad : {"", "1abc", "a b", "a;drop", "t]", "a.b", "x'"})
        EXPECT_THROW(CheckIdentifier(QString::fromUtf8(bad)), EDatabaseError) << bad;
}

}  // namespace

namespace {

TEST(Database, CopyRowsStreamsValuesUnchanged) {
    TTempFolder temp;
    auto from = TDatabase::Create(temp.Path("a.mdb"));
    auto to = TDatabase::Create(temp.Path("b.mdb"));
    from->Execute("create table t (id long, name varchar(20), born datetime, pic longbinary)");
    to->Execute(
        "create table u (name varchar(20), id long, extra long, born datetime, pic longbinary)");
    const QDateTime born(QDate(2001, 2, 3), QTime(4, 5, 6));
    from->Execute("insert into t values (1, '甲', ?, ?)", {born, QByteArray("\x00\x01\xff", 3)});
    from->Execute("insert into t values (2, null, null, null)");
    TStatement q = from->Prepare("select * from t order by id");
    TStatement ins =
        to->Prepare("insert into u (name, id, extra, born, pic) values (?, ?, ?, ?, ?)");
    int calls = 0;
    // The map gives, for each of the five insert parameters, a source column of q: name takes
    // column 1, id takes column 0, and -1 binds null to extra. The callback runs once per copied
    // row, two here.
    EXPECT_EQ(q.CopyRowsTo(ins, {1, 0, -1, 2, 3}, [&] { ++calls; }), 2);
    EXPECT_EQ(calls, 2);
    const TRecordSet rs = to->Query("select * from u order by id");
    EXPECT_EQ(rs.Value(0, "name").toString(), "甲");
    EXPECT_EQ(rs.Value(0, "born").toDateTime(), born);
    EXPECT_EQ(rs.Value(0, "pic").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(rs.Value(0, "extra").isNull());
    EXPECT_TRUE(rs.Value(1, "name").isNull());
    // A map with two entries against an insert with five parameters throws.
    EXPECT_THROW(q.CopyRowsTo(ins, {0, 1}), EDatabaseError);
}

}  // namespace
