#pragma once

#include <QList>
#include <QString>
#include <functional>

struct TAccessTable {
    QString Name;
    qint64 Rows = 0;
};

struct TAccessImport {
    QString Error;  // empty when the import is complete
    bool Cancelled = false;
    QString Version;  // "Jet 3", "Jet 4"
    QList<TAccessTable> Tables;
    qint64 Rows = 0;
    bool Ok() const { return Error.isEmpty() && !Cancelled; }
};

// Reads an Access database (Jet 3 or Jet 4) and writes a database file of ours with the same
// tables: columns with their types (as a table copy maps them), primary keys, indexes and
// values (text exact, dates and times, currency, memo, OLE and binary columns as bytes).
// System tables, linked tables and saved queries are left out. `progress` is told the rows
// done and the rows in all; false from it cancels. The file is written under a work name
// beside `dest` and takes that name only when complete, so a failure leaves no file there;
// an existing `dest` is refused.
TAccessImport ImportAccessDatabase(
    const QString& source, const QString& dest,
    const std::function<bool(qint64 done, qint64 total)>& progress = {});
