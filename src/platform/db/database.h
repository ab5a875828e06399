#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/record_set.h"

struct sqlite3;
struct sqlite3_stmt;
class TDatabase;

// Takes the rows of a query one at a time, as they are read: the columns (whose types may
// still change while a column has held only nulls) and the row's values, one a column, which
// it may move from.
using TRowReader =
    std::function<void(const QList<TColumnInfo>& columns, std::vector<QVariant>& values)>;

// A prepared statement of a database; bind values in order, then Execute or Fetch.
// It stays valid while its database lives.
class TStatement {
  public:
    TStatement(TStatement&&) noexcept;
    TStatement& operator=(TStatement&&) noexcept;
    ~TStatement();

    int ParameterCount() const;
    // Whether the statement returns rows.
    bool IsQuery() const;
    void Bind(int index, const QVariant& value);  // index from 0
    void BindAll(const QVariantList& values);
    // Runs the statement and resets it; returns the number of rows it changed.
    int Execute();
    // Runs a query and returns its rows; the statement is reset afterwards.
    TRecordSet Fetch();
    // Runs a query and hands its rows to `reader` as they are read, without holding them;
    // returns the columns. The statement is reset afterwards, whatever the reader throws.
    QList<TColumnInfo> FetchEach(const TRowReader& reader);
    // Runs this query and, for each row, binds its columns to the parameters of `insert`
    // (column columnMap[i] to parameter i; -1 binds null) and executes it. The values pass
    // as they are stored, without conversion. Returns the number of rows copied; `progress`,
    // when given, is called after every row.
    qint64 CopyRowsTo(TStatement& insert, const std::vector<int>& columnMap,
                      const std::function<void()>& progress = {});
    // Column names of a query, before it runs.
    QStringList ColumnNames() const;

  private:
    friend class TDatabase;
    TStatement(TDatabase* db, sqlite3_stmt* stmt, QString jet);
    void Check(int rc) const;

    TDatabase* Db_ = nullptr;
    sqlite3_stmt* Stmt_ = nullptr;
    QString Jet_;
};

// A connection to one database file. Statements are written in the Jet dialect and
// translated before they run; values are bound, never formatted into the text.
class TDatabase {
  public:
    enum class TOpenMode { ReadWrite, ReadOnly };
    // Opens an existing database file. Never creates one; a file that is not one of our
    // database files is refused with a message that says what it is. A read-only connection
    // refuses every write, so that looking at a file can never change it.
    static std::unique_ptr<TDatabase> Open(const QString& path,
                                           TOpenMode mode = TOpenMode::ReadWrite);
    // Creates a new, empty database file; fails when the file exists already.
    static std::unique_ptr<TDatabase> Create(const QString& path);

    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const QString& FileName() const { return FileName_; }
    sqlite3* Handle() const { return Db_; }

    // Runs one statement; returns the number of rows it changed. Throws EDatabaseError.
    int Execute(const QString& jetSql, const QVariantList& params = {});
    // Runs one query and returns its rows, disconnected. Throws EDatabaseError.
    TRecordSet Query(const QString& jetSql, const QVariantList& params = {});
    // Runs one query and hands its rows to `reader` one at a time; returns the columns.
    QList<TColumnInfo> QueryEach(const QString& jetSql, const QVariantList& params,
                                 const TRowReader& reader);
    // Prepares one statement for repeated use.
    TStatement Prepare(const QString& jetSql);

    // Statements in SQLite's own dialect, for the layer's own catalogue and copy code.
    int ExecuteNative(const QString& sql, const QVariantList& params = {});
    TRecordSet QueryNative(const QString& sql, const QVariantList& params = {});
    TStatement PrepareNativeStatement(const QString& sql);
    // The rowid of the row the last insert of this connection made.
    qint64 LastInsertRowId() const;

    // What SQLite's full check of the file finds wrong (pages, records, the order of every
    // index under the collation it was made with); empty when the file is sound.
    QStringList IntegrityProblems();

    // Transactions nest; an inner one is a save point of the outer.
    void BeginTransaction();
    // Begins a transaction that is made durable by its own commit: held writes are committed
    // first, and it is no save point of anything.
    void BeginDurableTransaction();
    void Commit();
    void Rollback();
    int TransactionDepth() const { return TransactionDepth_; }
    // Runs an action once the writes made so far are in the file for good: at once outside a
    // transaction, else when the outermost transaction (the held one included) commits. A
    // rollback of the transaction (or save point) it was registered in drops it. For what
    // must not happen unless the rows are kept: deleting files the rows no longer name.
    void OnCommit(std::function<void()> action);
    // Runs an action once the writes made so far are what this connection reads: at once
    // outside a transaction or directly in the held one, else when the transaction (or save
    // point) they were made in commits or is released into the held one. A rollback of it
    // drops the action, so that what is kept in memory about written rows never runs ahead of
    // what the connection reads.
    void OnWritten(std::function<void()> action);

    // Writes held back until they are saved. While on, the first write made outside a
    // transaction (and the first transaction begun) opens one transaction that stays open
    // across operations; everything written later is part of it, until CommitHeld makes it
    // durable or RollbackHeld (or closing the connection) drops it. The file itself keeps
    // what was last committed: no page of a held write reaches it before the commit.
    void HoldWrites(bool on);
    bool HoldsWrites() const { return HoldWrites_; }
    // Whether a held transaction is open.
    bool Holding() const { return Held_; }
    // Commits or drops the held transaction; nothing happens when none is open. Only outside
    // every transaction begun inside it.
    void CommitHeld();
    void RollbackHeld();
    // Runs an action when the transaction (or save point) open now is rolled back, so that
    // what memory holds about the rows written in it can be put back; dropped on commit.
    // Actions run newest first. Outside a transaction it is never run.
    void OnRollback(std::function<void()> action);

    // Marks this connection as the one program that writes the file: another program that
    // asks the same is refused until this connection closes. Throws EDatabaseError with the
    // message for the user.
    void LockForWriting();
    bool LockedForWriting() const { return LockFd_ >= 0; }

    // The message of the last error of the connection, for error texts.
    QString LastError() const;

  private:
    friend class TStatement;
    TDatabase(sqlite3* db, QString fileName);
    sqlite3_stmt* PrepareNative(const QString& sql, const QString& shownText);
    QString Translate(const QString& jetSql);

    sqlite3* Db_ = nullptr;
    QString FileName_;
    QHash<QString, QString> Translations_;
    void OpenHeld();
    struct TAfterCommit {
        int Level;
        bool Durable;  // waits for the outermost commit, not for the held transaction
        std::function<void()> Action;
    };
    int TransactionDepth_ = 0;
    bool HoldWrites_ = false;
    bool Held_ = false;
    std::vector<TAfterCommit> CommitActions_;
    std::vector<std::pair<int, std::function<void()>>> RollbackActions_;  // level, action
    int LockFd_ = -1;
};

// Commits when told to, rolls back when left without it.
class TTransaction {
  public:
    struct TDurable {};
    explicit TTransaction(TDatabase& db) : Db_(db) { Db_.BeginTransaction(); }
    // A transaction whose commit is durable by itself, held writes or not.
    TTransaction(TDatabase& db, TDurable) : Db_(db) { Db_.BeginDurableTransaction(); }
    ~TTransaction() {
        if (!Done_) {
            try {
                Db_.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit() {
        Db_.Commit();
        Done_ = true;
    }

  private:
    TDatabase& Db_;
    bool Done_ = false;
};

// What kind of database a file is, by its first bytes.
enum class TDatabaseFileKind {
    Missing,  // no such file, or it cannot be read
    Ours,     // one of our database files (SQLite)
    Access,   // an Access database (Jet 3 or Jet 4; ACE as well)
    Other,
};
TDatabaseFileKind DatabaseFileKind(const QString& path);

// Checks that a name taken from the configuration can stand in a statement as a table or
// column name (letters of any script, digits and "_", not starting with a digit); returns
// it unchanged or throws EDatabaseError.
QString CheckIdentifier(const QString& name);
