#include "platform/widgets/db_controls.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "platform/db/db_error.h"
#include "platform/db/typed_text.h"
#include "platform/formats/display_format.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/vcl_values.h"

// A field's data type goes to the display formats as it is.
static_assert(int(ftString) == fdtString && int(ftInteger) == fdtInteger &&
              int(ftBoolean) == fdtBoolean && int(ftFloat) == fdtFloat &&
              int(ftCurrency) == fdtCurrency && int(ftBCD) == fdtBCD && int(ftDate) == fdtDate &&
              int(ftTime) == fdtTime && int(ftDateTime) == fdtDateTime && int(ftMemo) == fdtMemo &&
              int(ftWideString) == fdtWideString);

namespace {

// Writes a control's text into its field as typed text: through the link's handler when there
// is one. A text the field cannot take is reported; the caller then shows the field again.
bool WriteText(TFieldDataLink& link, TField* f, const QString& text) {
    if (!f)
        return false;
    try {
        if (link.OnSetText)
            link.OnSetText(f, text);
        else
            WriteTypedText(*f, text);
        return true;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return false;
    }
}

// The stored row the data set stands on; null when none, or while a new record is inserted.
TRow* CurrentRecord(const TClientDataSet& ds) {
    const int at = ds.RecNo() - 1;
    if (ds.State() == TDataSetState::Insert || at < 0 || at >= static_cast<int>(ds.View().size()))
        return nullptr;
    return ds.View()[at];
}

// The text of an edit with an input mask: none while the mask is not filled in, or when
// nothing but the mask's literals stand in it.
QString MaskedText(const QLineEdit& edit) {
    if (edit.inputMask().isEmpty())
        return edit.text();
    const QString text = edit.text();
    const bool typed =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return edit.hasAcceptableInput() && typed ? text : QString();
}

}  // namespace

QString FieldText(const TField& field, const QVariant& value, bool editing) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (!editing && !field.DisplayFormat.isEmpty()) {
        try {
            return TqxDisplayFormat::Format(field.DisplayFormat, field.DataType(), value);
        } catch (const std::exception&) {
            // A format the value does not fit: the value is shown as it is.
        }
    }
    // A single-precision column keeps seven significant digits; more would show the noise of
    // the double it is read into.
    if (field.ColumnType().AdoType == adSingle && value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d != std::trunc(d))
            return QString::number(d, 'g', 7);
    }
    return FieldValueText(value, field.DataType());
}

// ---- TFieldDataLink
// -------------------------------------------------------------------------------

TField* TFieldDataLink::Field() const {
    TClientDataSet* ds = DataSet();
    return ds && ds->Active() && !FieldName.isEmpty() ? ds->FindField(FieldName) : nullptr;
}

bool TFieldDataLink::CanModify() const {
    const TField* f = Field();
    return f && !f->ReadOnly && !ControlReadOnly && DataSource() && DataSource()->Enabled;
}

bool TFieldDataLink::Edit() {
    if (!CanModify())
        return false;
    TClientDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse) {
        if (!DataSource()->AutoEdit)
            return false;
        try {
            ds->Edit();
        } catch (const EAbort&) {
            return false;
        }
    }
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

void TFieldDataLink::Reset() {
    Modified_ = false;
    Changed();
}

void TFieldDataLink::UpdateRecord() {
    if (!Modified_)
        return;
    Modified_ = false;
    if (OnUpdateData)
        OnUpdateData();
}

void TFieldDataLink::Changed() {
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
    Modified_ = false;
    Changed();
    if (OnStateChange)
        OnStateChange();
}
void TFieldDataLink::DataSetChanged() {
    Modified_ = false;
    Changed();
}
void TFieldDataLink::DataSetScrolled(int) {
    Modified_ = false;
    Changed();
}
void TFieldDataLink::RecordChanged(TField* field) {
    if (!field || field == Field()) {
        Modified_ = false;
        Changed();
    }
}
void TFieldDataLink::EditingChanged() {
    if (OnStateChange)
        OnStateChange();
}
void TFieldDataLink::LayoutChanged() {
    Changed();
}
void TFieldDataLink::UpdateData() {
    UpdateRecord();
}

void TDataControl::SetDataField(const QString& field) {
    Link_.FieldName = field;
    Link_.ActiveChanged();
}

void TDataControl::SetReadOnly(bool readOnly) {
    Link_.ControlReadOnly = readOnly;
}

TDataControl* AsDataControl(QWidget* widget) {
    return dynamic_cast<TDataControl*>(widget);
}

// ---- TDBEdit
// -----------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    Link_.OnDataChange = [this] { Show(); };
    Link_.OnUpdateData = [this] {
        if (!WriteText(Link_, Link_.Field(), MaskedText(*this)))
            Link_.Reset();
    };
    // A change of state only changes whether the text can be edited: the text being typed
    // stays.
    Link_.OnStateChange = [this] {
        const TField* f = Link_.Field();
        QLineEdit::setReadOnly(Link_.ControlReadOnly || !f || f->ReadOnly);
    };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (Link_.Edit())
            Link_.SetModified();
        else
            Link_.Reset();
    });
}

void TDBEdit::SetEditMask(const QString& vclMask) {
    Mask_ = vclMask;
    setInputMask(QtInputMask(vclMask));
    Show();
}

void TDBEdit::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    QLineEdit::setReadOnly(readOnly);
    Show();
}

void TDBEdit::Show() {
    if (Link_.IsModified())
        return;
    const TField* f = Link_.Field();
    const bool canModify = Link_.CanModify();
    // The field's own mask shapes what is typed into it; a field that takes no input shows its
    // display text unmasked.
    const QString mask =
        QtInputMask(!Mask_.isEmpty() ? Mask_ : (canModify ? f->EditMask : QString()));
    const QSignalBlocker block(this);
    if (mask != inputMask())
        setInputMask(mask);
    const QString shown = f ? FieldText(*f, hasFocus() && canModify) : QString();
    // Setting the same text again would lose the selection and the cursor.
    if (shown != text() ||
        (shown.isEmpty() && !inputMask().isEmpty() && f && f->IsNull() && !hasFocus()))
        setText(shown);
    // Like the edits of the forms, one not being typed in shows the beginning of a long text.
    if (!hasFocus())
        setCursorPosition(0);
    QLineEdit::setReadOnly(Link_.ControlReadOnly || !f || f->ReadOnly);
}

void TDBEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && Link_.IsModified()) {
        Link_.Reset();
        selectAll();
        return;
    }
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !Link_.Edit())
        return;
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
    Link_.UpdateRecord();
    QLineEdit::focusOutEvent(e);
    if (!Link_.IsModified())
        Show();
}

void TDBEdit::focusInEvent(QFocusEvent* e) {
    // The text to edit replaces the display text first, so that entering by Tab selects it.
    Show();
    QLineEdit::focusInEvent(e);
}

// ---- memo and rich edit
// ------------------------------------------------------------------------------

namespace {

// Memo and rich edit show and take the field's text the same way; only their widget differs.
template <typename TEdit>
void BindTextEdit(TEdit* edit, TFieldDataLink& link, bool& loading) {
    link.OnDataChange = [edit, &link, &loading] {
        if (link.IsModified())
            return;
        loading = true;
        const TField* f = link.Field();
        edit->setPlainText(f ? f->AsString() : QString());
        edit->TEdit::setReadOnly(link.ControlReadOnly || !f || f->ReadOnly);
        loading = false;
    };
    link.OnUpdateData = [edit, &link] {
        if (!WriteText(link, link.Field(), edit->toPlainText()))
            link.Reset();
    };
    QObject::connect(edit, &TEdit::textChanged, edit, [&link, &loading] {
        if (loading)
            return;
        if (link.Edit())
            link.SetModified();
    });
}

// Escape throws typed text away; typing into a field that cannot change is swallowed.
// Returns true when the key was handled.
template <typename TEdit>
bool TextEditKey(TEdit* edit, TFieldDataLink& link, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && link.IsModified()) {
        link.Reset();
        return true;
    }
    return !edit->isReadOnly() && !e->text().isEmpty() && !link.Edit();
}

}  // namespace

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    BindTextEdit<QPlainTextEdit>(this, Link_, Loading_);
}

void TDBMemo::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    QPlainTextEdit::setReadOnly(readOnly);
}

void TDBMemo::keyPressEvent(QKeyEvent* e) {
    if (!TextEditKey<QPlainTextEdit>(this, Link_, e))
        QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e) {
    Link_.UpdateRecord();
    QPlainTextEdit::focusOutEvent(e);
}

TDBRichEdit::TDBRichEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    BindTextEdit<QTextEdit>(this, Link_, Loading_);
}

void TDBRichEdit::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    QTextEdit::setReadOnly(readOnly);
}

void TDBRichEdit::keyPressEvent(QKeyEvent* e) {
    if (!TextEditKey<QTextEdit>(this, Link_, e))
        QTextEdit::keyPressEvent(e);
}

void TDBRichEdit::focusOutEvent(QFocusEvent* e) {
    Link_.UpdateRecord();
    QTextEdit::focusOutEvent(e);
}

// ---- combo box
// -----------------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    Link_.OnDataChange = [this] {
        if (Link_.IsModified())
            return;
        Loading_ = true;
        const TField* f = Link_.Field();
        setEditText(f ? f->AsString() : QString());
        setEnabled(f != nullptr);
        Loading_ = false;
    };
    Link_.OnUpdateData = [this] {
        if (!WriteText(Link_, Link_.Field(), currentText()))
            Link_.Reset();
    };
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (Loading_)
            return;
        if (Link_.Edit())
            Link_.SetModified();
        else
            Link_.Reset();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (Link_.Edit()) {
            Link_.SetModified();
            Link_.UpdateRecord();
        }
    });
}

void TDBComboBox::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
}

void TDBComboBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && Link_.IsModified()) {
        Link_.Reset();
        return;
    }
    if (Link_.ControlReadOnly && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down))
        return;
    QComboBox::keyPressEvent(e);
}

void TDBComboBox::focusOutEvent(QFocusEvent* e) {
    Link_.UpdateRecord();
    QComboBox::focusOutEvent(e);
}

// ---- check box
// ------------------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
    Link_.OnDataChange = [this] { Show(); };
}

void TDBCheckBox::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
}

void TDBCheckBox::Show() {
    const TField* f = Link_.Field();
    const QSignalBlocker block(this);
    if (!f || f->IsNull()) {
        setChecked(false);
        return;
    }
    if (f->DataType() == ftBoolean) {
        setChecked(f->AsBoolean());
        return;
    }
    const QString v = f->AsString();
    for (const QString& c : ValueChecked.split(u';')) {
        if (v.compare(c, Qt::CaseInsensitive) == 0) {
            setChecked(true);
            return;
        }
    }
    setChecked(false);
}

void TDBCheckBox::nextCheckState() {
    if (!Link_.Edit())
        return;
    TField* f = Link_.Field();
    const bool checked = !isChecked();
    try {
        if (f->DataType() == ftBoolean)
            f->SetValue(checked);
        else
            f->SetAsString((checked ? ValueChecked : ValueUnchecked).section(u';', 0, 0));
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    }
    Show();
}

// ---- lookup combo box
// -------------------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    ListLink_.Owner = this;
    Link_.OnDataChange = [this] { Show(); };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (Loading_ || index < 0 || index >= Keys_.size())
            return;
        if (!Link_.Edit()) {
            Show();
            return;
        }
        try {
            Link_.Field()->SetValue(Keys_[index]);
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
        }
    });
}

TDBLookupComboBox::~TDBLookupComboBox() {
    ListLink_.SetDataSource(nullptr);
}

void TDBLookupComboBox::SetListSource(TDataSource* source) {
    ListLink_.SetDataSource(source);
}

void TDBLookupComboBox::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
}

void TDBLookupComboBox::LoadList() {
    Loading_ = true;
    clear();
    Keys_.clear();
    TClientDataSet* list = ListLink_.DataSet();
    if (list && list->Active()) {
        TField* key = list->FindField(KeyField);
        QList<TField*> shown;
        for (const QString& name : ListField.split(u';', Qt::SkipEmptyParts)) {
            if (TField* f = list->FindField(name.trimmed()))
                shown << f;
        }
        if (shown.isEmpty() && key)
            shown << key;
        const int showIndex = std::clamp(ListFieldIndex, 0, std::max<int>(0, shown.size() - 1));
        if (key) {
            for (TRow* row : list->View()) {
                Keys_ << row->Value(key->Index());
                QStringList parts;
                // The column named by ListFieldIndex comes first; the others follow it.
                parts << row->Value(shown[showIndex]->Index()).toString();
                for (int i = 0; i < shown.size(); ++i) {
                    if (i != showIndex)
                        parts << row->Value(shown[i]->Index()).toString();
                }
                addItem(parts.join(QStringLiteral("  ")));
            }
        }
    }
    Loading_ = false;
    Show();
}

void TDBLookupComboBox::Show() {
    Loading_ = true;
    const TField* f = Link_.Field();
    int at = -1;
    if (f && !f->IsNull()) {
        const QString v = f->AsString();
        for (int i = 0; i < Keys_.size(); ++i) {
            if (Keys_[i].toString() == v) {
                at = i;
                break;
            }
        }
    }
    setCurrentIndex(at);
    Loading_ = false;
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* e) {
    // Del clears the field.
    if (e->key() == Qt::Key_Delete) {
        if (Link_.Edit()) {
            Link_.Field()->Clear();
            Show();
        }
        return;
    }
    if (!Link_.CanModify())
        return;
    QComboBox::keyPressEvent(e);
}

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
    Link_.OnDataChange = [this] {
        const TField* f = Link_.Field();
        setText(f ? FieldText(*f, false) : QString());
    };
}

// ---- navigator
// ----------------------------------------------------------------------------------------------

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const char* const kTexts[] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✓", "✕", "↻"};
    static const char* const kHints[] = {"第一条", "上一条", "下一条", "最后一条", "插入",
                                         "删除",   "编辑",   "保存",   "取消",     "刷新"};
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(kTexts[i]));
        b->setToolTip(QString::fromUtf8(kHints[i]));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        Buttons_[i] = b;
        connect(b, &QToolButton::clicked, this,
                [this, i] { Click(static_cast<TNavigateButton>(i)); });
    }
    Link_.OnDataChange = [this] { UpdateButtons(); };
    Link_.OnStateChange = [this] { UpdateButtons(); };
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateButton>& buttons) {
    for (int i = 0; i < 10; ++i)
        Buttons_[i]->setVisible(buttons.contains(static_cast<TNavigateButton>(i)));
}

QList<TNavigateButton> TDBNavigator::VisibleButtons() const {
    QList<TNavigateButton> v;
    for (int i = 0; i < 10; ++i) {
        if (!Buttons_[i]->isHidden())
            v << static_cast<TNavigateButton>(i);
    }
    return v;
}

void TDBNavigator::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
    TClientDataSet* ds = Link_.DataSet();
    const bool active = ds && ds->Active();
    const bool editing =
        active && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
    const bool canModify = active && !Link_.ControlReadOnly;
    const bool atFirst = !active || ds->IsEmpty() || ds->RecNo() <= 1;
    const bool atLast = !active || ds->IsEmpty() || ds->RecNo() >= ds->RecordCount();
    Button(TNavigateButton::First)->setEnabled(!atFirst);
    Button(TNavigateButton::Prior)->setEnabled(!atFirst);
    Button(TNavigateButton::Next)->setEnabled(!atLast);
    Button(TNavigateButton::Last)->setEnabled(!atLast);
    Button(TNavigateButton::Insert)->setEnabled(canModify);
    Button(TNavigateButton::Delete)->setEnabled(canModify && !ds->IsEmpty());
    Button(TNavigateButton::Edit)->setEnabled(canModify && !editing);
    Button(TNavigateButton::Post)->setEnabled(canModify && editing);
    Button(TNavigateButton::Cancel)->setEnabled(canModify && editing);
    Button(TNavigateButton::Refresh)->setEnabled(active);
}

void TDBNavigator::Click(TNavigateButton which) {
    TClientDataSet* ds = Link_.DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        switch (which) {
            case TNavigateButton::First:
                ds->First();
                break;
            case TNavigateButton::Prior:
                ds->Prior();
                break;
            case TNavigateButton::Next:
                ds->Next();
                break;
            case TNavigateButton::Last:
                ds->Last();
                break;
            case TNavigateButton::Insert:
                ds->Insert();
                // The new record is typed into at once, in the grid that shows it.
                for (TDBGrid* grid : window()->findChildren<TDBGrid*>())
                    if (grid->isVisible() && grid->Link().DataSet() == ds) {
                        grid->EnterNewRecord();
                        break;
                    }
                break;
            case TNavigateButton::Delete:
                if (!ConfirmDelete || Confirm(QStringLiteral("删除记录吗?")))
                    ds->Delete();
                break;
            case TNavigateButton::Edit:
                ds->Edit();
                break;
            case TNavigateButton::Post:
                ds->Post();
                break;
            case TNavigateButton::Cancel:
                ds->Cancel();
                break;
            case TNavigateButton::Refresh:
                break;
        }
    } catch (const EAbort&) {
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
    }
    UpdateButtons();
}

// ---- grid
// -----------------------------------------------------------------------------------------------------

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetColumns(const QList<TGridColumn>* columns, TFieldDataLink* link) {
    beginResetModel();
    Columns_ = columns;
    Link_ = link;
    endResetModel();
}

void TDataSetModel::Reset() {
    beginResetModel();
    endResetModel();
}

TField* TDataSetModel::FieldOf(int column) const {
    TClientDataSet* ds = Link_ ? Link_->DataSet() : nullptr;
    if (!ds || !ds->Active() || !Columns_ || column < 0 || column >= Columns_->size())
        return nullptr;
    return ds->FindField((*Columns_)[column].FieldName);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    TClientDataSet* ds = Link_ ? Link_->DataSet() : nullptr;
    if (parent.isValid() || !ds || !ds->Active())
        return 0;
    // A record being inserted shows as a row of its own.
    return ds->RecordCount() + (InsertRow() >= 0 ? 1 : 0);
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !Columns_ ? 0 : static_cast<int>(Columns_->size());
}

int TDataSetModel::InsertRow() const {
    TClientDataSet* ds = Link_ ? Link_->DataSet() : nullptr;
    return ds && ds->Active() ? ds->InsertRow() : -1;
}

TRow* TDataSetModel::RowAt(int row) const {
    TClientDataSet* ds = Link_ ? Link_->DataSet() : nullptr;
    const int insert = InsertRow();
    if (!ds || row < 0 || row == insert)
        return nullptr;
    const int at = insert >= 0 && row > insert ? row - 1 : row;
    return at < static_cast<int>(ds->View().size()) ? ds->View()[at] : nullptr;
}

void TDataSetModel::MoveTo(int row) {
    TClientDataSet* ds = Link_ ? Link_->DataSet() : nullptr;
    TRow* target = RowAt(row);
    if (!ds || !target)
        return;
    // Posting an insert moves the rows after it: the row is found again by what it is.
    ds->CheckBrowseMode();
    const auto& view = ds->View();
    const auto it = std::find(view.begin(), view.end(), target);
    if (it != view.end() && it - view.begin() != ds->RecNo() - 1)
        ds->SetRecNo(static_cast<int>(it - view.begin()) + 1);
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    TClientDataSet* ds = Link_->DataSet();
    TField* f = FieldOf(index.column());
    if (!f)
        return QVariant();
    const bool editing = role == Qt::EditRole;
    // The record being edited or inserted shows what is being typed into it.
    if (index.row() == InsertRow() ||
        (ds->State() == TDataSetState::Edit && index.row() == ds->RecNo() - 1))
        return FieldText(*f, editing);
    // Other rows are shown from the store without moving the cursor.
    const TRow* row = RowAt(index.row());
    return row ? FieldText(*f, row->Value(f->Index()), editing) : QString();
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QVariant();
    if (!Columns_ || section >= Columns_->size())
        return QVariant();
    const TGridColumn& c = (*Columns_)[section];
    if (!c.Title.isEmpty())
        return c.Title;
    const TField* f = FieldOf(section);
    return f ? f->DisplayName() : c.FieldName;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField* f = FieldOf(index.column());
    // The grid shows many fields: whether it takes input depends on its source, not on the
    // one field a control link would name.
    const bool editable =
        Link_->DataSource() && Link_->DataSource()->Enabled && !Link_->ControlReadOnly;
    if (f && editable && !GridReadOnly && !f->ReadOnly && !(*Columns_)[index.column()].ReadOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole)
        return false;
    TClientDataSet* ds = Link_->DataSet();
    TField* f = FieldOf(index.column());
    if (!f || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    // A cell left as it was shown writes nothing: a new record it belongs to stays one that
    // nothing was typed into.
    WriteRefused = false;
    if (text == data(index, Qt::EditRole).toString())
        return true;
    try {
        // A cell of another record than the current one makes that record current first.
        const int row = index.row();
        if (row != InsertRow() && RowAt(row) != CurrentRecord(*ds))
            MoveTo(row);
        if (ds->State() == TDataSetState::Browse)
            ds->Edit();
    } catch (const EAbort&) {
        WriteRefused = true;
        return false;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        WriteRefused = true;
        return false;
    }
    const bool written = WriteText(*Link_, f, text);
    WriteRefused = !written;
    return written;
}

namespace {

// Pick lists edit in a drop-down; other cells in a line edit with the field's edit mask.
class TCellDelegate : public QStyledItemDelegate {
  public:
    TCellDelegate(const QList<TGridColumn>* columns, TDBGrid* grid)
        : QStyledItemDelegate(grid), Columns_(columns), Grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = nullptr;
        if (index.column() < Columns_->size() && !(*Columns_)[index.column()].PickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems((*Columns_)[index.column()].PickList);
            editor = box;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            const TField* f = Grid_->Model()->FieldOf(index.column());
            if (auto* line = qobject_cast<QLineEdit*>(editor); line && f && !f->EditMask.isEmpty())
                line->setInputMask(QtInputMask(f->EditMask));
        }
        Grid_->EditorOpened();
        emit Grid_->CellEditorOpened(editor);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->inputMask().isEmpty()) {
            model->setData(index, MaskedText(*line), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  protected:
    // Enter moves on to the next cell, as Tab does.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool popup = qobject_cast<QComboBox*>(editor) &&
                               static_cast<QComboBox*>(editor)->view()->isVisible();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !popup) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    const QList<TGridColumn>* Columns_;
    TDBGrid* Grid_;
};

}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), Model_(new TDataSetModel(this)) {
    setModel(Model_);
    setItemDelegate(new TCellDelegate(&Shown_, this));
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    Link_.OnDataChange = [this] { Refresh(); };
    Link_.OnStateChange = [this] { Refresh(); };
    // Before the record is posted, or the data set goes to another, the cell being edited
    // gives its text to the record it was opened for.
    Link_.OnUpdateData = [this] {
        QWidget* editor = OpenEditor();
        if (!editor || Committing_)
            return;
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    };
    // Moving within the row of a record moves nothing; another row is another record.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                if (Syncing_ || !now.isValid() || now.row() == CursorRow())
                    return;
                TClientDataSet* ds = Link_.DataSet();
                if (!ds || !ds->Active())
                    return;
                GoToRow(now.row(), now.column());
            });
}

void TDBGrid::EditorOpened() {
    TClientDataSet* ds = Link_.DataSet();
    EditedRecord_ = ds ? CurrentRecord(*ds) : nullptr;
    EditedRows_ = Model_->rowCount();
    // The text of the open cell is pending input of the record, as that of an edit is.
    Link_.SetModified();
}

QWidget* TDBGrid::OpenEditor() const {
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    return indexWidget(currentIndex());
}

int TDBGrid::CursorRow() const {
    TClientDataSet* ds = Link_.DataSet();
    if (!ds || !ds->Active())
        return -1;
    const int insert = Model_->InsertRow();
    if (insert >= 0)
        return insert;
    return ds->IsEmpty() ? -1 : ds->RecNo() - 1;
}

bool TDBGrid::GoToRow(int row, int column) {
    bool moved = true;
    if (Model_->RowAt(row)) {
        try {
            // Leaving a record posts it, or drops a new one that nothing was typed into: the
            // rows may move, and the record clicked is found again by what it is.
            Model_->MoveTo(row);
        } catch (const EAbort&) {
            moved = false;
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
            moved = false;
        }
    }
    // The cell highlighted is always in the row of the data set's record.
    FollowCursor(column);
    return moved;
}

bool TDBGrid::Editable() const {
    const TDataSource* source = Link_.DataSource();
    return source && source->Enabled && !Link_.ControlReadOnly && !Model_->GridReadOnly;
}

int TDBGrid::EditableColumn(bool last) const {
    const int row = std::max(0, CursorRow());
    const int n = Model_->columnCount();
    for (int i = 0; i < n; ++i) {
        const int c = last ? n - 1 - i : i;
        if (Model_->flags(Model_->index(row, c)) & Qt::ItemIsEditable)
            return c;
    }
    return -1;
}

void TDBGrid::EnterNewRecord() {
    setFocus();
    FollowCursor(std::max(0, EditableColumn(false)));
}

void TDBGrid::MoveToNextCell(bool backwards, bool edit) {
    TClientDataSet* ds = Link_.DataSet();
    const QModelIndex at = currentIndex();
    if (!ds || !ds->Active() || !at.isValid())
        return;
    const int step = backwards ? -1 : 1;
    int column = at.column() + step;
    while (column >= 0 && column < Model_->columnCount() &&
           !(Model_->flags(Model_->index(at.row(), column)) & Qt::ItemIsEditable))
        column += step;
    if (column >= 0 && column < Model_->columnCount()) {
        setCurrentIndex(Model_->index(at.row(), column));
    } else if (backwards) {
        if (at.row() == 0)
            return;
        if (!GoToRow(at.row() - 1, std::max(0, EditableColumn(true))))
            return;
    } else if (at.row() + 1 < Model_->rowCount()) {
        if (!GoToRow(at.row() + 1, std::max(0, EditableColumn(false))))
            return;
    } else {
        // Past the last row: a new record, unless this one is new and still empty.
        if (!Editable())
            return;
        ds->UpdateRecord();
        if (ds->State() == TDataSetState::Insert && !ds->Modified())
            return;
        try {
            ds->Append();
        } catch (const EAbort&) {
        } catch (const EDatabaseError& e) {
            ShowError(e.Message());
        }
        FollowCursor(std::max(0, EditableColumn(false)));
    }
    const QModelIndex now = currentIndex();
    if (edit && now.isValid() && (Model_->flags(now) & Qt::ItemIsEditable))
        QTableView::edit(now);
}

// A value a cell refuses is reported in a message box while the cell is being committed. The
// box takes the focus from the cell editor, whose focus-out would commit and close it again
// inside the first commit; the editor is closed once, after the first commit is done.
void TDBGrid::commitData(QWidget* editor) {
    if (Committing_)
        return;
    Committing_ = true;
    Model_->WriteRefused = false;
    QTableView::commitData(editor);
    CommitRefused_ = Model_->WriteRefused;
    Committing_ = false;
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (Committing_)
        return;
    const bool next = hint == QAbstractItemDelegate::EditNextItem ||
                      hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
    // What was written may have moved the record (a post re-sorts the rows): the current
    // cell goes where the record is before anything else.
    if (RefreshPending_)
        Refresh();
    if (!next)
        return;
    // Tab and Enter go on to the next cell that takes input, from row to row and past the last
    // into a new record; a refused value keeps the cell.
    const bool refused = CommitRefused_;
    CommitRefused_ = false;
    if (!refused)
        MoveToNextCell(hint == QAbstractItemDelegate::EditPreviousItem, true);
}

void TDBGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && at.isValid() && at.row() != CursorRow()) {
        // The record of the row clicked becomes current first. When that moved the rows (a
        // new record dropped or posted into its place), the click is done: what lies under
        // the pointer now is not what was clicked.
        const TRow* clicked = Model_->RowAt(at.row());
        GoToRow(at.row(), at.column());
        if (!clicked || Model_->RowAt(at.row()) != clicked || currentIndex().row() != at.row()) {
            setFocus();
            e->accept();
            return;
        }
    }
    QTableView::mousePressEvent(e);
}

void TDBGrid::keyPressEvent(QKeyEvent* e) {
    TClientDataSet* ds = Link_.DataSet();
    if (!ds || !ds->Active() || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(e);
        return;
    }
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!plain)
                break;
            MoveToNextCell(e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier),
                           false);
            e->accept();
            return;
        case Qt::Key_Down:
            // Down on the last row opens a new record, unless it is one that is still empty.
            if (plain && CursorRow() == Model_->rowCount() - 1 && Editable()) {
                ds->UpdateRecord();
                if (ds->State() != TDataSetState::Insert || ds->Modified()) {
                    try {
                        ds->Append();
                    } catch (const EAbort&) {
                    } catch (const EDatabaseError& err) {
                        ShowError(err.Message());
                    }
                    FollowCursor(std::max(0, EditableColumn(false)));
                }
                e->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            // Esc throws away what was typed into the record; a new one goes with it.
            if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) {
                ds->Cancel();
                FollowCursor();
                e->accept();
                return;
            }
            break;
        default:
            break;
    }
    QTableView::keyPressEvent(e);
}

void TDBGrid::SetDataSource(TDataSource* source) {
    TDataControl::SetDataSource(source);
    ColumnsChanged();
}

void TDBGrid::SetColumns(const QList<TGridColumn>& columns) {
    Columns_ = columns;
    ColumnsChanged();
}

void TDBGrid::ColumnsChanged() {
    Shown_.clear();
    if (Columns_.isEmpty()) {
        TClientDataSet* ds = Link_.DataSet();
        if (ds && ds->Active()) {
            for (int i = 0; i < ds->FieldCount(); ++i) {
                if (ds->Field(i)->Visible)
                    Shown_.append({ds->Field(i)->FieldName(), QString(), 80, {}, false, true});
            }
        }
    } else {
        for (const TGridColumn& c : Columns_) {
            if (c.Visible)
                Shown_.append(c);
        }
    }
    Model_->SetColumns(&Shown_, &Link_);
    for (int i = 0; i < Shown_.size(); ++i)
        setColumnWidth(i, Shown_[i].Width);
    FollowCursor();
}

void TDBGrid::SetRowSelect(bool rowSelect) {
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
}

void TDBGrid::SetReadOnly(bool readOnly) {
    TDataControl::SetReadOnly(readOnly);
    Model_->GridReadOnly = readOnly;
}

void TDBGrid::Refresh() {
    // An open cell editor keeps its index while its record stands where it did (its own
    // value is being written, or typing put the record into edit state); the grid catches up
    // once it is closed. Anything else changed the rows under it: it is closed, its text
    // having gone to its record before, if it had any.
    if (QWidget* editor = OpenEditor()) {
        TClientDataSet* ds = Link_.DataSet();
        const bool same = Committing_ || (ds && CurrentRecord(*ds) == EditedRecord_ &&
                                          Model_->rowCount() == EditedRows_);
        if (same) {
            RefreshPending_ = true;
            return;
        }
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    RefreshPending_ = false;
    if (Columns_.isEmpty() && Shown_.isEmpty()) {
        ColumnsChanged();
        return;
    }
    // A reset forgets the current cell; the cursor's new row keeps the column the clerk is in.
    const int column = currentIndex().column();
    Model_->Reset();
    for (int i = 0; i < Shown_.size(); ++i)
        setColumnWidth(i, Shown_[i].Width);
    FollowCursor(column);
}

void TDBGrid::FollowCursor(int column) {
    TClientDataSet* ds = Link_.DataSet();
    if (!ds || !ds->Active())
        return;
    const int insert = Model_->InsertRow();
    const int row = insert >= 0 ? insert : ds->RecNo() - 1;
    if (row < 0)
        return;
    Syncing_ = true;
    setCurrentIndex(
        Model_->index(row, std::max(0, column >= 0 ? column : currentIndex().column())));
    Syncing_ = false;
}

// ---- control grid
// -----------------------------------------------------------------------------------------

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent)
    : QWidget(parent), Panel_(new QWidget(this)), Bar_(new QScrollBar(Qt::Vertical, this)) {
    Panel_->setObjectName(QStringLiteral("CtrlGridPanel"));
    Link_.OnDataChange = [this] {
        TClientDataSet* ds = Link_.DataSet();
        Syncing_ = true;
        const int count = ds && ds->Active() ? ds->RecordCount() : 0;
        Bar_->setRange(1, std::max(1, count));
        Bar_->setValue(ds && ds->Active() ? std::max(1, ds->RecNo()) : 1);
        Syncing_ = false;
    };
    connect(Bar_, &QScrollBar::valueChanged, this, [this](int v) {
        TClientDataSet* ds = Link_.DataSet();
        if (Syncing_ || !ds || !ds->Active() || v == ds->RecNo())
            return;
        try {
            ds->SetRecNo(v);
        } catch (const EAbort&) {
        }
    });
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = Bar_->sizeHint().width();
    Bar_->setGeometry(width() - w, 0, w, height());
    Panel_->setGeometry(0, 0, width() - w, height());
}

// ---- picture
// ------------------------------------------------------------------------------------------------

TDBImage::TDBImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    Link_.OnDataChange = [this] { Show(); };
}

void TDBImage::Show() {
    const TField* f = Link_.Field();
    Picture_ = QPixmap();
    if (f && !f->IsNull())
        Picture_.loadFromData(f->Value().toByteArray());
    if (Picture_.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    setPixmap(Stretch ? Fitted() : Picture_);
}

void TDBImage::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    if (Stretch && !Picture_.isNull())
        setPixmap(Fitted());
}

QPixmap TDBImage::Fitted() const {
    // As many pixels as the screen shows in the label, so that a scaled screen shows it sharp.
    const qreal ratio = devicePixelRatioF();
    QPixmap fitted = Picture_.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    return fitted;
}

void TDBImage::PasteFromClipboard() {
    bool allow = true;
    if (OnPasteQuery)
        OnPasteQuery(this, allow);
    if (!allow)
        return;
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull() || !Link_.Edit())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Link_.Field()->SetValue(bytes);
    Show();
}

void TDBImage::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (e->key() == Qt::Key_Delete && Link_.Edit()) {
        Link_.Field()->Clear();
        Show();
        return;
    }
    QLabel::keyPressEvent(e);
}
