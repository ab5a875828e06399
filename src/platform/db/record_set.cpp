/*
 * Builds a record set from column descriptions and a flat, row-major vector of cells, and finds a
 * cell by row and by column name.
 */
#include "platform/db/record_set.h"

#include "platform/db/db_error.h"

TRecordSet::TRecordSet(QList<TColumnInfo> columns, std::vector<QVariant> cells)
    : Columns_(std::move(columns)), Cells_(std::move(cells)) {}

int TRecordSet::FieldIndex(const QString& name) const {
    for (int i = 0; i < Columns_.size(); ++i) {
        // The first match wins, so two columns whose names differ only in case resolve to the
        // lower index.
        if (Columns_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QVariant& TRecordSet::Value(int row, const QString& name) const {
    const int c = FieldIndex(name);
    if (c < 0)
        throw EDatabaseError(QStringLiteral("记录集中没有字段“%1”").arg(name));
    return Value(row, c);
}
