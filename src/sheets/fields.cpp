#include "sheets/fields.h"
#include "sheets/kinds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

#include "platform/db/db_error.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompts.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/widget_builder.h"
#include "sheets/sheet.h"
#include "sheets/sheet_ctrl.h"
#include "sheets/sheet_data.h"

QStringList SplitListText(const QString& text, QChar delimiter) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != delimiter && text[i] != u' ' && text[i] != u'\t')
                item += text[i++];
        }
        items << item;
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i < n && text[i] == delimiter)
            ++i;
    }
    return items;
}

QList<TFieldTarget> ParseTargets(const QString& list) {
    QList<TFieldTarget> targets;
    for (const QString& pair : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u'=');
        bool ok1 = false, ok2 = false;
        const int field = parts.value(0).trimmed().toInt(&ok1);
        const int sheet = parts.value(1).trimmed().toInt(&ok2);
        if (ok1)
            targets.append({field, ok2 ? sheet : 0});
    }
    return targets;
}

// ---- registry
// -------------------------------------------------------------------------------------

namespace {

QHash<QString, TFieldMaker>& FieldMakers() {
    static QHash<QString, TFieldMaker> makers = [] {
        QHash<QString, TFieldMaker> m;
        m.insert(QStringLiteral("TCustomField"), [] { return std::make_unique<TCustomField>(); });
#define FILORA_REGISTER(Name) \
    m.insert(QStringLiteral(#Name), [] { return std::make_unique<Name>(); });
        FILORA_REGISTER(TFileField)
        FILORA_REGISTER(TImpDocCheckField)
        FILORA_REGISTER(TImpDocPropertyField)
#undef FILORA_REGISTER
        return m;
    }();
    return makers;
}

}  // namespace

void RegisterFieldClass(const QString& className, TFieldMaker maker) {
    FieldMakers().insert(className, std::move(maker));
}

std::unique_ptr<TCustomField> CreateFieldByClassName(const QString& className) {
    const auto it = FieldMakers().constFind(className);
    return it == FieldMakers().constEnd() ? nullptr : (*it)();
}

QString FieldClassNameOfKind(int kind, int dataType, int mode) {
    static const QList<int> kPlainInMode2 = {103, 110, 112, 113, 114, 133, 1006, 1007};
    if (mode == 2 && kPlainInMode2.contains(kind))
        return QStringLiteral("TCustomField");
    switch (kind) {
        case kFieldPlain:
            return dataType == kDataPicture ? QStringLiteral("TImageField")
                                            : QStringLiteral("TCustomField");
        case kFieldNumCalc:
            return QStringLiteral("TNumCalField");
        case kFieldFunCalc:
            return QStringLiteral("TFunCalField");
        case kFieldStrCalc:
            return QStringLiteral("TStrCalField");
        case kFieldBrowse:
            return QStringLiteral("TBrowseField");
        case kFieldCopy:
            return QStringLiteral("TCopyField");
        case kFieldSysDate:
            return QStringLiteral("TSysDateField");
        case kFieldBrowseDetail:
            return QStringLiteral("TBrowseDetailField");
        case kFieldFile:
            return QStringLiteral("TFileField");
        case kFieldCheck:
            return QStringLiteral("TCheckField");
        case kFieldDictionary:
            return QStringLiteral("TDicTableField");
        case kFieldImpDocCheck:
            return QStringLiteral("TImpDocCheckField");
        case kFieldImpDocProperty:
            return QStringLiteral("TImpDocPropertyField");
        default:
            return QStringLiteral("TCustomField");
    }
}

// ---- TCustomField -------------------------------------------------------------------------------

TCustomField::TCustomField() = default;

TCustomField::~TCustomField() {
    if (Control)
        Control->removeEventFilter(this);
    SetHookOnChange(false);
}

TSheetData* TCustomField::Data() const {
    if (!Sheet || !Sheet->Controller || DataIndex < 0 ||
        DataIndex >= Sheet->Controller->DataCount())
        return nullptr;
    return Sheet->Controller->Data(DataIndex);
}

TField* TCustomField::Column(const QString& name) const {
    TSheetData* d = Data();
    return d ? d->DataSet.FindField(name) : nullptr;
}

void TCustomField::SetCaption(const QString& text) {
    Caption = text;
    if (InFieldTypeID < 1000) {
        if (TField* f = OwnColumn()) {
            f->DisplayLabel = text;
            f->Tag = 1;
        }
    }
}

void TCustomField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    if (TField* f = OwnColumn())
        f->ReadOnly = flag;
}

QString TCustomField::GetText() const {
    TField* f = OwnColumn();
    if (!f || f->IsNull())
        return QString();
    if (f->DataType() == ftDateTime || f->DataType() == ftDate)
        return f->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return f->AsString();
}

void TCustomField::SetDefault(const QVariant& value) {
    if (!Sheet || Sheet->ReadOnly || ReadOnly || value.toString().trimmed().isEmpty())
        return;
    TField* f = OwnColumn();
    if (!f)
        return;
    // Every new record gets the default, also when the record shown already holds a value.
    DefaultValue = value;
    if (!f->IsNull())
        return;
    // A detail table gets its defaults with each row it receives; writing one now would make
    // an empty row that blocks saving with its required inputs.
    if (TSheetData* d = Data();
        d && d != Sheet->MainData() && d->IsMultiRecord() && d->DataSet.IsEmpty())
        return;
    try {
        f->SetValue(value);
    } catch (...) {
        // A default the column cannot hold is not written; the input stays empty for the clerk.
    }
}

void TCustomField::ClearValue() {
    TField* f = OwnColumn();
    if (!f)
        return;
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    try {
        f->DataSet()->Edit();
        f->Clear();
        f->DataSet()->Post();
    } catch (...) {
        // The record stays in edit state; its post at the save reports the fault.
    }
    f->ReadOnly = ro;
}

void TCustomField::SetHookOnChange(bool flag) {
    HookOnChange = flag;
    TField* f = OwnColumn();
    if (!f)
        return;
    if (flag)
        f->OnChange = [this](TField* changed) { ColumnChange(changed); };
    else if (f->OnChange)
        f->OnChange = nullptr;
}

void TCustomField::ColumnChange(TField* field) {
    TSheetData* d = Data();
    if (!HookOnChange || !d || !d->ChangeEventsEnabled)
        return;
    if (Sheet)
        Sheet->SetModified(true);
    const auto writeQuietly = [field](const QVariant& v) {
        auto handler = std::move(field->OnChange);
        field->OnChange = nullptr;
        try {
            field->SetValue(v);
        } catch (...) {
            // The value as typed stays in the column; its post at the save checks it.
        }
        field->OnChange = std::move(handler);
    };
    if (DataTypeID == kDataFixed && !field->IsNull()) {
        const int scale = field->Scale();
        if (scale != 0 && scale != 255) {
            bool ok = false;
            const double v = field->Value().toString().trimmed().toDouble(&ok);
            if (!ok) {
                ShowError(QStringLiteral("输入的浮点数不正确，请重新输入。"));
                writeQuietly(QVariant());
                if (Control)
                    Control->setFocus();
                return;
            }
            const double r = RoundToDigits(-scale, v);
            if (r != v)
                writeQuietly(r);
        }
    }
    if (field->DataType() == ftWideString && field->Size() > 0 && !field->IsNull()) {
        const QString text = field->AsString();
        if (GbkLength(text) > field->Size())
            writeQuietly(GbkLeft(text, field->Size()));
    }
    UpdateDependents(SeniorInFieldID != 0);
    RunAppendOperations();
}

namespace {

// An empty text is no value, whatever the column's type.
void WriteColumnText(TField* column, const QString& text) {
    if (text.isEmpty())
        column->Clear();
    else
        column->SetAsString(text);
}

}  // namespace

void TCustomField::WriteText(const QString& text) {
    TField* f = OwnColumn();
    if (!f)
        throw EDatabaseError(QStringLiteral("字段“%1”没有对应的数据列。").arg(Caption));
    if (ReadOnly || f->ReadOnly)
        throw EDatabaseError(QStringLiteral("字段“%1”是只读的。").arg(Caption));
    WriteColumnText(f, text);
}

void TCustomField::TakeTypedText(TField* column, const QString& text, QWidget* control) {
    if (DataTypeID == kDataFloat || DataTypeID == kDataFixed) {
        const QString number = text.trimmed();
        bool ok = false;
        number.toDouble(&ok);
        if (!number.isEmpty() && !ok) {
            ShowError(QStringLiteral("输入的浮点数不正确，请重新输入。"));
            column->Clear();
            // The control is still giving the focus away; it takes it back once that is done.
            if (control)
                QMetaObject::invokeMethod(
                    control, [control] { control->setFocus(); }, Qt::QueuedConnection);
            return;
        }
    }
    WriteColumnText(column, text);
}

void TCustomField::ApplyDisplayFormat() {
    TField* f = OwnColumn();
    if (DataTypeID != kDataFixed || !f || !f->DisplayFormat.isEmpty())
        return;
    const TFieldType type = f->DataType();
    const int scale = f->Scale();
    if ((type == ftBCD || type == ftFloat || type == ftCurrency) && scale > 0 && scale != 255)
        f->DisplayFormat = QStringLiteral("0.") + QString(scale, u'0');
}

void TCustomField::UpdateDependents(bool currentOnly) {
    if (!UpdateField.isEmpty() && Sheet)
        Sheet->UpdateFields(currentOnly, UpdateField);
}

void TCustomField::Calculate(bool) {
    CalcDone = true;
}

void TCustomField::HandleMessage(const QString& name, const QVariant& value) {
    if (name.compare(u"UpdateField", Qt::CaseInsensitive) != 0)
        return;
    TField* f = OwnColumn();
    if (!f || ReadOnly)
        return;
    // The same value again is no change: the sheet stays as saved.
    if (f->AsString() == value.toString())
        return;
    try {
        f->DataSet()->Edit();
        f->ReadOnly = false;
        f->SetValue(value);
    } catch (...) {
        // A read-only column that cannot take the value keeps the one it shows.
    }
    f->ReadOnly = true;
}

QString TCustomField::DictionaryText(const QString&) const {
    return QString();
}

void TCustomField::ControlDblClick(QWidget* sender) {
    auto* grid = dynamic_cast<TDBGrid*>(sender);
    TSheetData* d = Data();
    if (!grid || !Sheet || !d)
        return;
    const int column = grid->currentIndex().column();
    int shown = -1;
    for (const TGridColumn& c : grid->Columns()) {
        if (!c.Visible || ++shown != column)
            continue;
        if (TCustomField* f = Sheet->FieldOfColumn(d, c.FieldName); f && f != this)
            f->ControlDblClick(sender);
        return;
    }
}

void TCustomField::RunAppendOperations() {
    if (AppendOperationInfo.trimmed().isEmpty() || !Sheet)
        return;
    // Items end at "&"; the character just before an "&" is not part of its item.
    QStringList items;
    const QStringList raw = AppendOperationInfo.split(u'&');
    for (int i = 0; i < raw.size(); ++i)
        items << (i < raw.size() - 1 ? raw[i].left(raw[i].size() - 1) : raw[i]);
    for (const QString& item : items) {
        const QStringList parts = SplitListText(item, u'#');
        if (parts.isEmpty())
            continue;
        if (parts[0].compare(u"DicLinkage", Qt::CaseInsensitive) == 0 && parts.size() >= 4) {
            QString text = parts[3];
            text.replace(QStringLiteral("%s"), GetText());
            Sheet->SendFieldMessage(QStringLiteral("DicLinkage"), parts[1], text);
        } else if (parts[0].compare(u"UpdateFieldFromDic", Qt::CaseInsensitive) == 0 &&
                   parts.size() >= 3) {
            Sheet->SendFieldMessage(QStringLiteral("UpdateField"), parts[1],
                                    DictionaryText(parts[2]));
        }
    }
}

QString TCustomField::BuildValueList(const QString& ids) const {
    QStringList out;
    for (const QString& idText : ids.split(u';', Qt::SkipEmptyParts)) {
        const int id = idText.trimmed().toInt();
        const TCustomField* found = Sheet ? Sheet->FieldByID(id) : nullptr;
        if (!found && Sheet && Sheet->Controller) {
            for (int s = 0; s < Sheet->Controller->SheetCount() && !found; ++s) {
                if (Sheet->Controller->Sheet(s) != Sheet)
                    found = Sheet->Controller->Sheet(s)->FieldByID(id);
            }
        }
        out << QString::number(id) + u'=' + (found ? found->GetText() : QString());
    }
    return out.join(u';');
}

// ---- controls
// --------------------------------------------------------------------------------------

void TCustomField::BindControl(QWidget* control) {
    Control = control;
    control->installEventFilter(this);
    // A grid's mouse events reach its viewport.
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        view->viewport()->installEventFilter(this);
    if (!qobject_cast<QAbstractItemView*>(control))
        control->setVisible(Visible && !control->isHidden());
    if (ReadOnly && Sheet) {
        QPalette pal = control->palette();
        const QColor fore = Sheet->FieldForeColor.isValid() ? Sheet->FieldForeColor
                                                            : pal.color(QPalette::ButtonText);
        const QColor back =
            Sheet->FieldBackColor.isValid() ? Sheet->FieldBackColor : pal.color(QPalette::Button);
        pal.setColor(QPalette::Text, fore);
        pal.setColor(QPalette::WindowText, fore);
        pal.setColor(QPalette::Base, back);
        control->setPalette(pal);
    }
    ApplyDisplayFormat();
    if (auto* edit = dynamic_cast<TDBEdit*>(control); edit && DataTypeID == kDataDateTime) {
        const bool withTime = CharInfo.size() > 10;
        if (TField* f = OwnColumn()) {
            f->DisplayFormat =
                withTime ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd");
            f->EditMask =
                withTime ? QStringLiteral("9999-99-99 99:99") : QStringLiteral("9999-99-99");
        }
        if (!ReadOnly)
            edit->SetEditMask(withTime ? QStringLiteral("9999-99-99 99:99;1;_")
                                       : QStringLiteral("9999-99-99;1;_"));
    }
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && !ListTypeContent.isEmpty()) {
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(SplitListText(ListTypeContent, u','));
        combo->setEditText(current);
    }
    if (auto* grid = dynamic_cast<TDBGrid*>(control); grid && Sheet) {
        bool allReadOnly = !grid->Columns().isEmpty();
        TSheetData* d = Data();
        for (TGridColumn& c : grid->Columns()) {
            if (TCustomField* f = d ? Sheet->FieldOfColumn(d, c.FieldName) : nullptr) {
                if (!f->ListTypeContent.isEmpty())
                    c.PickList = SplitListText(f->ListTypeContent, u',');
                f->ApplyDisplayFormat();
            }
            TField* col = d ? d->DataSet.FindField(c.FieldName) : nullptr;
            allReadOnly = allReadOnly && col && col->ReadOnly;
        }
        grid->ColumnsChanged();
        if (allReadOnly)
            grid->SetReadOnly(true);
        // A cell takes what is typed as the field of its column would.
        grid->Link().OnSetText = [this, grid](TField* column, const QString& text) {
            TSheetData* data = Data();
            if (TCustomField* f = data ? Sheet->FieldOfColumn(data, column->FieldName()) : nullptr)
                f->TakeTypedText(column, text, grid);
            else
                WriteColumnText(column, text);
        };
        // The keys of a cell editor are the grid's (Chinese numerals).
        connect(grid, &TDBGrid::CellEditorOpened, this,
                [this](QWidget* editor) { editor->installEventFilter(this); });
    } else if (auto* dc = dynamic_cast<TDataControl*>(control)) {
        dc->Link().OnSetText = [this, control](TField* column, const QString& text) {
            TakeTypedText(column, text, control);
        };
    }
    // Typing marks the sheet modified at once.
    const auto modified = [this] {
        if (Sheet && Control && Control->hasFocus())
            Sheet->SetModified(true);
    };
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        connect(e, &QLineEdit::textEdited, this, [this, e, modified](const QString& text) {
            modified();
            // Emptying a date mask clears the column.
            if (text == u"--" && e->inputMask().startsWith(u"0000-00-00")) {
                if (TField* f = OwnColumn(); f && !f->ReadOnly && !ReadOnly) {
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

namespace {

// Moves the focus on as Tab would. A memo takes Tab as a character of its text, so for the
// while it lets Tab move the focus.
void FocusNextControl(QWidget* w) {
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

}  // namespace

void TCustomField::InsertText(QWidget* control, const QString& text) {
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

bool TCustomField::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (Control)
            ControlDblClick(Control);
        return false;
    }
    // The keys of a grid reach it, its viewport (those its cell editor leaves) and its cell
    // editor; an open cell editor follows the rules of the grid.
    auto* view = qobject_cast<QAbstractItemView*>(Control.data());
    const bool inGrid = view && (w == view || view->isAncestorOf(w));
    const bool cellEditor = inGrid && w != view && w != view->viewport();
    auto* grid = dynamic_cast<TDBGrid*>(view);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool text = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
        if (text && !cellEditor && Sheet && Sheet->Controller) {
            const bool enter = event->type() == QEvent::FocusIn && !ReadOnly && Sheet->Editable &&
                               !Sheet->ReadOnly;
            Sheet->Controller->SetCommand(
                1002, true,
                enter ? std::function<void()>([this] { Sheet->Controller->SelectPhrase(this); })
                      : std::function<void()>(),
                enter);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool memo = qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
    // Enter moves on, as Tab does; in a memo Ctrl+Enter is the line break.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inGrid) {
        if (memo && (key->modifiers() & Qt::ControlModifier)) {
            key->setModifiers(key->modifiers() & ~Qt::ControlModifier);
            return false;
        }
        FocusNextControl(w);
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit && !cellEditor &&
        (DataTypeID == kDataInteger || DataTypeID == kDataFloat || DataTypeID == kDataFixed)) {
        if (key->text() == u"+" || (DataTypeID == kDataInteger && key->text() == u"."))
            return true;
        if (key->matches(QKeySequence::Paste)) {
            const QString clip = QApplication::clipboard()->text().trimmed();
            bool ok = false;
            if (DataTypeID == kDataInteger)
                clip.toLongLong(&ok);
            else
                clip.toDouble(&ok);
            if (clip.isEmpty() || !ok)
                return true;
        }
    }
    // Ctrl with a digit writes a Chinese numeral into wide text; in a grid into the cell being
    // edited, by the type of its column.
    const TField* f = !inGrid              ? OwnColumn()
                      : cellEditor && grid ? grid->Model()->FieldOf(grid->currentIndex().column())
                                           : nullptr;
    const bool wide = f && (f->DataType() == ftWideString || f->DataType() == ftMemo);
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
        if (!text.isEmpty() && (!inGrid || EditGridRecord(grid)))
            InsertText(w, text);
        return true;
    }
    return false;
}
