/*
 * Binds a sheet field to its widget: TFieldBinding installs itself as an event filter, colours
 * read-only controls, sets date masks and list items, and routes text a control writes back to the
 * field through TakeText. BindField drops any earlier binding of the field before making the new
 * one, and the constructor runs BindCommon and then at most one step chosen by the field's class.
 * At run time eventFilter turns double-clicks, focus changes and key presses into field calls:
 * Enter and Leave, the phrase command, Enter moving on like Tab, checks on numeric input and Ctrl
 * shortcuts that type numerals. Grids send each cell to the field of its column through
 * FieldOfSameSheet.
 */
#include "sheets/binding/field_binding.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/vcl_values.h"
#include "sheets/binding/file_preview.h"
#include "sheets/calc_fields.h"
#include "sheets/dic_field.h"
#include "sheets/impdoc_fields.h"
#include "sheets/kinds.h"
#include "sheets/ref_fields.h"
#include "sheets/sheet.h"
#include "sheets/sheet_data.h"

namespace {

// Moves the focus on as Tab would. A memo takes Tab as a character of its text, so for the
// while it lets Tab move the focus.
void FocusNextControl(QWidget* w) {
    // The Tab is sent to the widget itself; for a memo its own flag is put back afterwards, so
    // typing Tab into it later still works as before.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    const auto send = [&](auto* memo) {
        const bool was = memo->tabChangesFocus();
        memo->setTabChangesFocus(true);
        QApplication::sendEvent(memo, &tab);
        memo->setTabChangesFocus(was);
    };
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        send(p);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        send(t);
    else
        QApplication::sendEvent(w, &tab);
}

// A cell edits the grid's current record: the record enters edit state before text goes in.
bool EditGridRecord(TDBGrid* grid) {
    TClientDataSet* ds = grid->Link().DataSet();
    // Only an active data set can take text; a record in browse state is put into edit state, and
    // any other state counts as ready as it is.
    if (!ds || !ds->Active())
        return false;
    try {
        if (ds->State() == TDataSetState::Browse)
            ds->Edit();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return false;
    }
}

void InsertText(QWidget* control, const QString& text) {
    // Text goes in through the clipboard and the control's paste, so it lands at the cursor,
    // replacing any selection, and stays on the clipboard afterwards; a combo box pastes into its
    // line edit, other widgets get nothing.
    QApplication::clipboard()->setText(text);
    if (auto* box = qobject_cast<QComboBox*>(control))
        control = box->lineEdit();
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->paste();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        p->paste();
    else if (auto* t = qobject_cast<QTextEdit*>(control))
        t->paste();
}

}  // namespace

QColor DesignColor(const QVariant& value) {
    // A null design colour gives an invalid QColor, which BindCommon takes as keeping the
    // palette's own colour.
    return value.isNull() ? QColor() : VclColor(value.toLongLong());
}

void BindField(TCustomField& field, QWidget* control, TSheetView& view) {
    // The binding of another control goes first, with its event filters.
    field.Control.reset();
    field.Control = std::make_unique<TFieldBinding>(field, control, view);
}

TFieldBinding::TFieldBinding(TCustomField& field, QWidget* control, TSheetView& view)
    : F_(field), Control_(control), View_(view) {
    BindCommon();
    // Only the first class that matches gets its step, so the order of these tests decides for a
    // field of more than one listed kind.
    if (dynamic_cast<TSysDateField*>(&F_))
        BindSysDate();
    else if (dynamic_cast<TBrowseField*>(&F_))
        BindBrowse();
    else if (dynamic_cast<TBrowseDetailField*>(&F_))
        BindBrowseDetail();
    else if (dynamic_cast<TCheckField*>(&F_))
        BindCheck(true);
    else if (dynamic_cast<TImpDocCheckField*>(&F_))
        BindCheck(false);
    else if (dynamic_cast<TDicTableField*>(&F_))
        BindDictionary();
}

TFieldBinding::~TFieldBinding() {
    // A control already destroyed is not touched.
    if (!Control_)
        return;
    Control_->removeEventFilter(this);
    if (auto* view = qobject_cast<QAbstractItemView*>(Control_.data()))
        view->viewport()->removeEventFilter(this);
}

void TFieldBinding::TakeFocus() {
    if (Control_)
        Control_->setFocus();
}

void TFieldBinding::SetEditable(bool editable) {
    // Only data controls take this; other widgets keep their state.
    if (auto* dc = dynamic_cast<TDataControl*>(Control_.data()))
        dc->SetReadOnly(!editable);
}

bool TFieldBinding::ShowFile(const QString& path) {
    auto* preview = qobject_cast<TFilePreview*>(Control_.data());
    // A control that is not a file preview reports success.
    return !preview || preview->ShowFile(path);
}

void TFieldBinding::TakeText(TCustomField& field, TField* column, const QString& text,
                             QWidget* control) {
    // Nothing more happens when the field takes the text or there is no control; a refusal gives
    // the focus back.
    if (field.TakeTypedText(column, text) || !control)
        return;
    // The control is still giving the focus away; it takes it back once that is done.
    QMetaObject::invokeMethod(
        control, [control] { control->setFocus(); }, Qt::QueuedConnection);
}

void TFieldBinding::BindCommon() {
    QWidget* control = Control_;
    TCustomSheet* sheet = SheetOf(F_);
    control->installEventFilter(this);
    // A grid's mouse events reach its viewport.
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        view->viewport()->installEventFilter(this);
    // Grids keep their visibility; other controls show only when the field is visible and the
    // control was not hidden already.
    if (!qobject_cast<QAbstractItemView*>(control))
        control->setVisible(F_.Visible && !control->isHidden());
    // Read-only fields get the sheet's design colours, each falling back to the palette's button
    // colours when not set.
    if (F_.ReadOnly && sheet) {
        QPalette pal = control->palette();
        const QColor foreColor = DesignColor(sheet->FieldForeColor);
        const QColor backColor = DesignColor(sheet->FieldBackColor);
        const QColor fore = foreColor.isValid() ? foreColor : pal.color(QPalette::ButtonText);
        const QColor back = backColor.isValid() ? backColor : pal.color(QPalette::Button);
        pal.setColor(QPalette::Text, fore);
        pal.setColor(QPalette::WindowText, fore);
        pal.setColor(QPalette::Base, back);
        control->setPalette(pal);
    }
    F_.ApplyDisplayFormat();
    if (auto* edit = dynamic_cast<TDBEdit*>(control); edit && F_.DataTypeID == kDataDateTime) {
        // More than 10 characters of CharInfo means a time part: 16 characters gives yyyy-MM-dd
        // hh:mm, 10 gives yyyy-MM-dd.
        const bool withTime = F_.CharInfo.size() > 10;
        if (TField* f = F_.OwnColumn()) {
            f->DisplayFormat =
                withTime ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd");
            f->EditMask =
                withTime ? QStringLiteral("9999-99-99 99:99") : QStringLiteral("9999-99-99");
        }
        // The edit's own mask is set only when the field is writable; the column's format and mask
        // are set either way.
        if (!F_.ReadOnly)
            edit->SetEditMask(withTime ? QStringLiteral("9999-99-99 99:99;1;_")
                                       : QStringLiteral("9999-99-99;1;_"));
    }
    // The items are refilled from ListTypeContent split on commas, keeping the text shown before
    // the refill.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && !F_.ListTypeContent.isEmpty()) {
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(SplitListText(F_.ListTypeContent, u','));
        combo->setEditText(current);
    }
    // A grid is bound as a grid only with a sheet; otherwise it goes on to the data-control test.
    if (auto* grid = dynamic_cast<TDBGrid*>(control); grid && sheet) {
        BindGrid(grid);
    } else if (auto* dc = dynamic_cast<TDataControl*>(control)) {
        // Text a data control writes goes through TakeText, so the field may refuse it.
        dc->Link().OnSetText = [this, control](TField* column, const QString& text) {
            TakeText(F_, column, text, control);
        };
    }
    // Typing marks the sheet modified at once.
    const auto modified = [this] {
        // Only a focused control marks the sheet, so values filled in by code do not.
        if (F_.Sheet && Control_ && Control_->hasFocus())
            F_.Sheet->SetModified(true);
    };
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        connect(e, &QLineEdit::textEdited, this, [this, e, modified](const QString& text) {
            modified();
            // Emptying a date mask clears the column.
            if (text == u"--" && e->inputMask().startsWith(u"0000-00-00")) {
                if (TField* f = F_.OwnColumn(); f && !f->ReadOnly && !F_.ReadOnly) {
                    try {
                        f->Clear();
                    } catch (...) {
                        // The mask is shown empty; the column is checked again when the record is
                        // posted.
                    }
                }
            }
        });
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(control)) {
        connect(m, &QPlainTextEdit::textChanged, this, modified);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        connect(c, &QComboBox::editTextChanged, this, modified);
    }
}

void TFieldBinding::BindGrid(TDBGrid* grid) {
    // allReadOnly starts true only for a grid with columns and stays true only while every column
    // maps to a read-only data set column; an unknown column makes it false.
    bool allReadOnly = !grid->Columns().isEmpty();
    TSheetData* d = F_.Data();
    for (TGridColumn& c : grid->Columns()) {
        // A column naming a field of the same sheet gets that field's pick list and display
        // format.
        if (TCustomField* f = d ? F_.FieldOfSameSheet(c.FieldName) : nullptr) {
            if (!f->ListTypeContent.isEmpty())
                c.PickList = SplitListText(f->ListTypeContent, u',');
            f->ApplyDisplayFormat();
        }
        TField* col = d ? d->DataSet.FindField(c.FieldName) : nullptr;
        allReadOnly = allReadOnly && col && col->ReadOnly;
    }
    grid->ColumnsChanged();
    // The grid is only ever made read-only here, never writable again.
    if (allReadOnly)
        grid->SetReadOnly(true);
    // A cell takes what is typed as the field of its column would.
    grid->Link().OnSetText = [this, grid](TField* column, const QString& text) {
        // A column with no field of its own is written straight through WriteColumnText.
        if (TCustomField* f = F_.FieldOfSameSheet(column->FieldName()))
            TakeText(*f, column, text, grid);
        else
            WriteColumnText(column, text);
    };
    // The keys of a cell editor are the grid's (Chinese numerals).
    connect(grid, &TDBGrid::CellEditorOpened, this,
            [this](QWidget* editor) { editor->installEventFilter(this); });
}

// ---- kinds --------------------------------------------------------------------------------------

void TFieldBinding::BindSysDate() {
    auto& field = static_cast<TSysDateField&>(F_);
    // The mask follows WithTime; a field kept writable gets the mask with the ;1;_ suffix, any
    // other an empty mask.
    const QString mask =
        field.WithTime() ? QStringLiteral("9999-99-99 99:99") : QStringLiteral("9999-99-99");
    if (TField* f = field.OwnColumn()) {
        f->DisplayFormat =
            field.WithTime() ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd");
        f->EditMask = mask;
    }
    field.ApplyColumnFlags();
    if (auto* edit = dynamic_cast<TDBEdit*>(Control_.data()))
        edit->SetEditMask(field.KeepWritable() ? mask + QStringLiteral(";1;_") : QString());
}

void TFieldBinding::BindBrowse() {
    auto& field = static_cast<TBrowseField&>(F_);
    QWidget* control = Control_;
    auto* dc = dynamic_cast<TDataControl*>(control);
    // Only a data control that is not a grid, for a field with a source name, is bound to the
    // source; others keep the common binding.
    if (!dc || dynamic_cast<TDBGrid*>(control) || field.SourceFieldName.isEmpty())
        return;
    if (auto* edit = dynamic_cast<TDBEdit*>(control))
        edit->SetEditMask(QString());
    TSheetData* source = field.SourceData();
    // With no source table the control is detached and a line edit cleared, so it shows nothing.
    if (!source) {
        dc->SetDataSource(nullptr);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->clear();
        return;
    }
    // A date source column with no format of its own gets a date-only one; an existing format is
    // kept.
    if (field.DataTypeID == kDataDateTime) {
        if (TField* f = source->DataSet.FindField(field.SourceFieldName);
            f && f->DisplayFormat.isEmpty())
            f->DisplayFormat = QStringLiteral("yyyy-MM-dd");
    }
    dc->SetDataField(field.SourceFieldName);
    dc->SetDataSource(&source->DataSource);
    // The control shows the source table's column and is always read-only.
    dc->SetReadOnly(true);
    // The sheet shows its current record from the start.
    if (TSheetData* main = field.Sheet ? field.Sheet->MainData() : nullptr;
        main && main->IsMultiRecord())
        field.FollowMasterRecord(main->CurDetailNum);
}

void TFieldBinding::BindBrowseDetail() {
    auto& field = static_cast<TBrowseDetailField&>(F_);
    auto* grid = dynamic_cast<TDBGrid*>(Control_.data());
    TCustomSheet* sheet = SheetOf(field);
    if (!grid || !sheet)
        return;
    // Columns naming a field with a source name are renamed to that source column and made
    // read-only; other columns are left as they are.
    for (TGridColumn& c : grid->Columns()) {
        const int i = sheet->IndexOfFieldName(c.FieldName);
        if (i >= 0 && !sheet->Field(i)->SourceFieldName.isEmpty()) {
            c.FieldName = sheet->Field(i)->SourceFieldName;
            c.ReadOnly = true;
        }
    }
    TSheetData* source = field.SourceData();
    // With no source the grid is left without data.
    grid->SetDataSource(source ? &source->DataSource : nullptr);
    grid->ColumnsChanged();
    // The rows belong to another sheet: this grid neither edits nor adds them.
    grid->SetReadOnly(true);
}

void TFieldBinding::BindCheck(bool radio) {
    auto* box = dynamic_cast<TDBCheckBox*>(Control_.data());
    if (!box)
        return;
    // Checked and unchecked are written as 1 and 0; the link is refreshed after they change.
    box->ValueChecked = QStringLiteral("1");
    box->ValueUnchecked = QStringLiteral("0");
    box->Link().ActiveChanged();
    // Only TCheckField boxes act as radio buttons; TImpDocCheckField boxes stay independent.
    if (radio)
        connect(box, &QCheckBox::clicked, this, [this, box] { BoxClicked(box); });
}

void TFieldBinding::BoxClicked(QCheckBox* box) {
    auto* group = qobject_cast<QGroupBox*>(box->parentWidget());
    // Only a click that checks a focused box inside a group box clears the others.
    if (!group || !box->hasFocus() || !box->isChecked())
        return;
    // The boxes of a group box behave as radio buttons.
    for (TDBCheckBox* other : group->findChildren<TDBCheckBox*>(Qt::FindDirectChildrenOnly)) {
        if (other == box || !other->isChecked())
            continue;
        // The blocker keeps the other box from emitting signals while it is unchecked.
        const QSignalBlocker block(other);
        other->setChecked(false);
        if (TField* f = other->Field()) {
            try {
                // Each other box writes 0 straight into its column, putting its data set into edit
                // state.
                f->DataSet()->Edit();
                f->SetAsString(QStringLiteral("0"));
            } catch (...) {
                // The other box keeps its value; the record's post reports why.
            }
        }
    }
}

void TFieldBinding::BindDictionary() {
    auto& field = static_cast<TDicTableField&>(F_);
    auto* combo = dynamic_cast<TDBLookupComboBox*>(Control_.data());
    // Only a lookup combo box of a field that has a dictionary is bound here.
    if (!combo || !field.HasDictionary())
        return;
    try {
        combo->KeyField = field.KeyField;
        combo->ListField = field.ListFields;
        combo->ListFieldIndex = field.DisplayIndex;
        combo->SetListSource(&field.DicSource);
        combo->LoadList();
        const QFontMetrics metrics(combo->font());
        // The list gets at least the width of DropDownWidth letters S plus one average character;
        // with DropDownWidth 10 that is ten S advances plus one, and only the drop-down list
        // widens, not the box.
        const int pixels = metrics.horizontalAdvance(QString(field.DropDownWidth, u'S')) +
                           metrics.averageCharWidth();
        if (combo->width() < pixels)
            combo->view()->setMinimumWidth(pixels);
    } catch (...) {
        // Any failure detaches the combo box from its data source.
        combo->SetDataSource(nullptr);
    }
}

// ---- events -------------------------------------------------------------------------------------

void TFieldBinding::DoubleClicked() {
    // A grid passes the double-click to the field of the column clicked.
    auto* grid = dynamic_cast<TDBGrid*>(Control_.data());
    if (!grid) {
        F_.DoubleClicked();
        return;
    }
    if (!F_.Sheet || !F_.Data())
        return;
    // The current index counts visible columns only, so visible columns are counted until the
    // clicked one: with A hidden, B and C shown and index 1, C's field is called.
    const int column = grid->currentIndex().column();
    int shown = -1;
    for (const TGridColumn& c : grid->Columns()) {
        if (!c.Visible || ++shown != column)
            continue;
        // Neither the grid's own field nor a column without a field is called.
        if (TCustomField* f = F_.FieldOfSameSheet(c.FieldName); f && f != &F_)
            f->DoubleClicked();
        return;
    }
}

bool TFieldBinding::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    // Double-clicks are passed on to DoubleClicked but never consumed.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (Control_)
            DoubleClicked();
        return false;
    }
    // A check box entered is a check box about to be changed.
    if (event->type() == QEvent::FocusIn && watched == Control_ &&
        (dynamic_cast<TCheckField*>(&F_) || dynamic_cast<TImpDocCheckField*>(&F_)) && F_.Sheet)
        F_.Sheet->SetModified(true);
    // Focus on the control itself drives Enter and Leave; focus lost to a popup or to another
    // window does not count as leaving.
    if (watched == Control_ && event->type() == QEvent::FocusIn) {
        F_.Enter();
    } else if (watched == Control_ && event->type() == QEvent::FocusOut) {
        // A menu, or a dialog of the command itself, does not take the clerk out of the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            F_.Leave();
    }
    // The keys of a grid reach it, its viewport (those its cell editor leaves) and its cell
    // editor; an open cell editor follows the rules of the grid.
    auto* view = qobject_cast<QAbstractItemView*>(Control_.data());
    // inGrid covers the grid and every widget inside it; cellEditor is any of those other than the
    // grid and its viewport.
    const bool inGrid = view && (w == view || view->isAncestorOf(w));
    const bool cellEditor = inGrid && w != view && w != view->viewport();
    auto* grid = dynamic_cast<TDBGrid*>(view);
    // Focus events end here: a text control that is not a cell editor, on a sheet with a host,
    // sets the phrase command, with an action that selects a phrase for this field only on entry
    // into an editable field of an editable sheet, and with none otherwise.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool text = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                          qobject_cast<QTextEdit*>(w);
        TCustomSheet* sheet = SheetOf(F_);
        if (text && !cellEditor && sheet && sheet->Host) {
            const bool enter = event->type() == QEvent::FocusIn && !F_.ReadOnly &&
                               sheet->Editable && !sheet->ReadOnly;
            View_.SetCommand(
                kCmdPhrase, true,
                enter ? std::function<void()>([this] { F_.Sheet->SheetHost()->SelectPhrase(F_); })
                      : std::function<void()>(),
                enter);
        }
        return false;
    }
    // Past focus, only key presses are handled.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool memo = qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
    // Enter moves on, as Tab does; in a memo Ctrl+Enter is the line break.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inGrid) {
        if (memo && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl is dropped and the event passed on, so the memo sees a plain Enter and breaks
            // the line.
            key->setModifiers(key->modifiers() & ~Qt::ControlModifier);
            return false;
        }
        // Plain Enter is consumed once the focus has moved.
        FocusNextControl(w);
        return true;
    }
    const int type = F_.DataTypeID;
    auto* edit = qobject_cast<QLineEdit*>(w);
    // Numeric line edits outside grid cells reject +, a point in an integer field, and a paste
    // whose trimmed clipboard is empty or not a number of the field's kind: pasting " 12.5 " is
    // blocked in an integer field and let through in a float one.
    if (edit && !cellEditor && (type == kDataInteger || type == kDataFloat || type == kDataFixed)) {
        if (key->text() == u"+" || (type == kDataInteger && key->text() == u"."))
            return true;
        if (key->matches(QKeySequence::Paste)) {
            const QString clip = QApplication::clipboard()->text().trimmed();
            bool ok = false;
            if (type == kDataInteger)
                clip.toLongLong(&ok);
            else
                clip.toDouble(&ok);
            if (clip.isEmpty() || !ok)
                return true;
        }
    }
    // Ctrl with a digit writes a Chinese numeral into wide text; in a grid into the cell being
    // edited, by the type of its column.
    const TField* f = !inGrid              ? F_.OwnColumn()
                      : cellEditor && grid ? grid->Model()->FieldOf(grid->currentIndex().column())
                                           : nullptr;
    const bool wide = f && (f->DataType() == ftWideString || f->DataType() == ftMemo);
    // Ctrl with a digit writes that digit's entry of kDigits; with Alt too, digits 1 to 9 write
    // from kRoman and 0 writes nothing; Ctrl with the period writes a fixed character; other Ctrl
    // keys pass on.
    if (wide && (key->modifiers() & Qt::ControlModifier)) {
        static const char* const kDigits[] = {"零", "一", "二", "三", "四",
                                              "五", "六", "七", "八", "九"};
        static const char* const kRoman[] = {"", "Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ"};
        const int k = key->key();
        QString text;
        if (k >= Qt::Key_0 && k <= Qt::Key_9) {
            const int d = k - Qt::Key_0;
            if (!(key->modifiers() & Qt::AltModifier))
                text = QString::fromUtf8(kDigits[d]);
            else if (d >= 1)
                text = QString::fromUtf8(kRoman[d]);
        } else if (k == Qt::Key_Period) {
            text = QStringLiteral("点");
        } else {
            return false;
        }
        // In a grid the record must first enter edit state; a refused edit types nothing, yet the
        // key is still consumed.
        if (!text.isEmpty() && (!inGrid || EditGridRecord(grid)))
            InsertText(w, text);
        return true;
    }
    return false;
}
