/*
 * Joins a paragraph's shown runs into one string so that a marker split across runs can be found,
 * and maps offsets in that string back to runs and their text nodes. It also works out whether
 * text shows struck through, by the run's own formatting or its character style, and edits runs in
 * place. IsRangeStruck and CutRange take offsets from ReadParagraph's text. CutRange splits runs
 * at both ends of a range and empties the runs between, leaving one run where AppendRunText can
 * write new text. A TRunStyles that was never read strikes nothing, since its set stays empty.
 */
#include "platform/docx/docx_text.h"

#include <QHash>

// w:delText and w:instrText are not listed, so deleted text and field codes never enter the joined
// text.
bool IsRunTextNode(const TXmlNode* node) {
    if (node->Kind != TXmlNode::ElementNode)
        return false;
    static const char* const names[] = {"w:t",          "w:tab", "w:br",  "w:cr", "w:noBreakHyphen",
                                        "w:softHyphen", "w:sym", "w:ptab"};
    for (const char* n : names)
        if (node->IsElement(n))
            return true;
    return false;
}

// A w:t yields its full text and any other kind yields one character, so only a w:t piece can be
// split inside.
static int NodeLength(const TXmlNode* node, QString* text) {
    if (node->IsElement("w:t")) {
        *text = node->InnerText();
    } else if (node->IsElement("w:tab") || node->IsElement("w:ptab")) {
        *text = QStringLiteral("\t");
    } else if (node->IsElement("w:br") || node->IsElement("w:cr")) {
        *text = QStringLiteral("\n");
    } else if (node->IsElement("w:noBreakHyphen")) {
        *text = QStringLiteral("-");
    } else {
        // A symbol or soft hyphen: one character that no marker contains.
        *text = QString(QChar(0xFFFC));
    }
    return text->size();
}

// Children are walked in order, so each piece's Start is the length joined so far: a run holding
// "ab" and then a tab gives pieces at 0 and 2 and the text "ab\t".
static void CollectRuns(TXmlNode* node, TParagraphText& out) {
    for (int i = 0; i < node->ChildCount(); ++i) {
        TXmlNode* c = node->ChildAt(i);
        if (c->Kind != TXmlNode::ElementNode)
            continue;
        if (c->IsElement("w:r")) {
            for (int j = 0; j < c->ChildCount(); ++j) {
                TXmlNode* n = c->ChildAt(j);
                if (!IsRunTextNode(n))
                    continue;
                QString text;
                int length = NodeLength(n, &text);
                out.Pieces.append({c, n, static_cast<int>(out.Text.size()), length});
                out.Text += text;
            }
        } else if (!c->IsElement("w:pPr") && !c->IsElement("w:p") && !c->IsElement("w:del") &&
                   !c->IsElement("w:moveFrom")) {
            // Hyperlinks, smart tags, simple fields, inserted text: their runs are shown.
            CollectRuns(c, out);
        }
    }
}

TParagraphText ReadParagraph(TXmlNode* paragraph) {
    TParagraphText out;
    CollectRuns(paragraph, out);
    return out;
}

// A toggle with no w:val counts as on, so <w:strike/> strikes; only 0, false and off, in any
// letter case, switch it off.
static bool IsOn(const TXmlNode* toggle) {
    if (!toggle)
        return false;
    QString v = toggle->Attribute(QStringLiteral("w:val")).toLower();
    return v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("off");
}

// Whether the formatting sets the strike-through: 1 on, 0 off, -1 not at all.
static int StrikeSetting(const TXmlNode* rPr) {
    if (!rPr)
        return -1;
    const TXmlNode* strike = rPr->Child("w:strike");
    const TXmlNode* dstrike = rPr->Child("w:dstrike");
    if (!strike && !dstrike)
        return -1;
    // When both elements are present, one that is on wins: w:strike off with w:dstrike on gives 1.
    return IsOn(strike) || IsOn(dstrike) ? 1 : 0;
}

// Styles are indexed by id before any chain is followed, so w:basedOn may name a style that stands
// later in the part. The first style in the chain that sets the line decides, and a style that
// sets it off stops the chain even when its base strikes.
void TRunStyles::Read(const TXmlNode* stylesRoot) {
    Struck_.clear();
    if (!stylesRoot)
        return;
    QHash<QString, TXmlNode*> styles;
    for (TXmlNode* s : stylesRoot->Children("w:style"))
        styles.insert(s->Attribute(QStringLiteral("w:styleId")), s);
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // The chain is followed at most ten styles deep, so that a loop of styles ends.
        const TXmlNode* s = it.value();
        for (int depth = 0; s && depth < 10; ++depth) {
            const int setting = StrikeSetting(s->Child("w:rPr"));
            if (setting >= 0) {
                if (setting == 1)
                    Struck_.insert(it.key());
                break;
            }
            const TXmlNode* based = s->Child("w:basedOn");
            // An id missing from the part yields null and ends the chain.
            s = based ? styles.value(based->Attribute(QStringLiteral("w:val"))) : nullptr;
        }
    }
}

static QString CharacterStyle(const TXmlNode* rPr) {
    const TXmlNode* style = rPr ? rPr->Child("w:rStyle") : nullptr;
    return style ? style->Attribute(QStringLiteral("w:val")) : QString();
}

// Direct formatting wins over the character style, both when it sets the line and when it clears
// it.
bool IsStruck(const TXmlNode* run, const TRunStyles* styles) {
    const TXmlNode* rPr = run->Child("w:rPr");
    const int own = StrikeSetting(rPr);
    if (own >= 0)
        return own == 1;
    return styles && styles->Strikes(CharacterStyle(rPr));
}

// A range that no piece overlaps, such as an empty one, counts as struck; any overlapping piece in
// an unstruck run makes the result false.
bool IsRangeStruck(const TParagraphText& text, int start, int end, const TRunStyles* styles) {
    for (const TTextPiece& p : text.Pieces)
        if (p.Start < end && p.Start + p.Length > start && !IsStruck(p.Run, styles))
            return false;
    return true;
}

// The children of a run's formatting that stand before the strike-through in the schema's
// order; word processors refuse a document whose elements stand out of it.
static bool BeforeStrike(const TXmlNode* node) {
    static const char* const names[] = {"w:rStyle", "w:rFonts", "w:b",    "w:bCs",
                                        "w:i",      "w:iCs",    "w:caps", "w:smallCaps"};
    for (const char* n : names)
        if (node->IsElement(n))
            return true;
    return false;
}

void StrikeOff(TXmlNode* run, const TRunStyles* styles) {
    TXmlNode* rPr = run->Child("w:rPr");
    if (!rPr)
        return;
    // Both kinds are removed, so a run that had either one shows neither.
    rPr->RemoveChildren("w:strike");
    rPr->RemoveChildren("w:dstrike");
    if (styles && styles->Strikes(CharacterStyle(rPr))) {
        // The style's line is switched off in the run, which keeps the style's other looks.
        int at = 0;
        // Non-element nodes and the properties that come before w:strike are stepped over, so the
        // new elements go in after them.
        while (at < rPr->ChildCount() &&
               (rPr->ChildAt(at)->Kind != TXmlNode::ElementNode || BeforeStrike(rPr->ChildAt(at))))
            ++at;
        // w:dstrike and then w:strike are inserted at the same index, which leaves w:strike first.
        for (const char* name : {"w:dstrike", "w:strike"}) {
            auto off = NewElement(QString::fromLatin1(name));
            off->SetAttribute(QStringLiteral("w:val"), QStringLiteral("0"));
            rPr->Insert(at, std::move(off));
        }
        return;
    }
    // A formatting element left with no children and no attributes is removed rather than kept
    // empty.
    if (rPr->ChildCount() == 0 && rPr->Attributes.isEmpty())
        run->Remove(rPr);
}

// Splits the run before `offset` characters of its child `node`; the characters from there on
// go to a new run right after it, with the same formatting.
static void SplitRun(TXmlNode* run, TXmlNode* node, int offset) {
    // The run stays whole when the split is at offset 0 of a child preceded only by w:rPr, because
    // there is no head to separate.
    int index = run->IndexOf(node);
    bool first = true;
    for (int i = 0; i < index; ++i)
        if (IsRunTextNode(run->ChildAt(i)) || !run->ChildAt(i)->IsElement("w:rPr"))
            first = false;
    if (first && offset == 0)
        return;
    // The tail copies the run's attributes except those starting with w:rsid, and a copy of its
    // formatting, so both halves look the same.
    auto tail = NewElement(QStringLiteral("w:r"));
    for (const auto& a : run->Attributes)
        if (!a.first.startsWith(QLatin1String("w:rsid")))
            tail->Attributes.append(a);
    if (TXmlNode* rPr = run->Child("w:rPr"))
        tail->Append(rPr->Clone());
    int from = index;
    // Inside a w:t the node keeps the first offset characters and the rest goes to the tail:
    // "hello" split at 2 leaves "he" and gives the tail "llo". Spaces are preserved so that a head
    // ending in a blank keeps it.
    if (offset > 0) {
        QString text = node->InnerText();
        node->ClearChildren();
        AppendRunText(tail.get(), text.mid(offset));
        auto head = std::make_unique<TXmlNode>(TXmlNode::TextNode);
        head->Text = text.left(offset);
        node->Append(std::move(head));
        node->SetAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        from = index + 1;
    }
    // Every child from the split point on moves to the tail in order, and the tail goes right
    // after the run in the same parent, which may be a hyperlink rather than the paragraph.
    while (run->ChildCount() > from)
        tail->Append(run->Take(run->ChildAt(from)));
    run->Parent()->InsertAfter(run, std::move(tail));
}

// A position at or past the end of the text matches no piece and splits nothing.
static void SplitAt(TXmlNode* paragraph, int position) {
    TParagraphText text = ReadParagraph(paragraph);
    for (const TTextPiece& p : text.Pieces)
        if (p.Start <= position && position < p.Start + p.Length) {
            SplitRun(p.Run, p.Node, position - p.Start);
            return;
        }
}

// Each SplitAt reads the paragraph again, and splitting leaves the joined text unchanged, so start
// and end stay valid. One run "ab{X}cd" cut at [2,5) becomes runs "ab", "{X}" and "cd", and the
// middle run is emptied and returned.
TXmlNode* CutRange(TXmlNode* paragraph, int start, int end, const TRunStyles* styles) {
    SplitAt(paragraph, end);
    SplitAt(paragraph, start);
    TParagraphText text = ReadParagraph(paragraph);
    QList<TXmlNode*> runs;
    for (const TTextPiece& p : text.Pieces)
        if (p.Start >= start && p.Start < end && !runs.contains(p.Run))
            runs.append(p.Run);
    // Null when no piece starts inside the range, as for an empty range or one past the end of the
    // text.
    if (runs.isEmpty())
        return nullptr;
    // Runs after the first are removed once only w:rPr is left; runs that still hold other
    // children stay.
    for (TXmlNode* run : runs) {
        for (int i = run->ChildCount() - 1; i >= 0; --i)
            if (IsRunTextNode(run->ChildAt(i)))
                run->Remove(run->ChildAt(i));
        bool empty = true;
        for (int i = 0; i < run->ChildCount(); ++i)
            if (!run->ChildAt(i)->IsElement("w:rPr"))
                empty = false;
        if (run != runs.first() && empty)
            run->Parent()->Remove(run);
    }
    // The first run stays as the place for the new text, with its strike-through taken off so that
    // the inserted value does not show struck.
    StrikeOff(runs.first(), styles);
    return runs.first();
}

// Each line end, whatever its form, becomes one w:br: "a\r\nb" and "a\rb" both give w:t a, w:br,
// w:t b.
void AppendRunText(TXmlNode* run, const QString& text) {
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString chunk;
    auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        auto t = NewTextElement(QStringLiteral("w:t"), chunk);
        t->SetAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        run->Append(std::move(t));
        chunk.clear();
    };
    for (QChar c : normal) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            flush();
            run->Append(NewElement(c == QLatin1Char('\n') ? QStringLiteral("w:br")
                                                          : QStringLiteral("w:tab")));
        } else {
            chunk += c;
        }
    }
    flush();
}
