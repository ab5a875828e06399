#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "platform/db/client_data_set.h"

// The text a control shows of a value of a field: under the field's display format while it is
// not being edited, else the plain text that the field takes back. A format the value does not
// fit shows the plain text too.
QString FieldText(const TField& field, const QVariant& value, bool editing);
inline QString FieldText(const TField& field, bool editing) {
    return FieldText(field, field.Value(), editing);
}

// The link of a control that shows one field of a data source.
class TFieldDataLink : public TDataLink {
  public:
    QString FieldName;
    bool ControlReadOnly = false;
    std::function<void()> OnDataChange;  // show the field's value
    std::function<void()> OnUpdateData;  // write the control's value into the field
    std::function<void()> OnStateChange;
    // Writes text typed into the control into a field in place of WriteTypedText (see
    // platform/db/typed_text.h); throws EDatabaseError to refuse it. The grid passes the field
    // of the cell.
    std::function<void(TField* field, const QString& text)> OnSetText;

    TField* Field() const;
    // Whether the field can take input now (active, writable field, not read-only).
    bool CanModify() const;
    // Starts editing when the data source allows it; false when the field cannot change.
    bool Edit();
    void SetModified() { Modified_ = true; }
    bool IsModified() const { return Modified_; }
    // Throws the pending text away and shows the field again.
    void Reset();
    // Writes the control's pending value into the field.
    void UpdateRecord();

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int) override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void UpdateData() override;

  private:
    void Changed();
    bool Modified_ = false;
};

// What every data-aware control offers, so that the sheets can bind a control without
// knowing its class.
class TDataControl {
  public:
    virtual ~TDataControl() = default;
    TDataSource* DataSource() const { return Link_.DataSource(); }
    virtual void SetDataSource(TDataSource* source) { Link_.SetDataSource(source); }
    const QString& DataField() const { return Link_.FieldName; }
    virtual void SetDataField(const QString& field);
    TField* Field() const { return Link_.Field(); }
    bool ReadOnly() const { return Link_.ControlReadOnly; }
    virtual void SetReadOnly(bool readOnly);
    TFieldDataLink& Link() { return Link_; }

  protected:
    TFieldDataLink Link_;
};

TDataControl* AsDataControl(QWidget* widget);

class TDBEdit : public QLineEdit, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBEdit(QWidget* parent = nullptr);
    // The edit mask in VCL form ("9999-99-99;1;_").
    void SetEditMask(const QString& vclMask);
    void SetReadOnly(bool readOnly) override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

  private:
    void Show();
    QString Mask_;  // set by SetEditMask; else the field's own mask while it can be edited
};

class TDBMemo : public QPlainTextEdit, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void SetReadOnly(bool readOnly) override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    bool Loading_ = false;
};

class TDBRichEdit : public QTextEdit, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBRichEdit(QWidget* parent = nullptr);
    void SetReadOnly(bool readOnly) override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    bool Loading_ = false;
};

class TDBComboBox : public QComboBox, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    void SetReadOnly(bool readOnly) override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    bool Loading_ = false;
};

class TDBCheckBox : public QCheckBox, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    // ";" separates several texts that count as checked (or unchecked); the first is written.
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetReadOnly(bool readOnly) override;

  protected:
    void nextCheckState() override;

  private:
    void Show();
};

// A combo box that writes the key of the row chosen from a list data set into its field.
class TDBLookupComboBox : public QComboBox, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    ~TDBLookupComboBox() override;
    void SetListSource(TDataSource* source);
    TDataSource* ListSource() const { return ListLink_.DataSource(); }
    QString KeyField;
    QString ListField;  // ";" between the columns shown
    int ListFieldIndex = 0;
    void SetReadOnly(bool readOnly) override;
    // Rebuilds the list from the list data set.
    void LoadList();

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    class TListLink : public TDataLink {
      public:
        TDBLookupComboBox* Owner = nullptr;
        void ActiveChanged() override { Owner->LoadList(); }
        void DataSetChanged() override { Owner->LoadList(); }
    };
    void Show();
    TListLink ListLink_;
    QVariantList Keys_;
    bool Loading_ = false;
};

// A label that shows a field.
class TDBText : public QLabel, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBText(QWidget* parent = nullptr);
};

// The navigator's buttons, in the VCL's order.
enum class TNavigateButton {
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh
};

class TDBNavigator : public QWidget, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    void SetVisibleButtons(const QList<TNavigateButton>& buttons);
    QList<TNavigateButton> VisibleButtons() const;
    bool ConfirmDelete = true;
    QToolButton* Button(TNavigateButton which) const { return Buttons_[static_cast<int>(which)]; }
    void Click(TNavigateButton which);
    void SetReadOnly(bool readOnly) override;
    void UpdateButtons();

  private:
    QToolButton* Buttons_[10] = {};
};

// A grid column as a design describes it.
struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    QStringList PickList;
    bool ReadOnly = false;
    bool Visible = true;
};

// The rows of a data set as a table model, the current row following the cursor.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TDataSetModel(QObject* parent = nullptr);
    void SetColumns(const QList<TGridColumn>* columns, TFieldDataLink* link);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void Reset();
    bool GridReadOnly = false;
    // The field shown in a column of the model.
    TField* FieldOf(int column) const;
    // The row of the model that holds the record being inserted; -1 outside insert state.
    int InsertRow() const;
    // The stored row a row of the model shows; null for the record being inserted.
    TRow* RowAt(int row) const;
    // Makes the record a row of the model shows the current one, posting a pending insert.
    void MoveTo(int row);
    // Whether the last write of a cell was refused.
    bool WriteRefused = false;

  private:
    const QList<TGridColumn>* Columns_ = nullptr;
    TFieldDataLink* Link_ = nullptr;
};

class TDBGrid : public QTableView, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBGrid(QWidget* parent = nullptr);
    // The design's columns; empty: one column per field of the data set.
    void SetColumns(const QList<TGridColumn>& columns);
    QList<TGridColumn>& Columns() { return Columns_; }
    // Applies changes made to Columns().
    void ColumnsChanged();
    void SetRowSelect(bool rowSelect);
    void SetReadOnly(bool readOnly) override;
    void SetDataSource(TDataSource* source) override;
    TDataSetModel* Model() const { return Model_; }
    // The model row that shows the data set's current record (the new record while one is
    // inserted); -1 when there is none.
    int CursorRow() const;
    // Takes the focus on the first cell that takes input of the record being inserted, as
    // after the navigator's "+".
    void EnterNewRecord();
    // A cell editor was opened on the current record.
    void EditorOpened();

  signals:
    // A cell editor was made; the sheets watch its keys.
    void CellEditorOpened(QWidget* editor);

  protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void Refresh();
    // Makes the cursor's row current, in that column (-1: the current one).
    void FollowCursor(int column = -1);
    // Moves the data set to the record a model row shows and the current cell with it, to
    // that column; false when the data set refused to leave its record.
    bool GoToRow(int row, int column);
    // Moves to the next (or previous) cell that takes input, row after row; past the last
    // row a new record is appended. Opens the cell's editor when `edit`.
    void MoveToNextCell(bool backwards, bool edit);
    // The first (or last) column that takes input; -1 when none does.
    int EditableColumn(bool last) const;
    bool Editable() const;
    QWidget* OpenEditor() const;
    QList<TGridColumn> Columns_;
    QList<TGridColumn> Shown_;
    TDataSetModel* Model_;
    bool Syncing_ = false;
    bool Committing_ = false;
    bool CommitRefused_ = false;
    bool RefreshPending_ = false;
    // The record the open cell editor belongs to (null: the new one) and the rows then shown.
    const TRow* EditedRecord_ = nullptr;
    int EditedRows_ = 0;
};

// A panel whose controls show the current record, with a scroll bar that moves through
// the records.
class TDBCtrlGrid : public QWidget, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBCtrlGrid(QWidget* parent = nullptr);
    QWidget* Panel() const { return Panel_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QWidget* Panel_;
    class QScrollBar* Bar_;
    bool Syncing_ = false;
};

// A picture kept in a binary field. Ctrl+V pastes a picture when the paste question allows.
class TDBImage : public QLabel, public TDataControl {
    Q_OBJECT
  public:
    explicit TDBImage(QWidget* parent = nullptr);
    bool Stretch = false;
    // Asked before a paste; clear the flag to refuse it.
    std::function<void(TDBImage*, bool& allow)> OnPasteQuery;
    void PasteFromClipboard();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Show();
    QPixmap Fitted() const;
    QPixmap Picture_;
};
