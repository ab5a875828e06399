/*
 * Copies a table from one database to another. DecideCopyMode reads the provider names in the two
 * connection texts. For each column, ChooseColumnType and then AdjustColumnType translate its type
 * for that mode. CreateTableStructure builds the destination definition from the source catalog,
 * and CopyTable creates the destination table when it is absent. CopyTable then pairs source and
 * destination columns by name and streams the filtered rows through one prepared insert inside a
 * single transaction.
 */
#include "data/table_copy.h"

#include <QStringList>

#include "data/queries.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"

namespace {

const QLatin1String kOracle("OraOLEDB.Oracle.1");
const QLatin1String kJet("Microsoft.Jet.OLEDB.4.0");

// Example: "a; ;b;" gives ["a", "b"]. An empty result means no list, which the callers read as all
// columns.
QStringList SplitFieldList(const QString& list) {
    QStringList names;
    for (const QString& n : list.split(u';', Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    }
    return names;
}

}  // namespace

QString JetConnectionString(const QString& fileName) {
    return QStringLiteral(
               " Provider=Microsoft.Jet.OLEDB.4.0; Persist Security Info=False; Data Source= %1")
        .arg(fileName);
}

TCopyMode DecideCopyMode(const QString& src, const QString& dst) {
    // Both texts come from JetConnectionString in CreateTableStructure, so both carry the Jet
    // provider name; the mode then turns on whether a file name also holds the Oracle one.
    const bool srcOracle = src.contains(kOracle), srcJet = src.contains(kJet);
    const bool dstOracle = dst.contains(kOracle), dstJet = dst.contains(kJet);
    // The tests are tried in order, so a source naming both providers counts as Oracle.
    if (srcOracle && dstJet)
        return TCopyMode::OracleToJet;
    if (srcOracle && dstOracle && !dstJet)
        return TCopyMode::OracleToOracle;
    if (srcJet && !srcOracle && dstJet)
        return TCopyMode::JetToJet;
    if (srcJet && !srcOracle && dstOracle && !dstJet)
        return TCopyMode::JetToOracle;
    // When no rule fits, for example when neither text names a provider, OracleToJet is used.
    return TCopyMode::OracleToJet;
}

TColumnType ChooseColumnType(TCopyMode mode, const TColumnType& sourceColumn,
                             const std::optional<TColumnType>& queryField) {
    // With no described field, the catalog type of the source column is kept unchanged.
    if (!queryField)
        return sourceColumn;
    const TColumnType& f = *queryField;
    switch (mode) {
        case TCopyMode::JetToJet:
        case TCopyMode::OracleToOracle:
            return f;
        case TCopyMode::JetToOracle:
            if (f.AdoType == adVarNumeric)
                return {adInteger, 0, 0, 0};
            return f;
        case TCopyMode::OracleToJet:
            // Example: NUMBER(38) fields become adDouble and keep their size, precision and scale.
            if (f.AdoType == adNumeric && f.Precision == 38)
                return {adDouble, f.DefinedSize, f.Precision, f.NumericScale};
            if (f.AdoType == adVarNumeric)
                return {adInteger, 0, 0, 0};
            // Example: an adVarWChar of 4000 becomes adLongVarWChar; one of 255 stays as it is.
            if (f.AdoType == adVarWChar && f.DefinedSize > 255)
                return {adLongVarWChar, f.DefinedSize, f.Precision, f.NumericScale};
            return f;
    }
    return f;
}

TColumnType AdjustColumnType(TCopyMode mode, const TColumnType& chosen,
                             const TColumnType& sourceColumn) {
    TColumnType t = chosen;
    switch (mode) {
        case TCopyMode::OracleToJet: {
            // Runs after ChooseColumnType, so precision-38 numerics are already adDouble here;
            // other whole-number numerics become plain integers.
            if (t.AdoType == adNumeric && t.NumericScale == 0)
                t = {adInteger, 0, 0, 0};
            const int was = t.AdoType;
            switch (t.AdoType) {
                case adChar:
                    t.AdoType = adWChar;
                    break;
                case adDBTimeStamp:
                    t.AdoType = adDate;
                    break;
                case adVarChar:
                    t.AdoType = adVarWChar;
                    break;
                case adLongVarChar:
                    t.AdoType = adLongVarWChar;
                    break;
                default:
                    break;
            }
            // The test uses the type from before the renaming above; for example an adLongVarWChar
            // of 4000 gets size 0.
            if ((was == adLongVarChar || was == adVarWChar || was == adLongVarWChar) &&
                t.DefinedSize >= 256)
                t.DefinedSize = 0;
            return t;
        }
        case TCopyMode::JetToOracle:
            switch (t.AdoType) {
                case adInteger:
                    // Fields are type, defined size, precision and scale, giving a NUMBER(38,0).
                    return {adNumeric, 19, 38, 0};
                case adDate:
                    t.AdoType = adDBTimeStamp;
                    return t;
                case adWChar:
                    t.AdoType = adChar;
                    return t;
                case adVarWChar:
                    // The size comes from the source catalog column, not from the field the query
                    // described.
                    t.DefinedSize = sourceColumn.DefinedSize;
                    return t;
                case adLongVarWChar:
                    if (t.DefinedSize == 0)
                        t.AdoType = adLongVarChar;
                    return t;
                default:
                    return t;
            }
        case TCopyMode::JetToJet:
        case TCopyMode::OracleToOracle:
            return t;
    }
    return t;
}

bool TableExists(TDatabase& db, const QString& table) {
    return TCatalog(db).TableExists(table);
}

void CreateTableStructure(TDatabase& source, TDatabase& dest, const QString& table,
                          bool copyIndexes, const QString& fieldList, const QString& destTable) {
    const QString destName = destTable.isEmpty() ? table : destTable;
    const TCopyMode mode = DecideCopyMode(JetConnectionString(source.FileName()),
                                          JetConnectionString(dest.FileName()));
    const std::optional<TCatalogTable> src = TCatalog(source).FindTable(table);
    // The source is checked first, so a missing source is reported even when the destination also
    // exists.
    if (!src)
        throw ESrcTableNotExist(QStringLiteral("源数据库中 \"%1\" 不存在!").arg(table));
    if (TCatalog(dest).TableExists(destName))
        throw EDesTableExist(QStringLiteral("目标数据库中 \"%1\" 已存在!").arg(destName));
    QStringList fields = SplitFieldList(fieldList);
    if (fields.isEmpty()) {
        for (const TCatalogColumn& c : src->Columns)
            fields << c.Name;
    }
    // A query that returns no rows still reports its field types; ChooseColumnType prefers these
    // to the catalog's.
    const TRecordSet described = source.Query(Sql::Tables::NoRows(CheckIdentifier(src->Name)));

    TCatalogTable created;
    created.Name = CheckIdentifier(destName);
    // Columns keep the source catalog's order, not the field list's; names are matched without
    // regard to case.
    for (const TCatalogColumn& c : src->Columns) {
        if (!fields.contains(c.Name, Qt::CaseInsensitive))
            continue;
        const int at = described.FieldIndex(c.Name);
        const std::optional<TColumnType> field =
            at < 0 ? std::nullopt : std::optional<TColumnType>(described.Columns()[at].Type);
        TCatalogColumn column;
        column.Name = c.Name;
        column.Type = AdjustColumnType(mode, ChooseColumnType(mode, c.Type, field), c.Type);
        column.Nullable = c.Nullable;
        created.Columns.append(column);
    }
    if (copyIndexes) {
        bool primaryCopied = false;
        for (const TCatalogIndex& index : src->Indexes) {
            // Only indexes whose every column was created are copied; an index with no columns is
            // skipped.
            bool complete = !index.Columns.isEmpty();
            for (const QString& col : index.Columns)
                complete = complete && created.FindColumn(col);
            if (!complete)
                continue;
            TCatalogIndex copy = index;
            // Only the first complete primary key stays primary; later ones are copied as ordinary
            // indexes.
            copy.PrimaryKey = index.PrimaryKey && !primaryCopied;
            primaryCopied |= copy.PrimaryKey;
            created.Indexes.append(copy);
        }
    }
    TCatalog(dest).CreateTable(created);
}

qint64 CopyTable(TDatabase& source, TDatabase& dest, const QString& table, bool copyIndexes,
                 const TRowFilter& filter, const QString& fieldList, const QString& destTable,
                 const std::function<void()>& pump) {
    const QString destName = destTable.isEmpty() ? table : destTable;
    if (!TableExists(dest, destName))
        CreateTableStructure(source, dest, table, copyIndexes, fieldList, destName);
    CheckIdentifier(table);
    // A condition of only spaces counts as empty and selects every row.
    const QString query = filter.Condition.trimmed().isEmpty()
                              ? Sql::Tables::Rows(table)
                              : Sql::Tables::RowsWhere(table, filter.Condition);
    TStatement rows = source.Prepare(query);
    if (!filter.Params.isEmpty())
        rows.BindAll(filter.Params);
    const std::optional<TCatalogTable> target = TCatalog(dest).FindTable(destName);
    const QStringList fields = SplitFieldList(fieldList);

    // Each source column the field list keeps goes to the destination column of its name.
    QStringList columns, marks, missing;
    std::vector<int> map;
    const QStringList sourceColumns = rows.ColumnNames();
    for (int c = 0; c < sourceColumns.size(); ++c) {
        if (!fields.isEmpty() && !fields.contains(sourceColumns[c], Qt::CaseInsensitive))
            continue;
        // A kept column that the destination lacks is recorded instead of mapped, so one check
        // below decides what happens to the whole copy.
        if (!target->FindColumn(sourceColumns[c])) {
            missing << sourceColumns[c];
            continue;
        }
        // The destination's own spelling of the name is used, in brackets; map[n] is the source
        // column that the nth "?" receives.
        columns << u'[' + target->FindColumn(sourceColumns[c])->Name + u']';
        marks << QStringLiteral("?");
        map.push_back(c);
    }
    if (!missing.isEmpty()) {
        // The first row fails on the first column the destination lacks.
        if (source.Query(Sql::Tables::CountOf(query), filter.Params).Value(0, 0).toLongLong() > 0)
            throw EDatabaseError(
                QStringLiteral("目标表“%1”中没有字段“%2”。").arg(target->Name, missing.first()));
        return 0;
    }
    // No column survived the field list, so nothing is inserted and no insert is prepared.
    if (columns.isEmpty())
        return 0;
    TStatement insert =
        dest.Prepare(Sql::Tables::InsertRow(target->Name, columns.join(u','), marks.join(u',')));
    // One transaction for speed; what was copied before a failing row is kept.
    dest.BeginTransaction();
    try {
        const qint64 copied = rows.CopyRowsTo(insert, map, pump);
        dest.Commit();
        return copied;
    } catch (...) {
        // Commits instead of rolling back, so the rows inserted before the failure stay, and then
        // rethrows the error.
        dest.Commit();
        throw;
    }
}
