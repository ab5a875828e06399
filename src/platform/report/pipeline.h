#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class TClientDataSet;
class TField;
struct TRow;

// The rows of a data set as a report reads them: the data set's current view (its filter and
// sort), read in place without moving its cursor. A detail pipeline linked to a master sees
// only the rows that belong to the master's current row.
class TDBPipeline {
  public:
    TDBPipeline(const QString& name, TClientDataSet* dataSet);

    const QString& Name() const { return Name_; }
    TClientDataSet* DataSet() const { return DataSet_; }

    // The field of that name without regard to case; null when absent.
    TField* FindField(const QString& name) const;

    // The detail's rows are those whose indexField equals the master's current row's
    // masterField (as numbers when both are numbers). A null master clears the link.
    void SetMasterLink(TDBPipeline* master, const QString& masterField, const QString& indexField);
    TDBPipeline* Master() const { return Master_; }

    // The rows to print now: the view, narrowed by the master link.
    std::vector<const TRow*> Rows() const;

    // ---- used while a report generates ---------------------------------------------------
    // The row being printed; while the pipeline is not being run through, its first row (so
    // that a header can show a one-row table), or null when it has none.
    const TRow* CurrentRow() const;
    void Begin() {
        Running_ = true;
        Current_ = nullptr;
    }
    void SetCurrentRow(const TRow* row) { Current_ = row; }
    void End() {
        Running_ = false;
        Current_ = nullptr;
    }
    bool Running() const { return Running_; }

    // The value of a field in a row; invalid for a null row or a detached field.
    static QVariant Value(const TRow* row, const TField* field);

  private:
    QString Name_;
    TClientDataSet* DataSet_;
    TDBPipeline* Master_ = nullptr;
    QString MasterField_;
    QString IndexField_;
    const TRow* Current_ = nullptr;
    bool Running_ = false;
};

// Whether two values are the same key: as numbers when both read as numbers, else as texts.
bool SameKey(const QVariant& a, const QVariant& b);
