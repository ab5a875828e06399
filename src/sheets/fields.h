#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/db/client_data_set.h"
#include "sheets/sheet_view.h"

class TSheetData;

// Splits a list text of the metadata: items at the delimiter or at blanks, leading blanks
// skipped, an item in double quotes kept whole (blanks and delimiters included).
QStringList SplitListText(const QString& text, QChar delimiter);

// Pairs "fieldID=sheetID" of an UpdateField list.
struct TFieldTarget {
    int FieldID = 0;
    int SheetID = 0;
};
QList<TFieldTarget> ParseTargets(const QString& list);

// Writes text as typed into a column: an empty text is no value, whatever the column's type.
void WriteColumnText(TField* column, const QString& text);

// One input of a sheet, described by one row of the field metadata.
class TCustomField {
  public:
    TCustomField();
    virtual ~TCustomField();
    TCustomField(const TCustomField&) = delete;
    TCustomField& operator=(const TCustomField&) = delete;

    // The sheet the field belongs to.
    TFieldOwner* Sheet = nullptr;
    QString FieldName;
    QString InSheetPhyName;
    QString SourcePhyName;
    int SourceSheetID = 0;
    QString SourceFieldName;
    int SourceFieldTypeID = 0;
    int DataIndex = -1;
    int InFieldID = 0;
    int InFieldTypeID = 0;
    int DataTypeID = 0;
    QString Caption;
    int InFieldProperty = 0;
    bool Visible = true;
    bool ReadOnly = false;
    int IntInfo = 0;
    QString CharInfo;
    QString UpdateField;
    QVariant DefaultValue;
    QString ListTypeContent;
    bool IfNull = true;
    bool CoreUnique = false, CheckField = false, RelUpdateField = false, FieldWrite = true,
         FieldReWrite = true;
    int SeniorInFieldID = 0;
    QString AppendOperationInfo;
    QString DependsOn;
    bool CalcDone = false;
    // The control the field is shown in, when it is.
    std::unique_ptr<TFieldControl> Control;
    bool HookOnChange = false;

    virtual const char* ClassName() const { return "TCustomField"; }
    // Whether the kind computes or initialises its own value.
    virtual bool Computed() const { return false; }

    // ---- virtual operations ------------------------------------------------------------------
    virtual void SetDataIndex(int index) { DataIndex = index; }
    virtual void SetCharInfo(const QString& text) { CharInfo = text; }
    virtual void SetIntInfo(int value) { IntInfo = value; }
    virtual void SetReadOnly(bool flag);
    virtual QString GetText() const;
    virtual void UpdateDependents(bool currentOnly);
    virtual void Calculate(bool currentOnly);
    virtual void HandleMessage(const QString& name, const QVariant& value);
    // The text of a column of the dictionary row chosen (dictionary fields); empty here.
    virtual QString DictionaryText(const QString& column) const;
    // A double-click on the field's control (a grid's cell: on the field of its column).
    virtual void DoubleClicked() {}
    // The sheet's main data moved to the record of that number (browse fields follow it).
    virtual void FollowMasterRecord(int detailNum) { Q_UNUSED(detailNum); }
    // The field's control took, or gave up, the input focus.
    virtual void Enter() {}
    virtual void Leave() {}
    // Before the sheet's rows are written: what the field keeps beside its column (files)
    // is stored; false, with the reason, when it cannot be, and the save is refused.
    virtual bool StoreBesideColumn(QString& error) {
        Q_UNUSED(error);
        return true;
    }
    // The rows written with what StoreBesideColumn stored are committed.
    virtual void StoredBesideColumn() {}

    // ---- interfaces ----------------------------------------------------------------------------
    TSheetData* Data() const;
    TField* Column(const QString& name) const;
    TField* OwnColumn() const { return Column(FieldName); }
    void SetCaption(const QString& text);
    void SetDefault(const QVariant& value);
    void ClearValue();
    void SetHookOnChange(bool flag);
    void RunAppendOperations();
    QString BuildValueList(const QString& ids) const;

    // The column's change: rounding, cutting, dependants and append operations.
    void ColumnChange(TField* field);
    // Writes a value as typed: through the column and its change handling.
    void WriteText(const QString& text);
    // Text typed into a control for a column of this field (its own, or a grid cell's). A
    // decimal field takes no text that is not a number: it says so and empties the column;
    // false then, and the control takes the focus back.
    bool TakeTypedText(TField* column, const QString& text);
    // A fixed-point field shows as many decimals as its column keeps ("0.000" for three).
    void ApplyDisplayFormat();
    // The field that shows a column of the same sheet's table (a grid's column); null if none.
    TCustomField* FieldOfSameSheet(const QString& column) const;
};

// The class registry of the factory: class name → maker. Later kinds replace their entry.
using TFieldMaker = std::function<std::unique_ptr<TCustomField>()>;
void RegisterFieldClass(const QString& className, TFieldMaker maker);
std::unique_ptr<TCustomField> CreateFieldByClassName(const QString& className);
// Registers the classes of the computed, dictionary, reference, picture, file and
// required-document kinds, and the display formats of the controls they bind.
void RegisterFieldKinds();
// The class name for a kind (mode 2 turns some kinds into plain fields).
QString FieldClassNameOfKind(int inFieldTypeID, int dataTypeID, int controllerMode);
