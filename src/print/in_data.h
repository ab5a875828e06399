#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/client_data_set.h"
#include "platform/db/record_set.h"

class TDatabase;

// The rows of the case in one table of the report file, as a print sheet reads them: held in
// memory, narrowed by filters and never written back.
class TInData {
  public:
    TInData(QString tableName, QString sheetName, int inSheetId = 0);

    // Reads the case's rows in the order of the sort ("Field ASC,Field2 DESC"; a table of
    // several records without one in the order of its record numbers), keeps a copy of them
    // and moves to the last row.
    void Load(TDatabase& rec, int recId, const QString& sort = QString());

    TClientDataSet& Rows() { return Rows_; }
    const TClientDataSet& Rows() const { return Rows_; }
    const QString& TableName() const { return TableName_; }
    const QString& SheetName() const { return SheetName_; }
    // The sheet whose table this is.
    int InSheetID() const { return InSheetID_; }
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
    // Names of the records that are group records (a parcel's name), by key; a record
    // without one is listed as "版本" and its number.
    QHash<int, QString> Labels;
    QString Label(int key) const;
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
    const QList<int>& AllKeys() const { return AllKeys_; }
    // The keys of the records that print: those shown, but not those printed blank.
    QList<int> KeysPrinted() const;

    // Puts back the rows as they were read.
    void Restore();
    // Empties every value of the rows whose key is not among the keys, but the keys that tie
    // rows together.
    void BlankRowsExcept(const QSet<int>& keys);

    // The row of the key among those shown, or null.
    const TRow* RowOfKey(int key) const;
    // The rows shown that belong to the master's record of that key (by IndexField).
    std::vector<const TRow*> RowsOfMasterKey(int key) const;

    static constexpr const char* kKeyField = "DetailNum1";
    static constexpr const char* kSeniorField = "SeniorDetailNum";
    static constexpr const char* kCaseField = "RecID";

  private:
    QString TableName_;
    QString SheetName_;
    int InSheetID_;
    QStringList FieldNames_;
    TClientDataSet Rows_;
    TRecordSet Copy_;
    QList<int> AllKeys_;
    QSet<int> Unblanked_;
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
