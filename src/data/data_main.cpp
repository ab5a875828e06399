/*
 * Keeps the process's single data module, reached through a global pointer that its constructor
 * sets, which owns the configuration connection and the report-file connection. Each time the
 * report connection is replaced or closed, every live TRecConnWatch is called with the new
 * pointer; a watch adds itself to a static list when made and removes itself when destroyed. Free
 * helpers run statements or queries on a given connection or on the module's connections:
 * statement helpers turn any failure into -1, while query helpers raise EDatabaseError.
 */
#include "data/data_main.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "data/queries.h"
#include "platform/db/catalog.h"
#include "platform/db/db_error.h"

namespace {
// Set by the most recently made TDataMain; a destructor clears it only if it still points to that
// object.
TDataMain* gDataMain = nullptr;

// The watches of RecConn, in the order they were made.
std::vector<TRecConnWatch*>& Watches() {
    static std::vector<TRecConnWatch*> watches;
    return watches;
}
}  // namespace

TRecConnWatch::TRecConnWatch(TChanged changed) : Changed_(std::move(changed)) {
    Watches().push_back(this);
}

TRecConnWatch::~TRecConnWatch() {
    auto& all = Watches();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TDataMain::TellRecChanged() const {
    // A holder told may close a window and so end other watches: each is looked up again.
    const std::vector<TRecConnWatch*> told = Watches();
    // Loops over a copy, so a watch made during a callback is not called in this round.
    for (TRecConnWatch* w : told) {
        const auto& now = Watches();
        // Skips a watch whose callback is empty.
        if (std::find(now.begin(), now.end(), w) != now.end() && w->Changed_)
            w->Changed_(Rec_.get());
    }
}

TDataMain::TDataMain() {
    gDataMain = this;
}

TDataMain::~TDataMain() {
    if (gDataMain == this)
        gDataMain = nullptr;
}

TDataMain* TDataMain::Instance() {
    return gDataMain;
}

void TDataMain::ConnectMain(const QString& fileName) {
    // The program only reads its configuration; an installation for all users keeps it where
    // users cannot write.
    const QFileInfo file(fileName);
    // Opens read-write only when both the file and its folder can be written; a writable file in a
    // read-only folder opens read-only.
    const bool writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    Main_ = TDatabase::Open(
        fileName, writable ? TDatabase::TOpenMode::ReadWrite : TDatabase::TOpenMode::ReadOnly);
}

void TDataMain::ConnectRec(const QString& fileName, TRecUse use) {
    // The old file is closed and watches are told null before the open; if Open throws, RecConn
    // stays null.
    DisconnectRec();
    if (use == TRecUse::Look) {
        Rec_ = TDatabase::Open(fileName, TDatabase::TOpenMode::ReadOnly);
    } else {
        auto rec = TDatabase::Open(fileName);
        // The open case belongs to this program until it is closed: another program that
        // would write it is refused instead of overwriting what is typed here.
        rec->LockForWriting();
        Rec_ = std::move(rec);
    }
    TellRecChanged();
}

void TDataMain::DisconnectRec() {
    if (!Rec_)
        return;
    // Reset comes before telling, so callbacks see null and the old connection is already freed.
    Rec_.reset();
    TellRecChanged();
}

bool IsReportDatabase(TDatabase& db) {
    return TCatalog(db).TableExists(QStringLiteral("toRec"));
}

QString ReportFileProblem(const QString& path) {
    try {
        const auto db = TDatabase::Open(path, TDatabase::TOpenMode::ReadOnly);
        // Returns an empty string when the file opens and holds the case table.
        return IsReportDatabase(*db) ? QString() : kNotReportFileText;
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
}

int ExecSQL(const QString& sql, TDatabase* conn, const QVariantList& params) {
    if (!conn)
        return -1;
    try {
        conn->Execute(sql, params);
        return 0;
    } catch (const EDatabaseError&) {
        return -1;
    }
}

int ExecRecSQL(const QString& sql, const QVariantList& params) {
    // With no data module, ExecSQL receives null and returns -1.
    return ExecSQL(sql, gDataMain ? gDataMain->RecConn() : nullptr, params);
}

TRecordSet OpenSQL(const QString& sql, TDatabase* conn, const QVariantList& params) {
    // Throws instead of returning no rows, so a missing connection is not mistaken for an empty
    // result.
    if (!conn)
        throw EDatabaseError(
            QStringLiteral("数据库没有连接，不能执行查询：%1").arg(sql.simplified()));
    return conn->Query(sql, params);
}

QHash<QString, QString> SortOrdersOfSheets(TDatabase& main, const QString& sheetIds) {
    QHash<QString, QString> sorts;
    const TRecordSet sq = main.Query(Sql::Sheets::SortColumnsOfSheets(sheetIds));
    for (int r = 0; r < sq.RowCount(); ++r) {
        // Groups rows by table name in upper case; rows (tA, F1, 0) and (TA, F2, 1) give "TA" →
        // "F1 ASC,F2 DESC".
        QString& s = sorts[sq.Value(r, 0).toString().toUpper()];
        if (!s.isEmpty())
            s += u',';
        s += sq.Value(r, 1).toString() +
             (sq.Value(r, 2).toInt() == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return sorts;
}

TRecordSet OpenMainSQL(const QString& sql, const QVariantList& params) {
    // With no data module, OpenSQL throws.
    return OpenSQL(sql, gDataMain ? gDataMain->MainConn() : nullptr, params);
}

TRecordSet OpenRecSQL(const QString& sql, const QVariantList& params) {
    return OpenSQL(sql, gDataMain ? gDataMain->RecConn() : nullptr, params);
}

QDateTime GetNow() {
    return QDateTime::currentDateTime();
}
