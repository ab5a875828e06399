#include "sheets/dic_field.h"

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "sheets/calc_fields.h"
#include "sheets/sheet_ctrl.h"
#include "sheets/sheet_data.h"

namespace {

// Companion columns take their text with the flag lifted just for the write.
void WriteCompanion(TField* column, const QVariant& value) {
    column->ReadOnly = false;
    try {
        column->DataSet()->Edit();
        column->SetValue(value);
    } catch (...) {
        // A companion that cannot take the text keeps its own; the code column is what is saved.
    }
    column->ReadOnly = true;
}

}  // namespace

void TDicTableField::SetCharInfo(const QString& text) {
    CharInfo = text;
    HasDictionary_ = false;
    DicOwner.clear();
    DicTable.clear();
    KeyField.clear();
    ListFields.clear();
    DisplayIndex = 0;
    DropDownWidth = 0;
    // A linkage filter belongs to the table read before.
    DicData.SetFiltered(false);
    DicData.SetFilter(QString());
    DicData.Close();
    const QStringList parts = SplitListText(text, u'$');
    if (parts.isEmpty())
        return;
    QStringList named;  // table, key, display index, list columns
    if (parts.size() == 6) {
        DicOwner = QStringLiteral("qxMis");
        named = parts.mid(1, 4);
    } else if (parts.size() > 6) {
        DicOwner = parts[1];
        named = parts.mid(2, 4);
    }
    bool indexIsNumber = false;
    if (named.size() == 4)
        DisplayIndex = named[2].toInt(&indexIsNumber);
    if (named.size() != 4 || named[0].isEmpty() || named[1].isEmpty() || named[3].isEmpty() ||
        !indexIsNumber) {
        // Told once, when the sheet makes its fields; the field then takes plain input.
        ShowWarning(QStringLiteral("字段“%1”（%2）的字典描述“%3”不完整或有误，"
                                   "该字段作为普通输入项使用。")
                        .arg(Caption)
                        .arg(InFieldID)
                        .arg(text));
        DicOwner.clear();
        DisplayIndex = 0;
        return;
    }
    DicTable = named[0];
    KeyField = named[1];
    QStringList list = named[3].split(u';', Qt::SkipEmptyParts);
    if (!list.contains(KeyField, Qt::CaseInsensitive))
        list << KeyField;
    ListFields = list.join(u';');
    HasDictionary_ = true;
    ReadDictionary();
}

void TDicTableField::ReadDictionary() {
    // The owner is joined to the table and cut off again: only the part after the first "."
    // names the table.
    const QString table = (DicOwner + u'.' + DicTable).section(u'.', 1);
    try {
        if (Sheet && Sheet->SheetHost())
            DicData.Open(Sheet->SheetHost()->ConfigConnection().Query(
                Sql::Sheets::DictionaryRows(CheckIdentifier(table))));
    } catch (const EDatabaseError&) {
        DicData.Close();
    }
    ComputeDropDownWidth();
}

void TDicTableField::ComputeDropDownWidth() {
    DropDownWidth = 0;
    if (!DicData.Active())
        return;
    for (const QString& name : ListFields.split(u';', Qt::SkipEmptyParts)) {
        const TField* f = DicData.FindField(name);
        if (!f)
            continue;
        int longest = 0;
        for (const TRow* row : DicData.View())
            longest = std::max(longest,
                               GbkLength(StoredValueText(row->Value(f->Index()), f->DataType())));
        DropDownWidth += longest + 1;
    }
}

const TRow* TDicTableField::RowOfKey(const QString& key) const {
    const TField* f = DicData.Active() ? DicData.FindField(KeyField) : nullptr;
    if (!f || key.isEmpty())
        return nullptr;
    for (const TRow* row : DicData.View())
        if (StoredValueText(row->Value(f->Index()), f->DataType()) == key)
            return row;
    return nullptr;
}

void TDicTableField::UpdateDependents(bool currentOnly) {
    if (!HasDictionary_) {
        TCustomField::UpdateDependents(currentOnly);
        return;
    }
    TField* own = OwnColumn();
    if (own && !(own->DataSet()->IsEmpty() && own->DataSet()->State() == TDataSetState::Browse)) {
        const QString code = own->AsString();
        const TRow* row = RowOfKey(code);
        if (row) {
            try {
                DicData.Locate(KeyField, code);
            } catch (...) {
                // Only positions the drop-down list; the code written does not depend on it.
            }
        }
        // Both companions must exist: without one the change goes no further.
        TField* index = Column(IndexColumnName());
        if (!index)
            return;
        WriteCompanion(index, row ? QVariant(code) : QVariant());
        TField* name = Column(NameColumnName());
        if (!name)
            return;
        const QStringList list = ListFields.split(u';', Qt::SkipEmptyParts);
        const TField* nameSource = DisplayIndex >= 0 && DisplayIndex < list.size()
                                       ? DicData.FindField(list[DisplayIndex])
                                       : nullptr;
        WriteCompanion(name, row && nameSource
                                 ? QVariant(StoredValueText(row->Value(nameSource->Index()),
                                                            nameSource->DataType()))
                                 : QVariant());
    }
    TCustomField::UpdateDependents(currentOnly);
}

void TDicTableField::HandleMessage(const QString& name, const QVariant& value) {
    if (name.compare(u"DicLinkage", Qt::CaseInsensitive) != 0) {
        TCustomField::HandleMessage(name, value);
        return;
    }
    if (!HasDictionary_ || !DicData.Active())
        return;
    const QString filter = value.toString();
    if (filter == DicData.Filter())
        return;
    try {
        DicData.SetFilter(filter);
        DicData.SetFiltered(true);
    } catch (const EDatabaseError&) {
        return;  // a filter that does not read leaves the list as it was
    }
    ComputeDropDownWidth();
    TField* own = OwnColumn();
    if (!own || own->AsString().isEmpty() || RowOfKey(own->AsString()))
        return;
    // The code is no longer a choice: it goes, without the change handling of a typed value.
    auto handler = std::move(own->OnChange);
    own->OnChange = nullptr;
    bool cleared = false;
    try {
        own->DataSet()->Edit();
        own->Clear();
        cleared = true;
    } catch (...) {
        // A code that cannot be cleared stays, and so do its companions (cleared stays false).
    }
    own->OnChange = std::move(handler);
    if (!cleared)
        return;
    if (Sheet)
        Sheet->SetModified(true);
    // The companions would otherwise still name the code that was cleared.
    UpdateDependents(SeniorInFieldID != 0);
    // The fields linked to this one follow in turn.
    RunAppendOperations();
}

QString TDicTableField::DictionaryText(const QString& column) const {
    const TField* own = OwnColumn();
    const TRow* row = own ? RowOfKey(own->AsString()) : nullptr;
    const TField* f = row ? DicData.FindField(column) : nullptr;
    return f ? StoredValueText(row->Value(f->Index()), f->DataType()) : QString();
}

void RegisterDicFieldKind() {
    RegisterFieldClass(QStringLiteral("TDicTableField"),
                       [] { return std::make_unique<TDicTableField>(); });
}
