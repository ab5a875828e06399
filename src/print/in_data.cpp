/*
 * Holds one table's rows of a case in a client data set and answers the print code's questions
 * about them: which keys are shown, which print, and which rows belong to a master record. Load
 * must run first. It fills the data set and FieldNames_, and it fixes AllKeys_ in sort order
 * before any filter applies. Filters, blanking and Restore work on the data set. Restore and the
 * blanking undo rely on Copy_, the record set as it was fetched, and they keep the filter the data
 * set had.
 */
#include "print/in_data.h"

#include "data/queries.h"
#include "platform/db/database.h"

TInData::TInData(QString tableName, QString sheetName, int inSheetId)
    : TableName_(std::move(tableName)), SheetName_(std::move(sheetName)), InSheetID_(inSheetId) {}

void TInData::Load(TDatabase& rec, int recId, const QString& sort) {
    // The table name goes into the statement text through CheckIdentifier, because only the case
    // id is bound.
    TStatement st = rec.Prepare(Sql::Print::RowsOfCase(CheckIdentifier(TableName_)));
    st.BindAll({recId});
    Copy_ = st.Fetch();
    Rows_.Open(Copy_);
    FieldNames_.clear();
    for (int i = 0; i < Rows_.FieldCount(); ++i)
        FieldNames_ << Rows_.Field(i)->FieldName();
    // Records print in the order the sheet shows them, not in the order they were stored.
    if (!sort.isEmpty())
        Rows_.SetSort(sort);
    else if (IsMultiRow())
        Rows_.SetSort(QLatin1String(kKeyField) + QStringLiteral(" ASC"));
    // Taken after sorting and before any filter, so AllKeys_ lists every record in print order,
    // whatever filter is set later.
    AllKeys_ = KeysShown();
    Rows_.Last();
}

QString TInData::Label(int key) const {
    const QString label = Labels.value(key);
    // A missing or empty label falls back to the prefix and the number, so key 3 reads as "版本3".
    return label.isEmpty() ? QStringLiteral("版本") + QString::number(key) : label;
}

bool TInData::HasField(const QString& name) const {
    return FieldNames_.contains(name, Qt::CaseInsensitive);
}

void TInData::SetMasterLink(TInData* master) {
    Master = master;
    // A null master clears both field names, and RowsOfMasterKey then falls back to kSeniorField.
    MasterField = master ? QString::fromLatin1(kKeyField) : QString();
    IndexField = master ? QString::fromLatin1(kSeniorField) : QString();
}

void TInData::FilterToKeys(const QList<int>& keys) {
    QStringList terms;
    // Keys {2, 5} give "DetailNum1 = 2 or DetailNum1 = 5".
    for (int key : keys)
        terms << QStringLiteral("%1 = %2").arg(QLatin1String(kKeyField)).arg(key);
    // An empty key list still sets a filter, so choosing nothing narrows the rows instead of
    // showing all of them.
    if (terms.isEmpty())
        terms << QStringLiteral("%1 = -1").arg(QLatin1String(kKeyField));
    Rows_.SetFilter(terms.join(QStringLiteral(" or ")));
    Rows_.SetFiltered(true);
}

void TInData::FilterTo(const QString& field, int value) {
    Rows_.SetFilter(QStringLiteral("%1 = %2").arg(field).arg(value));
    Rows_.SetFiltered(true);
}

void TInData::ClearFilter() {
    // Filtering is switched off before the filter text is dropped.
    Rows_.SetFiltered(false);
    Rows_.SetFilter(QString());
}

QList<int> TInData::KeysShown() const {
    QList<int> keys;
    const TField* key = Rows_.FindField(QLatin1String(kKeyField));
    // A table without the key field has no keys to report.
    if (!key)
        return keys;
    for (const TRow* row : Rows_.View())
        keys << row->Value(key->Index()).toInt();
    return keys;
}

QList<int> TInData::KeysPrinted() const {
    QList<int> keys;
    for (int key : KeysShown())
        if (!Blanked || Unblanked_.contains(key))
            keys << key;
    return keys;
}

const TRow* TInData::RowOfKey(int key) const {
    const TField* field = Rows_.FindField(QLatin1String(kKeyField));
    if (!field)
        return nullptr;
    for (const TRow* row : Rows_.View())
        if (row->Value(field->Index()).toInt() == key)
            return row;
    return nullptr;
}

std::vector<const TRow*> TInData::RowsOfMasterKey(int key) const {
    std::vector<const TRow*> rows;
    const TField* field =
        Rows_.FindField(IndexField.isEmpty() ? QLatin1String(kSeniorField) : IndexField);
    if (!field)
        return rows;
    for (const TRow* row : Rows_.View()) {
        bool ok = false;
        // The ok check keeps a null or non-numeric value, which converts to 0, from matching key
        // 0.
        if (row->Value(field->Index()).toInt(&ok) == key && ok)
            rows.push_back(row);
    }
    return rows;
}

void TInData::Restore() {
    const QString filter = Rows_.Filter();
    const bool filtered = Rows_.Filtered();
    // Reopening from Copy_ brings back the values as fetched, which undoes blanking. The filter
    // text and state are saved first and put back afterwards.
    Rows_.Open(Copy_);
    Rows_.SetFilter(filter);
    Rows_.SetFiltered(filtered);
    Blanked = false;
}

void TInData::BlankRowsExcept(const QSet<int>& keys) {
    static const QStringList kept = {QStringLiteral("RECID"), QStringLiteral("DETAILNUM1"),
                                     QStringLiteral("SENIORDETAILNUM"),
                                     QStringLiteral("GROUPSENIORID")};
    TField* key = Rows_.FindField(QLatin1String(kKeyField));
    if (!key)
        return;
    Blanked = true;
    Unblanked_ = keys;
    // Filtering is lifted for the loop so hidden rows are blanked too, and it is restored
    // afterwards. Controls stay disabled while the rows are edited.
    const bool filtered = Rows_.Filtered();
    Rows_.SetFiltered(false);
    Rows_.DisableControls();
    for (Rows_.First(); !Rows_.Eof(); Rows_.Next()) {
        if (keys.contains(key->AsInteger()))
            continue;
        Rows_.Edit();
        for (int i = 0; i < Rows_.FieldCount(); ++i) {
            TField* f = Rows_.Field(i);
            // Field names are compared in upper case against the kept list, so the ids linking
            // case, records and masters survive.
            if (!kept.contains(f->FieldName().toUpper()))
                f->Clear();
        }
        Rows_.Post();
    }
    Rows_.EnableControls();
    Rows_.SetFiltered(filtered);
}
