/*
 * Runs Jet SQL against a SQLite file. TDatabase opens or creates the file, translates each Jet
 * statement through a bounded cache, and prepares it. It hands back a TStatement that binds
 * QVariant parameters and then either runs or reads rows. ReadRows types each column from its
 * declared type, or from its first non-null value, and converts each value by that type's class.
 * TDatabase keeps a transaction depth, with BEGIN at depth 0 and save points above it. It can keep
 * an optional held transaction that gathers writes until CommitHeld or RollbackHeld, and lists of
 * actions run on commit or rollback by the level they were registered at. A separate whole-file
 * lock marks the file as being written by this connection.
 */
#include "platform/db/database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTime>

#include "platform/db/db_error.h"
#include "platform/db/jet_functions.h"
#include "platform/db/jet_sql.h"
#include "platform/db/value_text.h"

namespace {

// SQLite's message for the last error, in our words where a user can meet it.
QString ErrorText(sqlite3* db) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    // Messages from SQLite's depth and size limits are wrapped in a text that says the statement
    // is too long or too deeply nested. The original message is kept in brackets. All other
    // messages pass through unchanged.
    if (msg == u"parser stack overflow" || msg.startsWith(u"Expression tree is too large"))
        return QStringLiteral("语句的表达式过长或嵌套过深（%1）").arg(msg);
    return msg;
}

// The byte count is passed, so the text is read by length and not up to a terminator.
QString NativeText(const unsigned char* p, int n) {
    return QString::fromUtf8(reinterpret_cast<const char*>(p), n);
}

// The index is SQLite's, counted from 1. An invalid or null variant binds NULL.
void BindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool:
            // True is stored as -1. ReadValue treats any nonzero number as true, so both -1 and 1
            // read back as true.
            sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Every integral type is widened to a 64-bit integer.
            sqlite3_bind_int64(stmt, index, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
            // when this function returns.
            sqlite3_bind_blob64(stmt, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                SQLITE_TRANSIENT);
            return;
        }
        // QDateTime leaves the switch and is bound by the lines after it.
        case QMetaType::QDateTime:
            break;
        case QMetaType::QDate: {
            // A date without a time is bound as that day at midnight, in the text form that
            // JetDateText writes.
            const QByteArray t = JetDateText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QTime: {
            // A time without a date is placed on 1899-12-30, the day that Jet date numbers count
            // from.
            const QByteArray t = JetDateText(QDateTime(QDate(1899, 12, 30), v.toTime())).toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                              SQLITE_TRANSIENT);
            return;
        }
    }
    const QByteArray t = JetDateText(v.toDateTime()).toUtf8();
    sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// Reads the current value of a column into the class its type holds.
// Inlined into the reading loop, as it was when that loop had one caller: a call a value costs
// a query of many rows a few percent.
[[gnu::always_inline]] inline QVariant ReadValue(sqlite3_stmt* stmt, int col, TValueClass cls,
                                                 int adoType) {
    // The storage class belongs to the value and not to the column, so it can differ from row to
    // row and is checked each time.
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (cls) {
        case TValueClass::Integer:
            if (storage == SQLITE_INTEGER) {
                const sqlite3_int64 i = sqlite3_column_int64(stmt, col);
                // A value that fits 32 bits becomes an int, except in a BIGINT column. For
                // example, 3000000000 in a LONG column comes back as a qlonglong.
                if (adoType != adBigInt && i >= INT32_MIN && i <= INT32_MAX)
                    return QVariant(static_cast<int>(i));
                return QVariant(static_cast<qlonglong>(i));
            }
            // A real stored in an integer column comes back as a double and is not truncated. Text
            // stored there falls through to the stored form.
            if (storage == SQLITE_FLOAT)
                return QVariant(sqlite3_column_double(stmt, col));
            break;
        case TValueClass::Float:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return QVariant(sqlite3_column_double(stmt, col));
            break;
        case TValueClass::Boolean:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return QVariant(sqlite3_column_double(stmt, col) != 0.0);
            break;
        case TValueClass::DateTime: {
            QDateTime dt;
            // Text is parsed as a Jet date, and a number is taken as a count of days. Text that
            // does not parse falls through below and is returned as text.
            if (storage == SQLITE_TEXT)
                dt = JetDateFromText(
                    NativeText(sqlite3_column_text(stmt, col), sqlite3_column_bytes(stmt, col)));
            else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                dt = JetDateFromDays(sqlite3_column_double(stmt, col));
            if (dt.isValid())
                return QVariant(dt);
            // A number of days outside the dates there are is no date at all.
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return QVariant();
            break;
        }
        case TValueClass::Text:
            // A number stored in a text column is turned into its text. Reals use JetNumberText.
            if (storage == SQLITE_INTEGER)
                return QVariant(QString::number(sqlite3_column_int64(stmt, col)));
            if (storage == SQLITE_FLOAT)
                return QVariant(JetNumberText(sqlite3_column_double(stmt, col)));
            break;
        case TValueClass::Binary:
            // A text value in a binary column is returned as its bytes.
            if (storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
                const void* p = sqlite3_column_blob(stmt, col);
                return QVariant(
                    QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, col)));
            }
            break;
        case TValueClass::Any:
            break;
    }
    // The value as it is stored.
    switch (storage) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 i = sqlite3_column_int64(stmt, col);
            if (i >= INT32_MIN && i <= INT32_MAX)
                return QVariant(static_cast<int>(i));
            return QVariant(static_cast<qlonglong>(i));
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, col));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, col);
            return QVariant(
                QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, col)));
        }
        // SQLITE_TEXT arrives here. NULL was already returned at the top.
        default:
            return QVariant(
                NativeText(sqlite3_column_text(stmt, col), sqlite3_column_bytes(stmt, col)));
    }
}

// Gives the type for a column with no declared type, such as an expression, from the storage class
// of its first non-null value. Text and anything else give VARCHAR(255).
TColumnType TypeOfStoredValue(int storage) {
    switch (storage) {
        case SQLITE_INTEGER:
            return {adInteger, 4, 10, 0};
        case SQLITE_FLOAT:
            return {adDouble, 8, 15, 0};
        case SQLITE_BLOB:
            return {adLongVarBinary, 0, 0, 0};
        default:
            return {adVarWChar, 255, 0, 0};
    }
}

// Reads the rows of a statement: each value goes to cell(column, value), and the end of each
// row to row(columns). Returns the columns.
template <typename TCellFn, typename TRowFn>
QList<TColumnInfo> ReadRows(sqlite3_stmt* stmt, sqlite3* db, const QString& jet, TCellFn&& cell,
                            TRowFn&& row) {
    // The statement is ready to run again however the reading ends.
    const auto reset = qScopeGuard([stmt] { sqlite3_reset(stmt); });
    const int n = sqlite3_column_count(stmt);
    QList<TColumnInfo> columns;
    columns.reserve(n);
    // classes is fixed from the declared types before any row is read. typed marks the columns
    // that still need a type taken from their data.
    std::vector<TValueClass> classes(n);
    std::vector<bool> typed(n);
    for (int c = 0; c < n; ++c) {
        TColumnInfo info;
        info.Name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        // The declared type is null for expressions, which leaves Type at adVariant and the class
        // at Any.
        if (const char* decl = sqlite3_column_decltype(stmt, c))
            info.Type = ColumnTypeFromDeclared(QString::fromUtf8(decl));
        if (const char* t = sqlite3_column_table_name(stmt, c))
            info.BaseTable = QString::fromUtf8(t);
        if (const char* o = sqlite3_column_origin_name(stmt, c))
            info.BaseColumn = QString::fromUtf8(o);
        // Nullable is set only for a column that comes straight from a table column, from that
        // column's NOT NULL flag. Any other column keeps the TColumnInfo default.
        if (!info.BaseTable.isEmpty() && !info.BaseColumn.isEmpty()) {
            int notNull = 0;
            const QByteArray t = info.BaseTable.toUtf8(), o = info.BaseColumn.toUtf8();
            if (sqlite3_table_column_metadata(db, nullptr, t.constData(), o.constData(), nullptr,
                                              nullptr, &notNull, nullptr, nullptr) == SQLITE_OK)
                info.Nullable = notNull == 0;
        }
        classes[c] = ValueClassOf(info.Type.AdoType);
        typed[c] = classes[c] != TValueClass::Any;
        columns.append(info);
    }
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        // Throwing here still resets the statement through the scope guard.
        if (rc != SQLITE_ROW) {
            const QString msg = ErrorText(db);
            throw EDatabaseError(
                QStringLiteral("执行SQL语句出错：%1\n语句：%2").arg(msg, ShownStatement(jet)));
        }
        for (int c = 0; c < n; ++c) {
            // The type is taken from the first non-null value. classes[c] stays Any, so the rest
            // of the column is still read in its stored form.
            if (!typed[c] && sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                columns[c].Type = TypeOfStoredValue(sqlite3_column_type(stmt, c));
                typed[c] = true;
            }
            cell(c, ReadValue(stmt, c, classes[c], columns[c].Type.AdoType));
        }
        // The row callback sees the column list as typed so far. A column that has been null up to
        // now still shows adVariant.
        row(columns);
    }
    // A column that was null in every row, or a result with no rows, is reported as VARCHAR(255).
    for (int c = 0; c < n; ++c) {
        if (!typed[c])
            columns[c].Type = TypeOfStoredValue(SQLITE_TEXT);
    }
    // Clearing the bindings means the next run starts with all parameters NULL unless they are
    // bound again.
    sqlite3_clear_bindings(stmt);
    return columns;
}

// The cells are appended row after row, column after column, into one flat vector.
TRecordSet FetchRows(sqlite3_stmt* stmt, sqlite3* db, const QString& jet) {
    std::vector<QVariant> cells;
    QList<TColumnInfo> columns = ReadRows(
        stmt, db, jet, [&cells](int, QVariant&& v) { cells.push_back(std::move(v)); },
        [](const QList<TColumnInfo>&) {});
    return TRecordSet(std::move(columns), std::move(cells));
}

QList<TColumnInfo> FetchRows(sqlite3_stmt* stmt, sqlite3* db, const QString& jet,
                             const TRowReader& reader) {
    // One vector is overwritten for each row and handed to the reader. A reader must copy any
    // values it keeps past its call.
    std::vector<QVariant> values(sqlite3_column_count(stmt));
    return ReadRows(
        stmt, db, jet, [&values](int c, QVariant&& v) { values[c] = std::move(v); },
        [&](const QList<TColumnInfo>& columns) { reader(columns, values); });
}

}  // namespace

// Reads only the first 32 bytes. The SQLite header is 16 bytes including its NUL, and the Jet or
// ACE name starts at offset 4. An empty or short file counts as Other, and a file that cannot be
// opened counts as Missing.
TDatabaseFileKind DatabaseFileKind(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TDatabaseFileKind::Missing;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return TDatabaseFileKind::Ours;
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return TDatabaseFileKind::Access;
    return TDatabaseFileKind::Other;
}

// ---- TStatement ------------------------------------------------------------------------------

TStatement::TStatement(TDatabase* db, sqlite3_stmt* stmt, QString jet)
    : Db_(db), Stmt_(stmt), Jet_(std::move(jet)) {}

// The source keeps a null statement, which sqlite3_finalize in its destructor accepts as a no-op.
TStatement::TStatement(TStatement&& o) noexcept
    : Db_(o.Db_), Stmt_(o.Stmt_), Jet_(std::move(o.Jet_)) {
    o.Stmt_ = nullptr;
}

// The statement held until now is finalized before the other one is taken over.
TStatement& TStatement::operator=(TStatement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(Stmt_);
        Db_ = o.Db_;
        Stmt_ = o.Stmt_;
        Jet_ = std::move(o.Jet_);
        o.Stmt_ = nullptr;
    }
    return *this;
}

TStatement::~TStatement() {
    sqlite3_finalize(Stmt_);
}

int TStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(Stmt_);
}

bool TStatement::IsQuery() const {
    return sqlite3_column_count(Stmt_) > 0;
}

// index counts from 0 here and is shifted to SQLite's count from 1.
void TStatement::Bind(int index, const QVariant& value) {
    if (index < 0 || index >= ParameterCount())
        throw EDatabaseError(QStringLiteral("参数个数与语句不符：%1").arg(ShownStatement(Jet_)));
    BindValue(Stmt_, index + 1, value);
}

void TStatement::BindAll(const QVariantList& values) {
    if (values.size() != ParameterCount())
        throw EDatabaseError(QStringLiteral("语句需要 %1 个参数，给了 %2 个：%3")
                                 .arg(ParameterCount())
                                 .arg(values.size())
                                 .arg(ShownStatement(Jet_)));
    for (int i = 0; i < values.size(); ++i)
        BindValue(Stmt_, i + 1, values[i]);
}

// The message is read before sqlite3_reset, because the reset records an error of its own. The
// statement is reset so it can run again after the throw.
void TStatement::Check(int rc) const {
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    const QString msg = ErrorText(Db_->Handle());
    sqlite3_reset(Stmt_);
    throw EDatabaseError(
        QStringLiteral("执行SQL语句出错：%1\n语句：%2").arg(msg, ShownStatement(Jet_)));
}

int TStatement::Execute() {
    int rc;
    // Result rows are stepped through and dropped.
    while ((rc = sqlite3_step(Stmt_)) == SQLITE_ROW) {
    }
    Check(rc);
    sqlite3_reset(Stmt_);
    // sqlite3_changes gives the count from the most recent INSERT, UPDATE or DELETE on this
    // connection. For other statements it shows an earlier count.
    return sqlite3_changes(Db_->Handle());
}

TRecordSet TStatement::Fetch() {
    return FetchRows(Stmt_, Db_->Handle(), Jet_);
}

QList<TColumnInfo> TStatement::FetchEach(const TRowReader& reader) {
    return FetchRows(Stmt_, Db_->Handle(), Jet_, reader);
}

QStringList TStatement::ColumnNames() const {
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(Stmt_); ++c)
        names << QString::fromUtf8(sqlite3_column_name(Stmt_, c));
    return names;
}

// columnMap[i] names the source column for insert parameter i, and a negative entry binds NULL.
// For example, {2, -1, 0} binds source column 2, then NULL, then column 0. sqlite3_bind_value
// keeps each value's storage class, so nothing is converted through QVariant.
qint64 TStatement::CopyRowsTo(TStatement& insert, const std::vector<int>& columnMap,
                              const std::function<void()>& progress) {
    if (static_cast<int>(columnMap.size()) != insert.ParameterCount())
        throw EDatabaseError(
            QStringLiteral("复制的字段个数与语句不符：%1").arg(ShownStatement(insert.Jet_)));
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(Stmt_)) == SQLITE_ROW) {
        for (size_t i = 0; i < columnMap.size(); ++i) {
            if (columnMap[i] < 0)
                sqlite3_bind_null(insert.Stmt_, static_cast<int>(i) + 1);
            else
                sqlite3_bind_value(insert.Stmt_, static_cast<int>(i) + 1,
                                   sqlite3_column_value(Stmt_, columnMap[i]));
        }
        try {
            insert.Execute();
        } catch (...) {
            // The source statement is reset so it is not left partway through its rows when the
            // insert fails.
            sqlite3_reset(Stmt_);
            throw;
        }
        ++rows;
        if (progress)
            progress();
    }
    Check(rc);
    sqlite3_reset(Stmt_);
    return rows;
}

// ---- TDatabase --------------------------------------------------------------------------------

TDatabase::TDatabase(sqlite3* db, QString fileName) : Db_(db), FileName_(std::move(fileName)) {
    // Extended codes let Open tell SQLITE_READONLY_ROLLBACK apart from other errors.
    sqlite3_extended_result_codes(Db_, 1);
    // A double-quoted name that names nothing must fail, not turn into a text.
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(Db_, 5000);
    RegisterJetFunctions(Db_);
}

TDatabase::~TDatabase() {
    // sqlite3_close_v2 puts off the real close until every statement of the connection is
    // finalized.
    sqlite3_close_v2(Db_);
    // Closed after SQLite: closing a descriptor of the file drops the process's record locks.
    if (LockFd_ >= 0)
        ::close(LockFd_);
}

// The lock is taken once per connection and held until the destructor. LOCK_NB makes a lock held
// elsewhere fail at once instead of waiting.
void TDatabase::LockForWriting() {
    if (LockFd_ >= 0)
        return;
    const QByteArray p = QFile::encodeName(FileName_);
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("无法打开文件“%1”。").arg(FileName_));
    // A whole-file lock of its own kind: SQLite's record locks on the same file are not
    // touched by it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw EDatabaseError(
            QStringLiteral("报件文件“%1”正在被另一个程序修改，请先在那里关闭该案卷再试。")
                .arg(FileName_));
    }
    LockFd_ = fd;
}

std::unique_ptr<TDatabase> TDatabase::Open(const QString& path, TOpenMode mode) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw EDatabaseError(QStringLiteral("数据库文件“%1”不存在。").arg(path));
    const TDatabaseFileKind kind = DatabaseFileKind(path);
    if (kind == TDatabaseFileKind::Missing)
        throw EDatabaseError(QStringLiteral("无法读取数据库文件“%1”。").arg(path));
    if (kind == TDatabaseFileKind::Access)
        throw EDatabaseError(
            QStringLiteral(
                "“%1”是 Access 数据库文件，本程序不能直接打开，请先转换为本程序的数据库格式。")
                .arg(path));
    if (kind != TDatabaseFileKind::Ours)
        throw EDatabaseError(QStringLiteral("“%1”不是本程序的数据库文件，无法打开。").arg(path));
    sqlite3* db = nullptr;
    const QByteArray p = QFile::encodeName(fi.absoluteFilePath());
    const bool readOnly = mode == TOpenMode::ReadOnly;
    int rc = sqlite3_open_v2(
        p.constData(), &db,
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
    // If the file is not writable, a read-write open that fails is retried read-only. The
    // connection is then read-only even though ReadWrite was asked for.
    if (rc != SQLITE_OK && !readOnly && !fi.isWritable()) {
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("无法打开数据库文件“%1”：%2").arg(path, msg));
    }
    std::unique_ptr<TDatabase> result(new TDatabase(db, fi.absoluteFilePath()));
    // A damaged file shows itself on the first read of its schema.
    try {
        result->QueryNative(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    } catch (const EDatabaseError& e) {
        // A write that was cut off (the program killed, the power gone) leaves its journal,
        // and the first reader puts back what was committed before it. A connection that
        // only looks cannot: one that may write does that once, and the look goes on.
        static thread_local bool recovering = false;
        const int code = sqlite3_extended_errcode(result->Handle());
        // A read-only connection reports a journal left behind as READONLY_ROLLBACK or READONLY.
        // The retry happens only if a non-empty journal file is there.
        if (readOnly && !recovering &&
            (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY) &&
            QFileInfo(fi.absoluteFilePath() + QStringLiteral("-journal")).size() > 0) {
            result.reset();
            if (!fi.isWritable())
                throw EDatabaseError(
                    QStringLiteral("数据库文件“%1”上次写入时被中断，需要对它有写权限才能恢复。")
                        .arg(path));
            // The read-write open puts the journal back during its own schema read. Its connection
            // closes at once when the returned pointer is dropped.
            Open(path, TOpenMode::ReadWrite);
            // The flag stops a second recovery if the read-only retry meets the same error. The
            // retry then fails as a damaged file instead of recursing again.
            recovering = true;
            try {
                result = Open(path, TOpenMode::ReadOnly);
            } catch (...) {
                recovering = false;
                throw;
            }
            recovering = false;
            return result;
        }
        throw EDatabaseError(
            QStringLiteral("数据库文件“%1”已损坏，无法打开：%2").arg(path, e.Message()));
    }
    return result;
}

std::unique_ptr<TDatabase> TDatabase::Create(const QString& path) {
    const QFileInfo fi(path);
    // Refuses an existing path, so an existing file is never opened as new.
    if (fi.exists())
        throw EDatabaseError(QStringLiteral("文件“%1”已存在，不能新建数据库。").arg(path));
    sqlite3* db = nullptr;
    const QByteArray p = QFile::encodeName(fi.absoluteFilePath());
    const int rc =
        sqlite3_open_v2(p.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("无法新建数据库文件“%1”：%2").arg(path, msg));
    }
    std::unique_ptr<TDatabase> result(new TDatabase(db, fi.absoluteFilePath()));
    // Writing the header at once makes the new file a database file on disk.
    result->ExecuteNative(QStringLiteral("PRAGMA application_id = 1179407937"));
    result->ExecuteNative(QStringLiteral("PRAGMA user_version = 1"));
    return result;
}

QStringList TDatabase::IntegrityProblems() {
    // Returns at most 20 problem rows, or a single "ok", so a sound file gives an empty list.
    const TRecordSet rs = QueryNative(QStringLiteral("PRAGMA integrity_check(20)"));
    QStringList problems;
    for (int r = 0; r < rs.RowCount(); ++r) {
        const QString line = rs.Value(r, 0).toString();
        if (line != u"ok")
            problems << line;
    }
    return problems;
}

QString TDatabase::LastError() const {
    return ErrorText(Db_);
}

QString TDatabase::Translate(const QString& jetSql) {
    const auto it = Translations_.constFind(jetSql);
    if (it != Translations_.constEnd())
        return *it;
    // When the cache holds more than 1000 entries it is emptied all at once, before the new entry
    // goes in.
    QString sql = TranslateJetSql(jetSql);
    if (Translations_.size() > 1000)
        Translations_.clear();
    Translations_.insert(jetSql, sql);
    return sql;
}

sqlite3_stmt* TDatabase::PrepareNative(const QString& sql, const QString& shownText) {
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(Db_, u.constData(), static_cast<int>(u.size()), 0, &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString msg = LastError();
        sqlite3_finalize(stmt);
        throw EDatabaseError(
            QStringLiteral("执行SQL语句出错：%1\n语句：%2").arg(msg, ShownStatement(shownText)));
    }
    // A text that holds only white space or comments prepares to no statement and no error.
    if (!stmt)
        throw EDatabaseError(QStringLiteral("SQL语句为空。"));
    // Only white space or a single ";" may follow the first statement. For example, "SELECT 1;
    // SELECT 2" is refused.
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw EDatabaseError(
            QStringLiteral("一次只能执行一条SQL语句：%1").arg(ShownStatement(shownText)));
    }
    // With held writes on, the first statement that may write outside any transaction opens the
    // held transaction. It opens while the statement is still being prepared, before that
    // statement runs. Read-only statements never open it.
    if (HoldWrites_ && !Held_ && TransactionDepth_ == 0 && !sqlite3_stmt_readonly(stmt)) {
        try {
            OpenHeld();
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
    }
    return stmt;
}

TStatement TDatabase::Prepare(const QString& jetSql) {
    // The translated SQL is run, and the Jet text is kept for error messages.
    return TStatement(this, PrepareNative(Translate(jetSql), jetSql), jetSql);
}

int TDatabase::Execute(const QString& jetSql, const QVariantList& params) {
    TStatement st = Prepare(jetSql);
    st.BindAll(params);
    return st.Execute();
}

TRecordSet TDatabase::Query(const QString& jetSql, const QVariantList& params) {
    TStatement st = Prepare(jetSql);
    st.BindAll(params);
    return st.Fetch();
}

QList<TColumnInfo> TDatabase::QueryEach(const QString& jetSql, const QVariantList& params,
                                        const TRowReader& reader) {
    TStatement st = Prepare(jetSql);
    st.BindAll(params);
    return st.FetchEach(reader);
}

int TDatabase::ExecuteNative(const QString& sql, const QVariantList& params) {
    TStatement st(this, PrepareNative(sql, sql), sql);
    st.BindAll(params);
    return st.Execute();
}

TStatement TDatabase::PrepareNativeStatement(const QString& sql) {
    return TStatement(this, PrepareNative(sql, sql), sql);
}

qint64 TDatabase::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(Db_);
}

TRecordSet TDatabase::QueryNative(const QString& sql, const QVariantList& params) {
    TStatement st(this, PrepareNative(sql, sql), sql);
    st.BindAll(params);
    return st.Fetch();
}

void TDatabase::BeginTransaction() {
    // At depth 0 with held writes on, the held transaction opens first, so this call becomes
    // SAVEPOINT sp1. Save points are named by the depth they start at.
    if (HoldWrites_ && TransactionDepth_ == 0)
        OpenHeld();
    ExecuteNative(TransactionDepth_ == 0 ? QStringLiteral("BEGIN")
                                         : QStringLiteral("SAVEPOINT sp%1").arg(TransactionDepth_));
    ++TransactionDepth_;
}

void TDatabase::BeginDurableTransaction() {
    // If only the held transaction is open, it is committed first, so this transaction starts with
    // a real BEGIN and its COMMIT reaches the file. Inside any other transaction this is only a
    // nested level.
    if (Held_ && TransactionDepth_ == 1)
        CommitHeld();
    if (TransactionDepth_ > 0) {
        BeginTransaction();
        return;
    }
    ExecuteNative(QStringLiteral("BEGIN"));
    ++TransactionDepth_;
}

void TDatabase::OpenHeld() {
    // Set before the statement runs: a write that prepares now must not open another.
    Held_ = true;
    try {
        ExecuteNative(QStringLiteral("BEGIN"));
    } catch (...) {
        Held_ = false;
        throw;
    }
    ++TransactionDepth_;
}

void TDatabase::HoldWrites(bool on) {
    if (on == HoldWrites_)
        return;
    // Spilled pages would put held writes into the file before they are committed, where a
    // copy of the file (a package) would find them without their journal.
    HoldWrites_ = false;
    ExecuteNative(on ? QStringLiteral("PRAGMA cache_spill = OFF")
                     : QStringLiteral("PRAGMA cache_spill = ON"));
    HoldWrites_ = on;
}

void TDatabase::CommitHeld() {
    if (!Held_)
        return;
    // Commits only when the held transaction is the only level open.
    if (TransactionDepth_ != 1)
        throw EDatabaseError(QStringLiteral("保存时还有未结束的事务。"));
    Commit();
}

void TDatabase::RollbackHeld() {
    if (!Held_)
        return;
    if (TransactionDepth_ != 1)
        throw EDatabaseError(QStringLiteral("撤销时还有未结束的事务。"));
    Rollback();
}

void TDatabase::Commit() {
    if (TransactionDepth_ <= 0)
        throw EDatabaseError(QStringLiteral("没有可以提交的事务。"));
    // Depth 1 commits the whole transaction. A deeper level releases the save point its BEGIN
    // made, so depth 3 releases sp2.
    ExecuteNative(TransactionDepth_ == 1
                      ? QStringLiteral("COMMIT")
                      : QStringLiteral("RELEASE sp%1").arg(TransactionDepth_ - 1));
    --TransactionDepth_;
    if (TransactionDepth_ == 0)
        Held_ = false;
    // base is the depth that counts as nothing open: 1 while the held transaction is open, else 0.
    const int base = Held_ ? 1 : 0;
    std::vector<std::function<void()>> run;
    // Still inside a transaction above base. For example, committing depth 3 to 2 moves actions
    // registered at level 3 down to level 2.
    if (TransactionDepth_ > base) {
        // A released save point hands its actions to the transaction around it.
        for (TAfterCommit& a : CommitActions_)
            a.Level = std::min(a.Level, TransactionDepth_);
        for (auto& [level, action] : RollbackActions_)
            level = std::min(level, TransactionDepth_);
        return;
    }
    if (TransactionDepth_ > 0) {
        // Released into the held transaction: the rows written stand for this connection's
        // reads, and what memory holds about them is not put back any more; what waits for
        // the rows to be kept waits for the held transaction.
        std::erase_if(RollbackActions_,
                      [this](const auto& a) { return a.first > TransactionDepth_; });
        std::vector<TAfterCommit> kept;
        for (TAfterCommit& a : CommitActions_) {
            // Actions from OnCommit are Durable and wait for the real commit. Actions from
            // OnWritten above the held level run now.
            if (a.Level <= TransactionDepth_ || a.Durable) {
                a.Level = std::min(a.Level, TransactionDepth_);
                kept.push_back(std::move(a));
            } else {
                run.push_back(std::move(a.Action));
            }
        }
        CommitActions_ = std::move(kept);
    } else {
        RollbackActions_.clear();
        for (TAfterCommit& a : CommitActions_)
            run.push_back(std::move(a.Action));
        CommitActions_.clear();
    }
    std::exception_ptr first;
    // Every action runs even if an earlier one throws. Only the first exception is rethrown, after
    // all have run.
    for (auto& action : run) {
        try {
            action();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TDatabase::OnRollback(std::function<void()> action) {
    // Outside a transaction there is nothing to undo, so the action is dropped.
    if (TransactionDepth_ > 0)
        RollbackActions_.emplace_back(TransactionDepth_, std::move(action));
}

void TDatabase::OnCommit(std::function<void()> action) {
    if (TransactionDepth_ == 0)
        action();
    else
        CommitActions_.push_back({TransactionDepth_, true, std::move(action)});
}

void TDatabase::OnWritten(std::function<void()> action) {
    // Runs at once when nothing, or only the held transaction, is open.
    if (TransactionDepth_ <= (Held_ ? 1 : 0))
        action();
    else
        CommitActions_.push_back({TransactionDepth_, false, std::move(action)});
}

void TDatabase::Rollback() {
    if (TransactionDepth_ <= 0)
        throw EDatabaseError(QStringLiteral("没有可以回滚的事务。"));
    --TransactionDepth_;
    // Commit actions registered at the level being rolled back are dropped.
    std::erase_if(CommitActions_, [this](const auto& a) { return a.Level > TransactionDepth_; });
    // At depth 0 the whole transaction is rolled back, held writes included.
    if (TransactionDepth_ == 0) {
        Held_ = false;
        ExecuteNative(QStringLiteral("ROLLBACK"));
    } else {
        ExecuteNative(QStringLiteral("ROLLBACK TO sp%1").arg(TransactionDepth_));
        // ROLLBACK TO leaves the save point open, so it is released to remove that level.
        ExecuteNative(QStringLiteral("RELEASE sp%1").arg(TransactionDepth_));
    }
    std::vector<std::function<void()>> undo;
    // Rollback actions above the new depth run newest first, because they are taken from the back.
    while (!RollbackActions_.empty() && RollbackActions_.back().first > TransactionDepth_) {
        undo.push_back(std::move(RollbackActions_.back().second));
        RollbackActions_.pop_back();
    }
    for (auto& action : undo)
        action();
}

// Accepts 1 to 64 letters, digits or underscores that do not start with a digit, where letters and
// digits include non-Latin ones. For example, "2nd" is refused. The name is returned unchanged so
// the check can be used inline.
QString CheckIdentifier(const QString& name) {
    bool ok = !name.isEmpty() && name.size() <= 64 && !name[0].isDigit();
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            ok = false;
    }
    if (!ok)
        throw EDatabaseError(QStringLiteral("名称“%1”不能用作表名或字段名。").arg(name));
    return name;
}
