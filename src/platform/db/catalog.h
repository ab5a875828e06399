#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/column_type.h"

class TDatabase;

struct TCatalogColumn {
    QString Name;
    TColumnType Type;
    bool Nullable = true;
};

struct TCatalogIndex {
    QString Name;
    QStringList Columns;
    bool Unique = false;
    bool PrimaryKey = false;
};

struct TCatalogTable {
    QString Name;
    QList<TCatalogColumn> Columns;
    QList<TCatalogIndex> Indexes;

    const TCatalogColumn* FindColumn(const QString& name) const;
};

// The tables of a database file with their columns and indexes, as a catalogue shows them.
class TCatalog {
  public:
    explicit TCatalog(TDatabase& db) : Db_(db) {}

    // Names of the tables (not views), in the order of their names.
    QStringList Tables() const;
    // A table by name without regard to case; an owner prefix before the first "." is
    // ignored. Empty when there is no such table.
    std::optional<TCatalogTable> FindTable(const QString& name) const;
    bool TableExists(const QString& name) const { return FindTable(name).has_value(); }
    // Creates a table with its columns and indexes (at most one primary key).
    void CreateTable(const TCatalogTable& table);
    // Creates one index of an existing table; a primary key given here becomes a unique index.
    void CreateIndex(const QString& table, const TCatalogIndex& index);

  private:
    TDatabase& Db_;
};
