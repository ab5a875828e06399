#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "platform/db/client_data_set.h"
#include "platform/db/typed_text.h"  // GbkLength, GbkLeft

class TDatabase;
class TSheetData;

// Reserved column names of the sheet tables.
inline const QString kRecID = QStringLiteral("RecID");
inline const QString kDetailNum = QStringLiteral("DetailNum1");
inline const QString kSeniorDetailNum = QStringLiteral("SeniorDetailNum");
inline const QString kGroupSeniorID = QStringLiteral("GroupSeniorID");
inline const QString kDisplayField = QStringLiteral("DisplayField");

// What a table tells the sheet that shows it.
class TSheetDataListener {
  public:
    virtual ~TSheetDataListener() = default;
    // The rows were read, the first time or again.
    virtual void DataRead(TSheetData& data) = 0;
    // A row is about to be added to a detail table while this, its master, has no record.
    virtual void MasterRecordNeeded(TSheetData& master) = 0;
    // Another record became current; a new one has its defaults already.
    virtual void RecordEntered(TSheetData& data, bool isNew) = 0;
    // A new record is to get its defaults and computed values.
    virtual void NewRecordDefaults(TSheetData& data) = 0;
    // A record was deleted.
    virtual void RecordDeleted(TSheetData& data) = 0;
};

// The rows of one physical table of the report file for the open case.
class TSheetData {
  public:
    explicit TSheetData(QString phyName);
    ~TSheetData();
    TSheetData(const TSheetData&) = delete;
    TSheetData& operator=(const TSheetData&) = delete;

    TClientDataSet DataSet;
    TDataSource DataSource{&DataSet};
    QString PhyName;
    QString Owner;
    int InSheetID = -1;
    // The sheet that shows the table; none for a snapshot.
    TSheetDataListener* Listener = nullptr;
    QString KeyFieldName = kRecID;
    int RecID = 0;
    QString DetailFieldName;
    int MaxDetailNum = 0;
    int CurDetailNum = 0;
    QString SQLText;
    bool ReadOnly = false;
    bool IsEmpty = false;
    bool NewRecordPending = false;
    bool AllowInsert = true;
    bool AllowDelete = true;
    TSheetData* SeniorData = nullptr;
    QList<TSheetData*> DetailDatas;
    bool ChangeEventsEnabled = true;
    QString DisplayFieldValue;
    QString SortText;
    // Grid columns a design made read-only; they are shown only when the row lists them.
    QStringList OptionalColumns;
    bool OptionalColumnsKnown = false;

    bool HasField(const QString& name) const;
    bool IsMultiRecord() const { return !DetailFieldName.isEmpty(); }

    // Reads the case's rows: first read with the connection and the case, later again.
    void Read(TDatabase& db, int recID);
    // Reads again with the same query (the steps of a re-read); errors end it quietly.
    void Open();
    void SetScrollEvents(bool on);
    // Writes a value into a column of the current record, the column's read-only flag lifted
    // for the write; nothing when the table has no such column.
    void SetColumn(const QString& column, const QVariant& value);
    // Filters every detail table to the rows of the current record (CurDetailNum).
    void FilterDetails();
    // The new record gets the defaults of the sheet's fields, and its computed columns their
    // values (the listener's work).
    void ApplyNewRecordDefaults();
    void SetReadOnly(bool flag);
    // The length message for the current record, or empty.
    QString CheckValueLengths() const;
    void SetSort(const QString& sort);
    // Makes this a snapshot of another data: same members, shared rows.
    void Assign(const TSheetData& source);
    // Writes the pending rows to the report file.
    void ApplyUpdates();
    // Highest DetailNum1 of the rows, the filter ignored.
    int HighestDetailNum() const;

    TDatabase* Connection() const { return Db_; }
    void SetConnection(TDatabase* db) { Db_ = db; }

  private:
    // DetailNum1 of the current row; 0 without one.
    int CurrentRowNumber() const;
    void AttachEvents();
    void OnNewRecord();
    void OnAfterScroll();
    void OnBeforeInsert();
    void OnBeforePost();
    void OnBeforeDelete();
    void OnAfterDelete();

    TDatabase* Db_ = nullptr;
    bool ScrollEvents_ = false;
    bool AfterScrollDetached_ = false;
};
