#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/db/column_type.h"

// One column of a query result.
struct TColumnInfo {
    QString Name;
    TColumnType Type;
    QString BaseTable;  // empty for a computed column
    QString BaseColumn;
    bool Nullable = true;
};

// The rows of a query, disconnected from the database: typed values
// (null, integer, floating point, text, date-time, boolean, binary) held row by row.
class TRecordSet {
  public:
    TRecordSet() = default;
    TRecordSet(QList<TColumnInfo> columns, std::vector<QVariant> cells);

    const QList<TColumnInfo>& Columns() const { return Columns_; }
    int ColumnCount() const { return static_cast<int>(Columns_.size()); }
    int RowCount() const {
        return ColumnCount() == 0 ? 0 : static_cast<int>(Cells_.size() / Columns_.size());
    }

    // Column index by name without regard to case, or -1.
    int FieldIndex(const QString& name) const;

    const QVariant& Value(int row, int column) const {
        return Cells_[static_cast<size_t>(row) * Columns_.size() + column];
    }
    // Value by column name; throws EDatabaseError when there is no such column.
    const QVariant& Value(int row, const QString& name) const;

    std::vector<QVariant>& Cells() { return Cells_; }
    const std::vector<QVariant>& Cells() const { return Cells_; }

  private:
    QList<TColumnInfo> Columns_;
    std::vector<QVariant> Cells_;
};
