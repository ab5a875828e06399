#pragma once

#include <QList>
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

// Whether the run's own formatting strikes it through (single or double line).
bool IsStruck(const TXmlNode* run);
// Whether every character of [start, end) is struck through.
bool IsRangeStruck(const TParagraphText& text, int start, int end);
// Takes the strike-through off the run's own formatting.
void StrikeOff(TXmlNode* run);

// Removes the text [start, end) of the paragraph and returns the run left at its place: the
// range's first run with its formatting, emptied; text around the range keeps its runs.
TXmlNode* CutRange(TXmlNode* paragraph, int start, int end);

// Appends the text to the run: lines become breaks, tabs tab characters.
void AppendRunText(TXmlNode* run, const QString& text);

// Text-bearing children of a run (what ReadParagraph counts).
bool IsRunTextNode(const TXmlNode* node);
