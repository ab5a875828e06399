#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "sheets/fields.h"

// The kinds that compute their own value: numeric formulas (104), aggregates over a column
// (105), text templates (106) and the system date (113). They share the write rules: nothing
// is computed for a read-only field or a missing column, a value is written only when it
// differs from the column's, and the column is left read-only.
class TCalcField : public TCustomField {
  public:
    bool Computed() const override { return true; }
    // The column of a computed kind never takes typed input.
    void SetReadOnly(bool flag) override;

  protected:
    // Runs `compute` for the current record, or for every row of the table with its controls
    // disabled. `skipEmptyMulti` leaves an empty repeated-record table without a record.
    template <typename F>
    void ForRecords(bool currentOnly, bool skipEmptyMulti, F&& compute);
    // Writes a value by the common rules; false when the column already holds it.
    bool WriteValue(const QVariant& value);
    // Whether the column stays writable after a write.
    virtual bool KeepWritable() const { return false; }

    bool Wrote_ = false;
};

// A formula template cut into its items: literal texts and field numbers between "#".
struct TTemplateItem {
    bool IsReference = false;
    QString Text;
};
QList<TTemplateItem> ParseFormulaTemplate(const QString& text);

// Kind 106: the template's literals with the texts of the fields it names.
class TStrCalField : public TCalcField {
  public:
    const char* ClassName() const override { return "TStrCalField"; }
    void SetCharInfo(const QString& text) override;
    void Calculate(bool currentOnly) override;
    // The text of the template for the current record.
    QString BuildText(bool emptyAsZero) const;

  protected:
    QList<TTemplateItem> Items_;
};

// Kind 104: the template, with empty texts as 0, evaluated as an arithmetic expression.
class TNumCalField : public TStrCalField {
  public:
    const char* ClassName() const override { return "TNumCalField"; }
    void Calculate(bool currentOnly) override;
    // The value for the current record; false when the expression does not evaluate.
    bool Evaluate(double& value) const;
};

// Kind 105: SUM, STRSUM, AVG, MAX, MIN or COUNT over a column of the same sheet, or of another
// sheet of the case when the number names none of this one.
class TFunCalField : public TCalcField {
  public:
    const char* ClassName() const override { return "TFunCalField"; }
    void SetCharInfo(const QString& text) override;
    void Calculate(bool currentOnly) override;
    // The aggregate; an invalid value when there is none.
    QVariant Aggregate() const;

    QString FunctionName;
};

// Kind 113: the current date and time in an empty column. IntInfo bit 1 lets the user edit
// the value, bit 2 makes it carry a time.
class TSysDateField : public TCalcField {
  public:
    const char* ClassName() const override { return "TSysDateField"; }
    void SetReadOnly(bool flag) override;
    void SetIntInfo(int value) override;
    void Calculate(bool currentOnly) override;

    bool Editable() const { return (IntInfo & 1) != 0; }
    bool WithTime() const { return (IntInfo & 2) != 0; }
    // The column takes typing only while the field is editable and not read-only.
    void ApplyColumnFlags();
    bool KeepWritable() const override { return Editable() && !ReadOnly; }
};

// Whether a column of the current record holds a value already, compared as the column
// would store it; null and empty text count as the same.
bool ColumnHolds(const TField& column, const QVariant& value);

// Visits every row of a table with its controls disabled, in the order the rows were read (a
// write into a sorted column would move its row under the walk); a row that cannot be posted
// is given up. The table ends positioned after its last row.
void VisitEveryRow(TClientDataSet& ds, const std::function<void()>& visit);

// The text of a stored value of a column, as the column gives its current value as text.
QString StoredValueText(const QVariant& value, TFieldType type);

void RegisterCalcFieldKinds();
