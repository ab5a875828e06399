#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/column_type.h"
#include "platform/db/packed_values.h"
#include "platform/db/record_set.h"

class TClientDataSet;
class TDatabase;
class TDataSource;
class TField;

// Raised by an event handler to stop the operation without a message.
class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] inline void Abort() {
    throw EAbort();
}

// Field data types, numbered as the sheet metadata numbers them.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
    ftLargeint = 25,
    ftGuid = 38,
};

TFieldType FieldTypeOfColumn(const TColumnType& type);

// The text of a stored value of a field of that type, as TField::AsString gives it.
QString FieldValueText(const QVariant& value, TFieldType type);

enum class TDataSetState { Inactive, Browse, Edit, Insert };
enum class TUpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class TDataAction { Fail, Abort };

// One row of a data set's store, its values packed in one block. Rows are always made
// shared (std::make_shared), so that a bookmark of the current row is taken in constant time.
struct TRow : std::enable_shared_from_this<TRow> {
    TPackedValues Values;
    TPackedValues Original;  // the values as read, while the row is modified
    qint64 RowId = 0;        // the row in its base table; 0 for a row not yet written
    TUpdateStatus Status = TUpdateStatus::Unmodified;

    // The value of a field (by its index); an invalid variant for an index out of range.
    QVariant Value(int field) const { return Values.Value(field); }
    // The value as read while the row is modified, else as it is.
    QVariant OriginalValue(int field) const {
        return Original.IsEmpty() ? Values.Value(field) : Original.Value(field);
    }
    int ValueCount() const { return Values.Count(); }
};

// A place in a data set that survives sorting, filtering and other rows' deletion.
using TBookmark = std::weak_ptr<TRow>;

// What a program sets on a column, beyond what the table says of it.
struct TFieldSettings {
    QString DisplayLabel;
    QString EditMask;
    QString DisplayFormat;
    bool ReadOnly = false;
    bool Required = false;
    bool Visible = true;
    int Tag = 0;
    std::function<void(TField*)> OnChange;
};

// One column of a data set. A field lives as long as its data set: opened again, the data
// set keeps the field object of a column of the same name, and one whose column is gone stays
// detached, its value neither read nor written (EDatabaseError), until the data set goes.
class TField : public TFieldSettings {
  public:
    TField(TClientDataSet* dataSet, int index, QString name, TFieldType type,
           const TColumnType& column);

    TClientDataSet* DataSet() const { return DataSet_; }
    int Index() const { return Index_; }  // -1 while detached
    bool Detached() const { return Index_ < 0; }
    const QString& FieldName() const { return FieldName_; }
    TFieldType DataType() const { return DataType_; }
    const TColumnType& ColumnType() const { return Column_; }
    int Size() const { return Column_.DefinedSize; }
    int Precision() const { return Column_.Precision; }
    int Scale() const { return Column_.NumericScale; }

    // Takes over the settings of another column (or of this one before a re-read).
    void AssignSettings(const TFieldSettings& s) { static_cast<TFieldSettings&>(*this) = s; }

    QString DisplayName() const { return DisplayLabel.isEmpty() ? FieldName_ : DisplayLabel; }

    // The value of the current record: the one being edited while the data set edits.
    QVariant Value() const;
    // The value as read from the database (or as last posted, once the batch is written).
    QVariant OldValue() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    // Writes a value into the current record; the data set must be editing (browse state
    // starts editing first, as data-aware controls do). Converts to the field's type and
    // raises EDatabaseError when it cannot; fires OnChange.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& text);
    void Clear() { SetValue(QVariant()); }

    // Converts a value to what this field holds; throws EDatabaseError.
    QVariant Converted(const QVariant& value) const;
    // The message for a text that is no value of this field ("“abc”不是字段“面积”的有效数值").
    QString InvalidValueText(const QString& text) const;

  private:
    friend class TClientDataSet;
    // Takes a column of the data set as it is opened, with the settings a new field has.
    void Attach(int index, const TColumnInfo& column);
    void Detach() { Index_ = -1; }
    void CheckAttached() const;

    TClientDataSet* DataSet_;
    int Index_;
    QString FieldName_;
    TFieldType DataType_;
    TColumnType Column_;
};

// A data-aware widget's view of a data source.
class TDataLink {
  public:
    virtual ~TDataLink();
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return Source_; }
    TClientDataSet* DataSet() const;

    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void EditingChanged() {}
    virtual void LayoutChanged() {}
    // Called before a post: a control writes the text it holds into its field.
    virtual void UpdateData() {}

  private:
    TDataSource* Source_ = nullptr;
};

// What data-aware widgets bind to.
class TDataSource {
  public:
    explicit TDataSource(TClientDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TClientDataSet* DataSet() const { return DataSet_; }
    void SetDataSet(TClientDataSet* dataSet);
    bool Enabled = true;
    bool AutoEdit = true;

    // Called by the data set.
    enum class TEvent { Active, Changed, Scrolled, Record, Editing, Layout, UpdateData };
    void Notify(TEvent event, TField* field = nullptr, int distance = 0);

  private:
    friend class TDataLink;
    TClientDataSet* DataSet_ = nullptr;
    std::vector<TDataLink*> Links_;
};

struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;
};

// The rows a data set browses; several data sets may share one store.
struct TRowStore {
    QList<TColumnInfo> Columns;
    std::vector<std::shared_ptr<TRow>> Rows;  // in the order read and appended
    QString BaseTable;
};

// An in-memory, disconnected data set: rows read from a query (or built by code), a cursor,
// editing with pending changes kept per row, filter, sort, locate, bookmarks, the events of
// a client data set, and UpdateBatch to write the pending changes back in one transaction.
class TClientDataSet {
  public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // ---- opening ---------------------------------------------------------------------------
    // Takes the rows of a record set. A column named "__rowid" holds the rows' ids in their
    // base table and is not a field.
    void Open(TRecordSet rows, const QString& baseTable = QString());
    // Reads a table's rows for editing: "select * from TABLE [where WHERE] [order by ORDER]"
    // (the where and order texts in the Jet dialect, values bound to "?").
    void OpenTable(TDatabase& db, const QString& table, const QString& where = QString(),
                   const QVariantList& params = {}, const QString& orderBy = QString());
    // A data set of our own columns, without rows.
    void CreateDataSet(const QList<TColumnInfo>& columns);
    // Shares the rows of another data set (a snapshot that sees the same rows); the field
    // settings are copied, the cursor, filter and sort are this data set's own.
    void ShareRowsOf(const TClientDataSet& source);
    void Close();
    bool Active() const { return State_ != TDataSetState::Inactive; }
    TDataSetState State() const { return State_; }
    const QString& BaseTable() const;

    // ---- fields ----------------------------------------------------------------------------
    int FieldCount() const { return static_cast<int>(Fields_.size()); }
    TField* Field(int index) const { return Fields_[index].get(); }
    TField* FindField(const QString& name) const;    // without regard to case; null when absent
    TField* FieldByName(const QString& name) const;  // raises EDatabaseError when absent

    // ---- navigation ------------------------------------------------------------------------
    int RecordCount() const { return static_cast<int>(View_.size()); }
    int RecNo() const { return Cur_ + 1; }  // 1-based; 0 when there is no row
    bool IsEmpty() const { return View_.empty(); }
    bool Bof() const { return Bof_; }
    bool Eof() const { return Eof_; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    void SetRecNo(int recNo);

    // Fields separated by ";"; moves to the first matching row and returns true, else
    // stays and returns false.
    bool Locate(const QString& fields, const QVariantList& values, TLocateOptions options = {});
    bool Locate(const QString& field, const QVariant& value, TLocateOptions options = {}) {
        return Locate(field, QVariantList{value}, options);
    }

    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Moves to the bookmarked row; raises EDatabaseError when it is gone or filtered out.
    void GotoBookmark(const TBookmark& bookmark);

    // ---- editing ---------------------------------------------------------------------------
    void Append();
    void Insert();
    // Starts editing the current row; on a data set without rows it starts a new record.
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert, if any; a new record that nothing was written into
    // (beyond what the new-record handler set) is cancelled instead.
    void CheckBrowseMode();
    // Has the bound controls write the text they hold into the record being edited, without
    // posting it, so that checks see what is typed.
    void UpdateRecord();
    // The view index at which the record being inserted stands while it is edited: that of
    // the current row for an insert, after the last row for an append; -1 outside insert state.
    int InsertRow() const;
    bool Modified() const { return Modified_; }

    TUpdateStatus UpdateStatus() const;  // of the current row
    // Whether any row has changes not yet written.
    bool ChangesPending() const;
    // Writes all pending changes to the base table in one transaction and marks the rows
    // unchanged once that transaction (or the caller's around it) commits. On failure or
    // rollback nothing is written, the pending changes stay, and the error is raised.
    void UpdateBatch(TDatabase& db);
    // Forgets all pending changes: rows return to what was read.
    void CancelBatch();

    // ---- filter and sort -------------------------------------------------------------------
    // ADO filter text: comparisons (=, <>, <, >, <=, >=, LIKE) of a field with a quoted
    // text, a number, a #date# or NULL, joined by AND and OR, with parentheses. A text that
    // does not parse raises EDatabaseError naming it and leaves the previous filter.
    void SetFilter(const QString& filter);
    const QString& Filter() const { return FilterText_; }
    void SetFiltered(bool on);
    bool Filtered() const { return Filtered_; }
    // "Field1 ASC,Field2 DESC"; empty for the order the rows were read in. Stable.
    void SetSort(const QString& sort);
    const QString& Sort() const { return SortText_; }

    // ---- controls --------------------------------------------------------------------------
    void DisableControls();
    // The columns' display settings changed (formats, masks): the controls show the values
    // again.
    void SettingsChanged();
    void EnableControls();
    bool ControlsDisabled() const { return DisableCount_ > 0; }

    // ---- events ----------------------------------------------------------------------------
    // A handler stops the operation silently by calling Abort().
    std::function<void(TClientDataSet*)> BeforeInsert, AfterInsert, OnNewRecord, BeforeEdit,
        AfterEdit, BeforeScroll, AfterScroll, BeforePost, AfterPost, BeforeCancel, AfterCancel,
        BeforeDelete, AfterDelete, AfterOpen;
    std::function<void(TClientDataSet*, const std::exception&, TDataAction&)> OnPostError;

    // ---- internals used by fields and data sources -----------------------------------------
    QVariant CurrentValue(int field) const;
    QVariant OriginalValue(int field) const;
    void WriteValue(int field, const QVariant& value);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    TRowStore& Store() { return *Store_; }
    const TRowStore& Store() const { return *Store_; }
    const std::vector<TRow*>& View() const { return View_; }

  private:
    struct TFilterNode;
    void OpenStore(std::shared_ptr<TRowStore> store);
    void BuildFields();
    void DetachFields();
    void Rebuild(TRow* keep);
    void SortView();
    // The order of two rows by the sort keys, as the sorted view has it.
    int CompareRows(const TRow& a, const TRow& b) const;
    bool Matches(const TRow& row) const;
    void MoveTo(int index, bool events);
    void SetState(TDataSetState state);
    void NotifyAll(TDataSource::TEvent event, TField* field = nullptr, int distance = 0);
    void StartInsert(bool append);
    TRow* CurrentRow() const;
    void Fire(const std::function<void(TClientDataSet*)>& handler);

    std::shared_ptr<TRowStore> Store_;
    std::vector<std::unique_ptr<TField>> Fields_;
    // Fields whose columns are gone, the fields of the last opening at the back in reverse
    // order; kept so that a field held across a re-read is never freed.
    std::vector<std::unique_ptr<TField>> Detached_;
    std::vector<TRow*> View_;
    int Cur_ = -1;
    bool Bof_ = true;
    bool Eof_ = true;
    TDataSetState State_ = TDataSetState::Inactive;
    std::vector<QVariant> Buffer_;  // the record being edited or inserted
    bool Modified_ = false;
    bool InsertAppend_ = false;
    QString FilterText_;
    std::shared_ptr<TFilterNode> FilterTree_;
    bool Filtered_ = false;
    QString SortText_;
    std::vector<std::pair<int, bool>> SortKeys_;  // field index, descending
    int DisableCount_ = 0;
    bool PendingChanged_ = false;
    std::vector<TDataSource*> Sources_;
    // Lets work that runs later (after a commit) know whether this data set still exists.
    std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
};
