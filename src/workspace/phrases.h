#pragma once

#include <QList>
#include <QString>
#include <functional>

class TDatabase;
class TCustomField;

// One stock phrase of a business.
struct TPhrase {
    int PhraseID = 0;
    QString PhraseCode;
    QString PhraseContent;
};

// The phrases of a business in the order the configuration lists them.
QList<TPhrase> LoadPhrases(TDatabase& mainConn, int bizID);

// The first phrase whose code is the text (without regard to case); -1 when none.
int FindPhraseByCode(const QList<TPhrase>& phrases, const QString& code);

// The longest phrase a field takes, in GBK bytes.
constexpr int kPhraseMaxBytes = 255;
// Whether a finished phrase is short enough to be pasted.
bool PhraseFits(const QString& text);

// The display text of the case's field of that number as the phrase of `field` sees it: the
// field's own sheet first, then the other sheets of the case; a sheet not shown yet is read
// from its table. Empty when no sheet of the case has the field.
QString CaseFieldText(const TCustomField& field, int fieldID);

// One part of a phrase: literal text, or a blank the user fills in.
struct TPhrasePart {
    QString Text;  // the literal, or the blank's label
    bool Blank = false;
    QString Value;  // what stands in the phrase now: the literal, or what was typed
};

// A phrase split into its parts, with what was typed into its blanks.
class TPhraseParts {
  public:
    TPhraseParts() = default;
    explicit TPhraseParts(QList<TPhrasePart> parts) : Parts_(std::move(parts)) {}

    const QList<TPhrasePart>& Parts() const { return Parts_; }
    int Count() const { return static_cast<int>(Parts_.size()); }
    bool HasBlanks() const;
    // The part selected first: the first blank, else the first part; -1 for an empty phrase.
    int FirstSelected() const;
    // The joined values before and after a part.
    QString TextBefore(int index) const;
    QString TextAfter(int index) const;
    QString Text() const { return TextBefore(Count()); }
    void SetValue(int index, const QString& value);
    // How the parts tree shows a part: a blank with its value as "label:value".
    QString Caption(int index) const;
    // The blank Enter moves to from a part: the next one, after the last the first again;
    // -1 when no other blank exists.
    int NextBlank(int index) const;

  private:
    QList<TPhrasePart> Parts_;
};

// Splits a phrase into its parts with its markers resolved: "$n$" becomes the text of field n
// (`fieldText`), "&name&" nothing, "#label#" a blank. A field's text stays literal whatever
// it holds, so that "3#楼" in a value makes no blank.
TPhraseParts ResolvePhrase(const QString& content, const std::function<QString(int)>& fieldText);
