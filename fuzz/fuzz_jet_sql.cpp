// Translates one Jet statement and runs the translation on a small in-memory database that
// has the functions and the collation of a real one. An EDatabaseError (a statement that
// cannot be translated) and an SQLite error (a statement that does not run) are expected
// answers; a crash, undefined behaviour or a hang is a finding.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/db/db_error.h"
#include "platform/db/jet_functions.h"
#include "platform/db/jet_sql.h"

namespace {

// Declared as the client declares its tables, so that the translator writes the schema too.
const char* const kSchema[] = {
    "create table tcBiz (BizID long not null primary key, BizName varchar(100), "
    "Displayorder long)",
    "create table toSheet (RecID long, DetailNum1 long, SQSSM varchar(50), Amount currency, "
    "Ratio double, Born datetime, Done bit, Note memo, Photo longbinary)",
    "create unique index BizName on tcBiz (BizName)",
    "insert into tcBiz values (101, '国有建设用地', 1)",
    "insert into tcBiz values (102, 'abc', null)",
    "insert into toSheet values (1, 1, '说明一', 12.5, 0.25, #2020-02-29#, true, 'x', null)",
    "insert into toSheet values (1, 3, null, -3, 1e300, #1899-12-30 12:00:00#, false, null, "
    "null)",
    "insert into toSheet values (2, 9, 'Z', 0, -0.5, null, null, '', null)",
};

// Ends statements that run for too long (a cross join of a cross join ...): time is not what
// this target looks for.
int StopLongRuns(void* steps) {
    return ++*static_cast<int*>(steps) > 2000;
}

// Nothing outside the in-memory database: no other files attached, none written.
int Authorize(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA
               ? SQLITE_DENY
               : SQLITE_OK;
}

void Run(sqlite3* db, const QString& jet) {
    QByteArray sql;
    try {
        sql = TranslateJetSql(jet).toUtf8();
    } catch (const EDatabaseError&) {
        return;
    }
    if (sql.toUpper().contains("VACUUM"))
        return;
    // Prepared as the database prepares a statement: one statement, nothing after it.
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), 0, &stmt, &tail) !=
            SQLITE_OK ||
        !stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    const QByteArray rest = QByteArray(tail).trimmed();
    if (rest.isEmpty() || rest == ";") {
        for (int row = 0; row < 100 && sqlite3_step(stmt) == SQLITE_ROW; ++row) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        __builtin_trap();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    RegisterJetFunctions(db);
    for (const char* statement : kSchema) {
        try {
            const QByteArray sql = TranslateJetSql(QString::fromUtf8(statement)).toUtf8();
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                __builtin_trap();  // the fixture itself must run
        } catch (const EDatabaseError&) {
            __builtin_trap();
        }
    }
    sqlite3_set_authorizer(db, Authorize, nullptr);
    int steps = 0;
    sqlite3_progress_handler(db, 1000, StopLongRuns, &steps);
    Run(db, QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    sqlite3_close_v2(db);
    return 0;
}
