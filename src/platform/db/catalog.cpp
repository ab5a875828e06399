#include "platform/db/catalog.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/jet_sql.h"

namespace {

// Embedded quotes are doubled: a"b becomes "a""b".
QString Quote(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

const TCatalogColumn* TCatalogTable::FindColumn(const QString& name) const {
    for (const TCatalogColumn& c : Columns) {
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QStringList TCatalog::Tables() const {
    QStringList names;
    // The underscore is escaped so that only names beginning with "sqlite_", SQLite's own tables,
    // are skipped; unescaped, it would match any character there.
    const TRecordSet rs =
        Db_.QueryNative(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    for (int r = 0; r < rs.RowCount(); ++r)
        names << rs.Value(r, 0).toString();
    return names;
}

std::optional<TCatalogTable> TCatalog::FindTable(const QString& name) const {
    // Everything after the first dot is taken: "dbo.Orders" gives "Orders", and "a.b.c" gives
    // "b.c".
    const QString wanted = name.contains(u'.') ? name.section(u'.', 1) : name;
    TCatalogTable table;
    for (const QString& t : Tables()) {
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            table.Name = t;
    }
    if (table.Name.isEmpty())
        return std::nullopt;
    const TRecordSet cols = Db_.QueryNative(
        QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
        {table.Name});
    QStringList rowidKey;
    for (int r = 0; r < cols.RowCount(); ++r) {
        TCatalogColumn c;
        c.Name = cols.Value(r, 0).toString();
        const QString declared = cols.Value(r, 1).toString();
        c.Type = ColumnTypeFromDeclared(declared);
        c.Nullable = cols.Value(r, 2).toInt() == 0;
        // Only a column declared exactly INTEGER that stands first in the key is taken as the row
        // id. A key of several columns has an index with origin "pk", which sets hasPrimary and
        // keeps the row id key out.
        if (declared.compare(u"INTEGER", Qt::CaseInsensitive) == 0 && cols.Value(r, 3).toInt() == 1)
            rowidKey << c.Name;
        table.Columns.append(c);
    }
    const TRecordSet idx = Db_.QueryNative(
        QStringLiteral(
            "SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"),
        {table.Name});
    bool hasPrimary = false;
    for (int r = 0; r < idx.RowCount(); ++r) {
        TCatalogIndex index;
        const QString stored = idx.Value(r, 0).toString();
        index.Unique = idx.Value(r, 1).toInt() != 0;
        index.PrimaryKey = idx.Value(r, 2).toString() == u"pk";
        hasPrimary |= index.PrimaryKey;
        index.Name = index.PrimaryKey ? QStringLiteral("PrimaryKey")
                                      : IndexNameFromStored(table.Name, stored);
        const TRecordSet info = Db_.QueryNative(
            QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {stored});
        for (int k = 0; k < info.RowCount(); ++k)
            index.Columns << info.Value(k, 0).toString();
        table.Indexes.append(index);
    }
    // An auto-numbered key is the row id itself and has no index of its own.
    if (!hasPrimary && rowidKey.size() == 1)
        table.Indexes.prepend({QStringLiteral("PrimaryKey"), rowidKey, true, true});
    return table;
}

void TCatalog::CreateTable(const TCatalogTable& table) {
    CheckIdentifier(table.Name);
    // Name, columns and types are all checked before the transaction starts, so a bad definition
    // throws with nothing executed.
    if (table.Columns.isEmpty())
        throw EDatabaseError(QStringLiteral("表“%1”没有字段。").arg(table.Name));
    QStringList defs;
    for (const TCatalogColumn& c : table.Columns) {
        const QString declared = DeclaredFromColumnType(c.Type);
        if (declared.isEmpty())
            throw EDatabaseError(
                QStringLiteral("字段“%1”的类型（%2）不能建立。").arg(c.Name).arg(c.Type.AdoType));
        QString def = Quote(c.Name) + u' ' + declared;
        if (IsTextType(c.Type.AdoType))
            def += QStringLiteral(" COLLATE ") + QLatin1String(kJetCollation);
        if (!c.Nullable)
            def += QStringLiteral(" NOT NULL");
        defs << def;
    }
    bool primaryDone = false;
    QList<TCatalogIndex> others;
    for (const TCatalogIndex& index : table.Indexes) {
        QStringList cols;
        for (const QString& c : index.Columns)
            cols << Quote(c);
        // Only the first primary key becomes the table's constraint; a later one joins the others,
        // and CreateIndex makes it a unique index.
        if (index.PrimaryKey && !primaryDone) {
            defs << QStringLiteral("PRIMARY KEY (%1)").arg(cols.join(QStringLiteral(", ")));
            primaryDone = true;
        } else {
            others << index;
        }
    }
    // The table and its secondary indexes are made under one transaction; Commit is reached only
    // when every statement succeeded.
    TTransaction tx(Db_);
    Db_.ExecuteNative(QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(Quote(table.Name), defs.join(QStringLiteral(", "))));
    for (const TCatalogIndex& index : others)
        CreateIndex(table.Name, index);
    tx.Commit();
}

void TCatalog::CreateIndex(const QString& table, const TCatalogIndex& index) {
    QStringList cols;
    for (const QString& c : index.Columns)
        cols << Quote(c);
    // A primary key given here becomes UNIQUE, and the stored name is built from the table and the
    // catalogue name.
    Db_.ExecuteNative(
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.Unique || index.PrimaryKey ? QStringLiteral("UNIQUE ") : QString(),
                 Quote(StoredIndexName(table, index.Name)), Quote(table),
                 cols.join(QStringLiteral(", "))));
}
