#pragma once

#include <QString>

#include "platform/db/client_data_set.h"
#include "sheets/fields.h"

// Kind 124: a choice from a code table of the configuration database in a lookup combo box.
// The column stores the code; the companion columns <name>_Index and <name>_Name receive the
// code and its name after every change, and a "DicLinkage" message narrows the list.
class TDicTableField : public TCustomField {
  public:
    const char* ClassName() const override { return "TDicTableField"; }

    // "$"-separated: an unused first part; with six parts table, key column, display index,
    // list columns and an unused part (owner qxMis); with more, owner, table, key column,
    // display index and list columns.
    void SetCharInfo(const QString& text) override;
    void UpdateDependents(bool currentOnly) override;
    void HandleMessage(const QString& name, const QVariant& value) override;
    QString DictionaryText(const QString& column) const override;

    QString DicOwner;
    QString DicTable;
    QString KeyField;
    int DisplayIndex = 0;
    QString ListFields;
    TClientDataSet DicData;
    TDataSource DicSource{&DicData};
    int DropDownWidth = 0;

    // Whether the description named a dictionary; a field without one is a plain input.
    bool HasDictionary() const { return HasDictionary_; }
    QString IndexColumnName() const { return FieldName + QStringLiteral("_Index"); }
    QString NameColumnName() const { return FieldName + QStringLiteral("_Name"); }

  private:
    void ReadDictionary();
    void ComputeDropDownWidth();
    // The row of DicData whose key is the text, or null.
    const TRow* RowOfKey(const QString& key) const;

    bool HasDictionary_ = false;
};

void RegisterDicFieldKind();
