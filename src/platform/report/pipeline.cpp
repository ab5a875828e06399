/*
 * Supplies a report with the rows of a data set's current view and, for a linked detail, only the
 * rows whose index field matches the master's current row. Rows reads the master's CurrentRow on
 * every call, so a detail's rows follow the master as the generator steps through it. Between
 * Begin and End, CurrentRow returns the row set with SetCurrentRow; otherwise it returns the first
 * row of Rows. SameKey decides each match, comparing as numbers when both sides read as numbers.
 */
#include "platform/report/pipeline.h"

#include "platform/db/client_data_set.h"

TDBPipeline::TDBPipeline(const QString& name, TClientDataSet* dataSet)
    : Name_(name), DataSet_(dataSet) {}

TField* TDBPipeline::FindField(const QString& name) const {
    // A missing or inactive data set has no fields, so lookups then give null rather than failing.
    return DataSet_ && DataSet_->Active() ? DataSet_->FindField(name) : nullptr;
}

void TDBPipeline::SetMasterLink(TDBPipeline* master, const QString& masterField,
                                const QString& indexField) {
    Master_ = master;
    // The field names are kept only while a master is set, so clearing the link clears them too.
    MasterField_ = master ? masterField : QString();
    IndexField_ = master ? indexField : QString();
}

QVariant TDBPipeline::Value(const TRow* row, const TField* field) {
    // A detached field gives an invalid value instead of reading the row at its index.
    if (!row || !field || field->Detached())
        return {};
    return row->Value(field->Index());
}

namespace {

// Integer, floating and numeric-text values become a double. For example " 12 " gives 12 and true,
// while "12a", a date or a null string gives false.
bool AsNumber(const QVariant& v, double& out) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
            out = v.toDouble();
            return true;
        case QMetaType::QString: {
            bool ok = false;
            out = v.toString().trimmed().toDouble(&ok);
            return ok;
        }
        default:
            return false;
    }
}

}  // namespace

// Nulls never match, not even each other, so rows with an empty key never join a master row.
// Example: Int 5 and QString "5.0" both read as 5 and match; "A" and "a" compare as texts and do
// not.
bool SameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    double x = 0, y = 0;
    if (AsNumber(a, x) && AsNumber(b, y))
        return x == y;
    return a.toString() == b.toString();
}

std::vector<const TRow*> TDBPipeline::Rows() const {
    std::vector<const TRow*> rows;
    if (!DataSet_ || !DataSet_->Active())
        return rows;
    const std::vector<TRow*>& view = DataSet_->View();
    if (!Master_) {
        rows.assign(view.begin(), view.end());
        return rows;
    }
    const TField* masterField = Master_->FindField(MasterField_);
    const TField* indexField = FindField(IndexField_);
    // A link that names an unknown field on either side yields no rows, not the whole view.
    if (!masterField || !indexField)
        return rows;
    // The master's current row is read afresh on each call, so the result changes whenever the
    // master moves.
    const QVariant key = Value(Master_->CurrentRow(), masterField);
    for (const TRow* row : view)
        if (SameKey(Value(row, indexField), key))
            rows.push_back(row);
    return rows;
}

const TRow* TDBPipeline::CurrentRow() const {
    // During a run the row set by SetCurrentRow is returned even when it is null.
    if (Running_)
        return Current_;
    // Outside a run the first row stands for the pipeline; computed without the master link's
    // copy of the view when there is no link.
    if (!Master_) {
        if (!DataSet_ || !DataSet_->Active() || DataSet_->View().empty())
            return nullptr;
        return DataSet_->View().front();
    }
    const std::vector<const TRow*> rows = Rows();
    return rows.empty() ? nullptr : rows.front();
}
