#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "platform/docx/xml_tree.h"

// The text of a paragraph across its runs: a word processor splits what was typed as one word
// at spell-check boundaries, bookmarks and revisions, so markers are found in the joined text
// and mapped back to the runs.
struct TTextPiece {
    TXmlNode* Run;
    TXmlNode* Node;  // w:t, w:tab, w:br, ...
    int Start;       // in the paragraph's text
    int Length;
};

struct TParagraphText {
    QString Text;
    QList<TTextPiece> Pieces;
};

TParagraphText ReadParagraph(TXmlNode* paragraph);

// The strike-through that the character styles of a package give their runs (styles.xml): a
// style's own setting, else that of the style it is based on.
class TRunStyles {
  public:
    void Read(const TXmlNode* stylesRoot);
    // Whether runs of the style are struck through (single or double line).
    bool Strikes(const QString& styleId) const { return Struck_.contains(styleId); }

  private:
    QSet<QString> Struck_;
};

// Whether the run is struck through (single or double line) as it shows: by its own
// formatting, else by its character style.
bool IsStruck(const TXmlNode* run, const TRunStyles* styles = nullptr);
// Whether every character of [start, end) is struck through.
bool IsRangeStruck(const TParagraphText& text, int start, int end,
                   const TRunStyles* styles = nullptr);
// Takes the strike-through off the run: its own, and that of its character style by setting
// it off in the run.
void StrikeOff(TXmlNode* run, const TRunStyles* styles = nullptr);

// Removes the text [start, end) of the paragraph and returns the run left at its place: the
// range's first run with its formatting, emptied and no longer struck through; text around the
// range keeps its runs.
TXmlNode* CutRange(TXmlNode* paragraph, int start, int end, const TRunStyles* styles = nullptr);

// Appends the text to the run: lines become breaks, tabs tab characters.
void AppendRunText(TXmlNode* run, const QString& text);

// Text-bearing children of a run (what ReadParagraph counts).
bool IsRunTextNode(const TXmlNode* node);
