#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/db/client_data_set.h"
#include "platform/db/record_set.h"

class TDatabase;

// The rows of the case in one table of the report file, as a print sheet reads them: held in
// memory, narrowed by filters and never written back.
class TInData {
  public:
    TInData(QString tableName, QString sheetName);

    // Reads the case's rows, keeps a copy of them and moves to the last row.
    void Load(TDatabase& rec, int recId);

    TClientDataSet& Rows() { return Rows_; }
    const TClientDataSet& Rows() const { return Rows_; }
    const QString& TableName() const { return TableName_; }
    const QString& SheetName() const { return SheetName_; }
    const QStringList& FieldNames() const { return FieldNames_; }
    bool HasField(const QString& name) const;

    // A table of several records holds DetailNum1; a master table has no SeniorDetailNum, a
    // detail table has both.
    bool IsMultiRow() const { return HasField(kKeyField); }
    bool IsMaster() const { return IsMultiRow() && !HasField(kSeniorField); }
    bool IsDetail() const { return IsMultiRow() && HasField(kSeniorField); }

    // The record chosen for printing, and the field the version list would label it with
    // (none: the list says "版本" and the number).
    int SelectedRow = 0;
    QString LabelField;
    // Set while the rows that were not chosen are printed blank.
    bool Blanked = false;

    // The master whose current record the rows follow while a report prints them.
    TInData* Master = nullptr;
    QString MasterField;
    QString IndexField;
    void SetMasterLink(TInData* master);

    // Narrows the rows to those whose key is one of the keys (none: to no row).
    void FilterToKeys(const QList<int>& keys);
    void FilterTo(const QString& field, int value);
    void ClearFilter();
    bool HasFilter() const { return Rows_.Filtered() && !Rows_.Filter().isEmpty(); }

    // The keys of the rows that pass the filter, and of all rows, in their order.
    QList<int> KeysShown() const;
    QList<int> AllKeys() const;

    // Puts back the rows as they were read.
    void Restore();
    // Empties every value of the rows whose key is not among the keys, but the keys that tie
    // rows together.
    void BlankRowsExcept(const QSet<int>& keys);

    static constexpr const char* kKeyField = "DetailNum1";
    static constexpr const char* kSeniorField = "SeniorDetailNum";
    static constexpr const char* kCaseField = "RecID";

  private:
    QString TableName_;
    QString SheetName_;
    QStringList FieldNames_;
    TClientDataSet Rows_;
    TRecordSet Copy_;
};

// One entry of the version dialog: a table of several records with its records as
// "key=label;" items and the chosen keys joined by ";".
struct TPrnVerInfo {
    QString SheetName;
    QString TableName;
    int CurrentRow = 0;
    QString Items;
    QString SelectedKeys;
    TInData* Data = nullptr;
};
