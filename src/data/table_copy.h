#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/db/column_type.h"
#include "platform/db/db_error.h"

class TDatabase;

class ESrcTableNotExist : public EDatabaseError {
  public:
    using EDatabaseError::EDatabaseError;
};
class EDesTableExist : public EDatabaseError {
  public:
    using EDatabaseError::EDatabaseError;
};

// How column types translate between the two kinds of database a copy may join: Access
// files (which our database files stand for) and Oracle schemas.
enum class TCopyMode { OracleToJet, OracleToOracle, JetToJet, JetToOracle };

// The connection text of a database file, as the data module builds it.
QString JetConnectionString(const QString& fileName);
// The mode from the provider names in the two connection texts.
TCopyMode DecideCopyMode(const QString& sourceConnection, const QString& destConnection);
// The type a new column takes from its source column and the field a query without rows
// describes for it (none when the query has no field of that name).
TColumnType ChooseColumnType(TCopyMode mode, const TColumnType& sourceColumn,
                             const std::optional<TColumnType>& queryField);
// The adjustment of a chosen type by mode.
TColumnType AdjustColumnType(TCopyMode mode, const TColumnType& chosen,
                             const TColumnType& sourceColumn);

bool TableExists(TDatabase& db, const QString& table);

// Creates the destination table from the source table's definition: the columns named by
// the field list (";" between names; empty for all) and, when asked, the indexes whose
// columns it has (at most one primary key). Raises ESrcTableNotExist or EDesTableExist.
void CreateTableStructure(TDatabase& source, TDatabase& dest, const QString& table,
                          bool copyIndexes, const QString& fieldList = QString(),
                          const QString& destTable = QString());

// The rows a copy takes: a condition of the Jet dialect (empty: all rows) and the values
// bound to its "?" marks.
struct TRowFilter {
    TRowFilter() = default;
    TRowFilter(const QString& condition, const QVariantList& params = {})
        : Condition(condition), Params(params) {}
    TRowFilter(const char* condition) : Condition(QString::fromUtf8(condition)) {}

    QString Condition;
    QVariantList Params;
};

// Creates the destination table when it does not exist, then appends the source rows
// (those the filter keeps) and returns their number. An error while rows are copied is
// raised; the rows copied before it stay. `pump` runs after every row, so that a window
// stays responsive.
qint64 CopyTable(TDatabase& source, TDatabase& dest, const QString& table, bool copyIndexes,
                 const TRowFilter& filter = {}, const QString& fieldList = QString(),
                 const QString& destTable = QString(), const std::function<void()>& pump = {});
