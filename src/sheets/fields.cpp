/*
 * Binds the fields of a sheet to their data columns and keeps the two in step. A registry maps
 * class names to factory functions, and FieldClassNameOfKind picks a name for a field kind.
 * TCustomField reaches its data through Sheet's host at DataIndex. Once its change hook is set,
 * each column edit runs ColumnChange: it checks or trims the value, marks the sheet modified,
 * refreshes dependent fields and sends the messages in AppendOperationInfo through the sheet.
 * HandleMessage handles the "UpdateField" message.
 */
#include "sheets/fields.h"
#include "sheets/kinds.h"

#include <QHash>
#include <cmath>

#include "platform/db/db_error.h"
#include "platform/db/typed_text.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_data.h"

// Blanks and tabs also end an unquoted item, so "a b" gives two items. A double-quoted item may
// hold delimiters, blanks and "" for one quote, and an unclosed quote runs to the end. With '#',
// "a##b" gives a, an empty item and b; a trailing delimiter adds nothing.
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

// Pairs are "field=sheet": a pair whose field is not a number is dropped, and a missing sheet
// becomes 0. "3=2;5;x=1" gives (3,2) and (5,0).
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

// Built once on first use, holding TCustomField until RegisterFieldClass adds others.
QHash<QString, TFieldMaker>& FieldMakers() {
    static QHash<QString, TFieldMaker> makers = [] {
        QHash<QString, TFieldMaker> m;
        m.insert(QStringLiteral("TCustomField"), [] { return std::make_unique<TCustomField>(); });
        return m;
    }();
    return makers;
}

}  // namespace

// Registering a name again replaces its maker.
void RegisterFieldClass(const QString& className, TFieldMaker maker) {
    FieldMakers().insert(className, std::move(maker));
}

// Null for a name with no registered maker, which includes names FieldClassNameOfKind returns
// until their maker is registered.
std::unique_ptr<TCustomField> CreateFieldByClassName(const QString& className) {
    const auto it = FieldMakers().constFind(className);
    return it == FieldMakers().constEnd() ? nullptr : (*it)();
}

QString FieldClassNameOfKind(int kind, int dataType, int mode) {
    // In mode 2, kinds IsPlainInMode2 accepts become plain before the switch; unknown kinds also
    // fall back to the plain class.
    if (mode == 2 && IsPlainInMode2(kind))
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
    // Removes from the column the handler that captures this.
    SetHookOnChange(false);
}

TSheetData* TCustomField::Data() const {
    // Column, FieldOfSameSheet and ColumnChange all depend on this lookup.
    if (!Sheet || !Sheet->SheetHost() || DataIndex < 0)
        return nullptr;
    return Sheet->SheetHost()->DataAt(DataIndex);
}

TField* TCustomField::Column(const QString& name) const {
    TSheetData* d = Data();
    return d ? d->DataSet.FindField(name) : nullptr;
}

void TCustomField::SetCaption(const QString& text) {
    Caption = text;
    // Only fields with InFieldTypeID below 1000 pass the caption to the column label, then set the
    // column's Tag to 1.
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
    // A date or datetime is shown as year-month-day only; any time part is dropped.
    if (f->DataType() == ftDateTime || f->DataType() == ftDate)
        return f->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return f->AsString();
}

void TCustomField::SetDefault(const QVariant& value) {
    if (!Sheet || Sheet->IsReadOnly() || ReadOnly || value.toString().trimmed().isEmpty())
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
    // Read-only is lifted just for the clear and restored even when it fails.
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
    // With change events disabled on the data, edits pass without checks, marking or updates.
    if (!HookOnChange || !d || !d->ChangeEventsEnabled)
        return;
    if (Sheet)
        Sheet->SetModified(true);
    // The handler is detached for the write so the correction does not run ColumnChange again,
    // then restored.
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
        // Scales 0 and 255 are skipped. Text that is not a number clears the column and refocuses
        // the control; otherwise RoundToDigits at -scale is written only when it differs, so an
        // exact value causes no second write.
        if (scale != 0 && scale != 255) {
            double v = 0;
            if (!ReadTypedNumber(field->Value().toString(), v)) {
                ShowError(QStringLiteral("输入的浮点数不正确，请重新输入。"));
                writeQuietly(QVariant());
                if (Control)
                    Control->TakeFocus();
                return;
            }
            const double r = RoundToDigits(-scale, v);
            if (r != v)
                writeQuietly(r);
        }
    }
    if (field->DataType() == ftWideString && field->Size() > 0 && !field->IsNull()) {
        const QString text = field->AsString();
        // Length is measured by GbkLength and cut by GbkLeft against the column size, not by
        // QString's size.
        if (GbkLength(text) > field->Size())
            writeQuietly(GbkLeft(text, field->Size()));
    }
    // Runs after the corrections, so dependents and appended operations see the stored value;
    // currentOnly is true when SeniorInFieldID is non-zero.
    UpdateDependents(SeniorInFieldID != 0);
    RunAppendOperations();
}

void WriteColumnText(TField* column, const QString& text) {
    WriteTypedText(*column, text);
}

// Unlike TakeTypedText, failures throw EDatabaseError rather than showing a message.
void TCustomField::WriteText(const QString& text) {
    TField* f = OwnColumn();
    if (!f)
        throw EDatabaseError(QStringLiteral("字段“%1”没有对应的数据列。").arg(Caption));
    if (ReadOnly || f->ReadOnly)
        throw EDatabaseError(QStringLiteral("字段“%1”是只读的。").arg(Caption));
    WriteColumnText(f, text);
}

// Returns false with the column untouched when float or fixed input is neither empty for the
// column nor a number.
bool TCustomField::TakeTypedText(TField* column, const QString& text) {
    if (DataTypeID == kDataFloat || DataTypeID == kDataFixed) {
        double number = 0;
        // The record keeps the number it had, and what is computed from it agrees with it;
        // the control shows it again.
        if (!IsEmptyTypedText(*column, text) && !ReadTypedNumber(text, number)) {
            ShowError(QStringLiteral("输入的浮点数不正确，请重新输入。"));
            return false;
        }
    }
    WriteColumnText(column, text);
    return true;
}

TCustomField* TCustomField::FieldOfSameSheet(const QString& column) const {
    TSheetData* d = Data();
    return d && Sheet ? Sheet->FieldOfColumn(d, column) : nullptr;
}

void TCustomField::ApplyDisplayFormat() {
    TField* f = OwnColumn();
    // Only fixed fields lacking a format get one: a BCD, float or currency column of scale 2 shows
    // as "0.00".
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
    // Writable only for the write; afterwards it is read-only whatever its flag was, even after a
    // failure.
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
    // With no dictionary in the base class, UpdateFieldFromDic items send empty text.
    return QString();
}

void TCustomField::RunAppendOperations() {
    if (AppendOperationInfo.trimmed().isEmpty() || !Sheet)
        return;
    // Items end at "&"; the character just before an "&" is not part of its item.
    QStringList items;
    // "DicLinkage#12#a#x=%s;&UpdateFieldFromDic#13#n" gives "DicLinkage#12#a#x=%s" and
    // "UpdateFieldFromDic#13#n".
    const QStringList raw = AppendOperationInfo.split(u'&');
    for (int i = 0; i < raw.size(); ++i)
        items << (i < raw.size() - 1 ? raw[i].left(raw[i].size() - 1) : raw[i]);
    for (const QString& item : items) {
        const QStringList parts = SplitListText(item, u'#');
        if (parts.isEmpty())
            continue;
        // DicLinkage needs four parts and sends the fourth, with each "%s" replaced by this
        // field's text, with the second part. UpdateFieldFromDic needs three and sends
        // DictionaryText of the third as UpdateField. Other items are skipped.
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

// Looks in this sheet, then through the host elsewhere. An unknown id gets empty text and a
// non-number id reads as 0, so "3;9" gives "3=" plus field 3's text, then ";9=".
QString TCustomField::BuildValueList(const QString& ids) const {
    QStringList out;
    for (const QString& idText : ids.split(u';', Qt::SkipEmptyParts)) {
        const int id = idText.trimmed().toInt();
        const TCustomField* found = Sheet ? Sheet->FieldByID(id) : nullptr;
        if (!found && Sheet && Sheet->SheetHost())
            found = Sheet->SheetHost()->FieldElsewhere(id, Sheet);
        out << QString::number(id) + u'=' + (found ? found->GetText() : QString());
    }
    return out.join(u';');
}
