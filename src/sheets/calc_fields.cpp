#include "sheets/calc_fields.h"

#include <QDateTime>
#include <cmath>

#include "platform/db/value_text.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "sheets/evaluator.h"
#include "sheets/sheet_data.h"

namespace {

bool IsBlank(const QVariant& v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool IsNumberType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftFloat ||
           t == ftCurrency || t == ftBCD || t == ftBoolean;
}

// Rounding of decimal columns (data type 3) to the column's scale.
double RoundToColumn(const TField& column, int dataTypeID, double v) {
    const int scale = column.Scale();
    if (dataTypeID == 3 && scale != 0 && scale != 255)
        return RoundToDigits(-scale, v);
    return v;
}

bool FitsColumn(const TField& column, const QString& text) {
    const TFieldType t = column.DataType();
    return !((t == ftString || t == ftWideString) && column.Size() > 0 &&
             GbkLength(text) > column.Size());
}

}  // namespace

bool ColumnHolds(const TField& column, const QVariant& value) {
    QVariant next;
    try {
        next = column.Converted(value);
    } catch (...) {
        return false;
    }
    const QVariant current = column.Value();
    if (IsBlank(current) || IsBlank(next))
        return IsBlank(current) && IsBlank(next);
    const TFieldType t = column.DataType();
    if (IsNumberType(t))
        return current.toDouble() == next.toDouble();
    if (t == ftDate || t == ftTime || t == ftDateTime)
        return current.toDateTime() == next.toDateTime();
    return current.toString() == next.toString();
}

QString StoredValueText(const QVariant& v, TFieldType type) {
    return IsBlank(v) ? QString() : FieldValueText(v, type);
}

// ---- common rules -------------------------------------------------------------------------------

void TCalcField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    if (TField* f = OwnColumn())
        f->ReadOnly = true;
}

template <typename F>
void TCalcField::ForRecords(bool currentOnly, bool skipEmptyMulti, F&& compute) {
    TSheetData* d = Data();
    if (ReadOnly || !d || !OwnColumn())
        return;
    TClientDataSet& ds = d->DataSet;
    if (skipEmptyMulti && d->IsMultiRecord() && ds.IsEmpty() && ds.State() == TDataSetState::Browse)
        return;
    Wrote_ = false;
    if (currentOnly) {
        compute();
        return;
    }
    // Every row would tell the dependants on its own, each of them scanning the table again;
    // they hear once, after the last row.
    const bool events = d->ChangeEventsEnabled;
    d->ChangeEventsEnabled = false;
    VisitEveryRow(ds, compute);
    d->ChangeEventsEnabled = events;
    if (Wrote_ && events && HookOnChange) {
        UpdateDependents(false);
        RunAppendOperations();
    }
}

void VisitEveryRow(TClientDataSet& ds, const std::function<void()>& visit) {
    ds.DisableControls();
    // A row whose sorted value changes would move under the walk: the rows are taken in the
    // order they were read, and the sort returns afterwards.
    const QString sort = ds.Sort();
    try {
        if (!sort.isEmpty())
            ds.SetSort(QString());
        ds.First();
        while (!ds.Eof()) {
            visit();
            try {
                ds.Next();
            } catch (...) {
                // A row that cannot be posted keeps what it held.
                ds.Cancel();
                ds.Next();
            }
        }
    } catch (...) {
        // A calculation that cannot visit every row leaves the rows it did not reach as they were.
    }
    if (!sort.isEmpty()) {
        try {
            ds.SetSort(sort);
            ds.Last();
        } catch (...) {
            // The row that was current may be gone; the table stays where it is.
        }
    }
    ds.EnableControls();
}

bool TCalcField::WriteValue(const QVariant& value) {
    TField* column = OwnColumn();
    if (!column || ColumnHolds(*column, value))
        return false;
    try {
        // On a single-record table without a row this starts the first record.
        column->DataSet()->Edit();
        column->ReadOnly = false;
        column->SetValue(value);
    } catch (...) {
        // A result the column cannot hold leaves the column as it was; the sheet shows that value.
    }
    column->ReadOnly = !KeepWritable();
    if (!IsBlank(value) && Sheet)
        Sheet->SetModified(true);
    Wrote_ = true;
    return true;
}

// ---- templates ----------------------------------------------------------------------------------

QList<TTemplateItem> ParseFormulaTemplate(const QString& text) {
    QList<int> kinds;
    QStringList parts;
    SplitTemplate(text, u'#', kinds, parts);
    QList<TTemplateItem> items;
    for (int i = 0; i < parts.size(); ++i)
        items.append({kinds[i] == 0, parts[i]});
    return items;
}

void TStrCalField::SetCharInfo(const QString& text) {
    CharInfo = text;
    Items_ = ParseFormulaTemplate(text);
    QStringList ids;
    for (const TTemplateItem& item : Items_)
        if (item.IsReference)
            ids << item.Text;
    DependsOn = ids.join(u';');
}

QString TStrCalField::BuildText(bool emptyAsZero) const {
    QString out;
    for (const TTemplateItem& item : Items_) {
        if (!item.IsReference) {
            out += item.Text;
            continue;
        }
        // One number gives "number=text"; the text may hold "=" and ";" itself.
        const QString pair = BuildValueList(item.Text);
        QString text = pair.mid(pair.indexOf(u'=') + 1);
        if (emptyAsZero && text.isEmpty())
            text = QStringLiteral("0");
        out += text;
    }
    return out;
}

void TStrCalField::Calculate(bool currentOnly) {
    CalcDone = true;
    ForRecords(currentOnly, true, [this] {
        const QString text = BuildText(false);
        // A result longer than the column leaves the column as it is.
        if (FitsColumn(*OwnColumn(), text))
            WriteValue(text);
    });
}

bool TNumCalField::Evaluate(double& value) const {
    TEvaluator evaluator;
    QString postfix;
    int errorPos = 0;
    double v = 0;
    if (!evaluator.Compile(BuildText(true), postfix, errorPos) || !evaluator.Evaluate(postfix, v))
        return false;
    if (!std::isfinite(v) || v > 1e39)
        v = 0;
    if (TField* column = OwnColumn())
        v = RoundToColumn(*column, DataTypeID, v);
    value = v;
    return true;
}

void TNumCalField::Calculate(bool currentOnly) {
    CalcDone = true;
    ForRecords(currentOnly, true, [this] {
        double v = 0;
        if (Evaluate(v))
            WriteValue(v);
    });
}

// ---- aggregates ---------------------------------------------------------------------------------

void TFunCalField::SetCharInfo(const QString& text) {
    CharInfo = text;
    const qsizetype hash = text.indexOf(u'#');
    FunctionName = hash < 0 ? text : text.left(hash);
    // The number runs from the first "#" to the character before the last.
    DependsOn =
        hash < 0 ? QString() : text.mid(hash + 1, std::max<qsizetype>(0, text.size() - hash - 2));
}

QVariant TFunCalField::Aggregate() const {
    bool isNumber = false;
    const int id = DependsOn.toInt(&isNumber);
    const TCustomField* source = isNumber && Sheet ? Sheet->FieldByID(id) : nullptr;
    TField* column = source ? source->OwnColumn() : nullptr;
    // A field of another sheet of the case: its table's rows, the records of every group
    // record (the areas of all parcels, say).
    if (!source && isNumber && Sheet && Sheet->SheetHost())
        column = Sheet->SheetHost()->ColumnOfField(id);
    if (!column)
        return QVariant();
    // The rows as they stand, the one being edited with its pending values; the cursor does
    // not move, so nothing is posted and no event runs.
    const TClientDataSet& ds = *column->DataSet();
    const int index = column->Index();
    QList<QVariant> values;
    const int current = ds.RecNo() - 1;
    for (int r = 0; r < static_cast<int>(ds.View().size()); ++r)
        values << (ds.State() == TDataSetState::Edit && r == current ? ds.CurrentValue(index)
                                                                     : ds.View()[r]->Value(index));
    if (ds.State() == TDataSetState::Insert)
        values << ds.CurrentValue(index);

    const QString& fn = FunctionName;
    if (values.isEmpty())
        return fn == u"STRSUM" ? QVariant(QString()) : QVariant(0.0);
    double sum = 0, high = -1e101, low = 1e101;
    QString text;
    for (const QVariant& v : values) {
        if (IsBlank(v))
            continue;
        if (fn == u"STRSUM") {
            text += StoredValueText(v, column->DataType());
            continue;
        }
        if (fn == u"COUNT")
            continue;
        bool ok = false;
        const double x = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                          : v.toDouble(&ok);
        if (!ok)
            return QVariant();  // a value that is no number ends the scan without a value
        sum += x;
        high = std::max(high, x);
        low = std::min(low, x);
    }
    if (fn == u"SUM")
        return sum;
    if (fn == u"STRSUM")
        return text;
    if (fn == u"AVG")
        return sum / values.size();
    if (fn == u"COUNT")
        return static_cast<double>(values.size());
    if (fn == u"MAX")
        return high == -1e101 || high == 1e101 ? QVariant() : QVariant(high);
    if (fn == u"MIN")
        return low == -1e101 || low == 1e101 ? QVariant() : QVariant(low);
    return QVariant();
}

void TFunCalField::Calculate(bool) {
    CalcDone = true;
    // An aggregate belongs to one record; an empty repeated-record table gets no record from it.
    ForRecords(true, true, [this] {
        QVariant v = Aggregate();
        if (!v.isValid())
            return;
        TField* column = OwnColumn();
        if (v.typeId() == QMetaType::Double)
            v = RoundToColumn(*column, DataTypeID, v.toDouble());
        else if (!FitsColumn(*column, v.toString()))
            return;
        WriteValue(v);
    });
}

// ---- system date --------------------------------------------------------------------------------

void TSysDateField::ApplyColumnFlags() {
    if (TField* f = OwnColumn())
        f->ReadOnly = ReadOnly || !Editable();
}

void TSysDateField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    ApplyColumnFlags();
}

void TSysDateField::SetIntInfo(int value) {
    IntInfo = value;
    ApplyColumnFlags();
}

void TSysDateField::Calculate(bool currentOnly) {
    CalcDone = true;
    ForRecords(currentOnly, true, [this] {
        TField* column = OwnColumn();
        if (!column->IsNull() && !column->AsString().isEmpty())
            return;
        QDateTime now = QDateTime::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        WriteValue(now);
    });
}

// ---- registration -------------------------------------------------------------------------------

void RegisterCalcFieldKinds() {
    RegisterFieldClass(QStringLiteral("TNumCalField"),
                       [] { return std::make_unique<TNumCalField>(); });
    RegisterFieldClass(QStringLiteral("TStrCalField"),
                       [] { return std::make_unique<TStrCalField>(); });
    RegisterFieldClass(QStringLiteral("TFunCalField"),
                       [] { return std::make_unique<TFunCalField>(); });
    RegisterFieldClass(QStringLiteral("TSysDateField"),
                       [] { return std::make_unique<TSysDateField>(); });
}
