/*
 * Supplies the data side of stock phrases: loading a business's phrases, finding one by its code,
 * checking the finished length and resolving a phrase's markers into literal parts and fillable
 * blanks. ResolvePhrase splits the content on '#' first, then fills each literal's '$n$' field
 * markers through the supplied callback and drops its '&name&' markers. CaseFieldText is the
 * callback the dialog passes; it looks a field up on its own sheet, then on the case's other
 * sheets, then in the table of a sheet never shown. TPhraseParts keeps the parts with their
 * current values and answers the dialog's questions about joined text, captions and blank order.
 */
#include "workspace/phrases.h"

#include "data/queries.h"
#include "platform/db/database.h"
#include "platform/db/typed_text.h"
#include "platform/text/strings.h"
#include "sheets/fields.h"
#include "sheets/sheet_ctrl.h"
#include "sheets/sheet_data.h"

QList<TPhrase> LoadPhrases(TDatabase& mainConn, int bizID) {
    const TRecordSet rows = mainConn.Query(Sql::Phrases::OfBusiness(), {bizID});
    QList<TPhrase> phrases;
    for (int r = 0; r < rows.RowCount(); ++r)
        phrases.append({rows.Value(r, QStringLiteral("PhraseID")).toInt(),
                        rows.Value(r, QStringLiteral("PhraseCode")).toString(),
                        rows.Value(r, QStringLiteral("PhraseContent")).toString()});
    return phrases;
}

int FindPhraseByCode(const QList<TPhrase>& phrases, const QString& code) {
    for (int i = 0; i < phrases.size(); ++i)
        if (phrases[i].PhraseCode.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PhraseFits(const QString& text) {
    // Counted in GBK bytes, so a Chinese character counts as two: 127 of them (254 bytes) fit, 128
    // do not.
    return GbkLength(text) <= kPhraseMaxBytes;
}

namespace {

QString ColumnText(const TField* column) {
    if (!column || column->IsNull())
        return QString();
    // Date and date-time columns give only the date as yyyy-MM-dd; the time of day is dropped.
    if (column->DataType() == ftDateTime || column->DataType() == ftDate)
        return column->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return column->AsString();
}

// A sheet that was never shown has no fields yet; making them would write its defaults, so
// the value is read from the current record of its table instead.
QString UnmadeFieldText(const TInSheetCtrl& ctrl, int fieldID) {
    const TField* column = ctrl.ColumnOfField(fieldID);
    // A table with no rows gives empty text rather than a column read with no current record.
    if (!column || column->DataSet()->RecordCount() == 0)
        return QString();
    return ColumnText(column);
}

}  // namespace

QString CaseFieldText(const TCustomField& field, int fieldID) {
    if (!field.Sheet)
        return QString();
    // The first sheet that has the field wins: the phrase's own sheet, then the host's other
    // sheets, then the table.
    if (const TCustomField* own = field.Sheet->FieldByID(fieldID))
        return own->GetText();
    TSheetHost* host = field.Sheet->SheetHost();
    if (!host)
        return QString();
    if (const TCustomField* other = host->FieldElsewhere(fieldID, field.Sheet))
        return other->GetText();
    // Only an input-sheet controller can read unmade sheets from their tables; any other host
    // gives empty text.
    const auto* ctrl = dynamic_cast<const TInSheetCtrl*>(host);
    return ctrl ? UnmadeFieldText(*ctrl, fieldID) : QString();
}

// ---- parts

bool TPhraseParts::HasBlanks() const {
    for (const TPhrasePart& p : Parts_)
        if (p.Blank)
            return true;
    return false;
}

int TPhraseParts::FirstSelected() const {
    for (int i = 0; i < Count(); ++i)
        if (Parts_[i].Blank)
            return i;
    return Parts_.isEmpty() ? -1 : 0;
}

QString TPhraseParts::TextBefore(int index) const {
    QString text;
    // With index Count() this joins every part, which is how Text() gets the whole phrase.
    for (int i = 0; i < index && i < Count(); ++i)
        text += Parts_[i].Value;
    return text;
}

QString TPhraseParts::TextAfter(int index) const {
    QString text;
    for (int i = index + 1; i < Count(); ++i)
        text += Parts_[i].Value;
    return text;
}

void TPhraseParts::SetValue(int index, const QString& value) {
    // Out-of-range indexes and literal parts are ignored, so a literal's Value always stays equal
    // to its text.
    if (index >= 0 && index < Count() && Parts_[index].Blank)
        Parts_[index].Value = value;
}

QString TPhraseParts::Caption(int index) const {
    const TPhrasePart& p = Parts_[index];
    if (!p.Blank || p.Value.isEmpty())
        return p.Text;
    return p.Text + QLatin1Char(':') + p.Value;
}

int TPhraseParts::NextBlank(int index) const {
    // Steps 1 to Count()-1 visit each other part once, wrapping modulo Count(); the starting part
    // itself is never returned.
    for (int step = 1; step < Count(); ++step) {
        const int i = (index + step) % Count();
        if (Parts_[i].Blank)
            return i;
    }
    return -1;
}

namespace {

// Drops the "&name&" markers of a literal.
QString WithoutOutsideValues(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    QList<int> kinds;
    QStringList pieces;
    // Pieces of kind 1 lie outside the marker pairs and are kept; the names between '&' pairs are
    // dropped.
    SplitTemplate(text, QLatin1Char('&'), kinds, pieces);
    QString out;
    for (int i = 0; i < pieces.size(); ++i)
        if (kinds[i] == 1)
            out += pieces[i];
    return out;
}

// A literal with its field markers filled in and its outside markers dropped.
QString ResolveLiteral(const QString& text, const std::function<QString(int)>& fieldText) {
    if (!text.contains(QLatin1Char('$')))
        return WithoutOutsideValues(text);
    QList<int> kinds;
    QStringList pieces;
    SplitTemplate(text, QLatin1Char('$'), kinds, pieces);
    QString out;
    for (int i = 0; i < pieces.size(); ++i) {
        if (kinds[i] == 1)
            out += WithoutOutsideValues(pieces[i]);
        else if (IsDigits(pieces[i].trimmed()) && fieldText)
            out += fieldText(pieces[i].trimmed().toInt());
    }
    return out;
}

}  // namespace

TPhraseParts ResolvePhrase(const QString& content, const std::function<QString(int)>& fieldText) {
    QList<int> kinds;
    QStringList pieces;
    // Splitting on '#' before field markers are filled is what keeps field values literal.
    // Example: "A#floor#B$7$" gives literal "A", blank "floor" and literal "B" followed by field
    // 7's text.
    SplitTemplate(content, QLatin1Char('#'), kinds, pieces);
    QList<TPhrasePart> parts;
    for (int i = 0; i < pieces.size(); ++i) {
        if (kinds[i] == 0) {
            // A blank starts with an empty value until the user types into it.
            parts.append({pieces[i], true, QString()});
        } else {
            const QString literal = ResolveLiteral(pieces[i], fieldText);
            // Literals that resolve to empty text are dropped, so the tree shows no empty literal
            // nodes; blanks are kept even with an empty label.
            if (!literal.isEmpty())
                parts.append({literal, false, literal});
        }
    }
    return TPhraseParts(std::move(parts));
}
