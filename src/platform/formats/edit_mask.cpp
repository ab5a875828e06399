/*
 * Places a text into an edit mask. Each mask character is first classed as a literal, a directive,
 * an input place or part of the trailing field section. If the mask's flag says the text already
 * holds the literals, the text is cut at them and each piece is padded to its input places.
 * Otherwise the literals are inserted, counted from the left, or from the right with "!".
 */
#include "platform/formats/edit_mask.h"

#include <QList>

#include "platform/formats/format_settings.h"

namespace {

enum class TMaskChar { Literal, Directive, Input, Field };

// What a mask character is: the separators ";" and the fields after them live in the last
// four characters, a character after "\" is always a literal.
TMaskChar MaskCharType(const QString& mask, qsizetype k) {
    const qsizetype n = mask.size();
    const QChar c = mask[k];
    // A backslash that itself follows a backslash is escaped, so it does not escape the character
    // after it.
    const bool escaped = k > 0 && mask[k - 1] == u'\\' && !(k > 1 && mask[k - 2] == u'\\');
    if (escaped)
        return TMaskChar::Literal;
    // In "!9999-99-99;1;_" the last four characters ";1;_" are all fields: the separators and the
    // character after each.
    if (n >= 4 && k >= n - 4) {
        if (c == u';')
            return TMaskChar::Field;
        if (k > 0 && mask[k - 1] == u';')
            return TMaskChar::Field;
    }
    switch (c.unicode()) {
        case u'!':
        case u'>':
        case u'<':
        case u'\\':
            return TMaskChar::Directive;
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
        case u'0':
        case u'9':
        case u'#':
            return TMaskChar::Input;
        default:
            return TMaskChar::Literal;
    }
}

QChar MaskLiteral(QChar c) {
    const TFormatSettings& fs = FormatSettings();
    if (c == u':')
        return fs.TimeSeparator;
    if (c == u'/')
        return fs.DateSeparator;
    if (c == u'_')
        return u' ';
    return c;
}

// Whether the text carries the mask's literals: the flag after the first of the two last
// separators, "0" meaning it does not.
bool MaskSavesLiterals(const QString& mask) {
    const qsizetype n = mask.size();
    if (n < 4)
        return true;
    qsizetype sep1 = -1, sep2 = -1;
    // Scans from the end: sep1 is the last field separator and sep2 the one before it, whose next
    // character is the flag. With a single separator, that one is used.
    for (qsizetype k = n - 1; k >= n - 5 && k >= 0; --k) {
        if (mask[k] == u';' && MaskCharType(mask, k) == TMaskChar::Field) {
            if (sep1 < 0)
                sep1 = k;
            else if (sep2 < 0)
                sep2 = k;
        }
    }
    if (sep2 < 0)
        sep2 = sep1;
    return !(sep2 >= 0 && sep2 + 1 < n && mask[sep2 + 1] == u'0');
}

}  // namespace

QString FormatMaskText(const QString& editMask, const QString& text) {
    const qsizetype n = editMask.size();
    QList<TMaskChar> types;
    bool reverse = false;
    for (qsizetype k = 0; k < n; ++k) {
        types.append(MaskCharType(editMask, k));
        if (types.back() == TMaskChar::Directive && editMask[k] == u'!')
            reverse = true;
    }
    const QChar blank = u' ';

    if (MaskSavesLiterals(editMask)) {
        // The text carries the literals: each piece between two of them fills its places.
        QString r;
        qsizetype j = 0;
        qsizetype k = 0;
        while (k < n) {
            int width = 0;
            // A group is every non-literal run before the next literal. Only input places add to
            // its width, so directives and field characters take no room.
            while (k < n && types[k] != TMaskChar::Literal) {
                if (types[k] == TMaskChar::Input)
                    ++width;
                ++k;
            }
            QString piece;
            if (k < n) {
                const QChar literal = MaskLiteral(editMask[k]);
                const qsizetype at = text.indexOf(literal, j);
                // The piece is the text up to the next copy of this literal; without one it takes
                // just width characters. With "!9999-99-99;1;_" the text "2024-5-6" gives "2024-
                // 5- 6".
                if (at >= 0) {
                    piece = text.mid(j, at - j);
                    j = at + 1;
                } else {
                    piece = text.mid(j, width);
                    j += piece.size();
                }
            } else {
                // The last group takes all remaining text, even beyond its width.
                piece = text.mid(j);
                j = text.size();
            }
            if (piece.size() < width)
                piece = reverse ? piece.rightJustified(width, blank)
                                : piece.leftJustified(width, blank);
            r += piece;
            if (k < n) {
                r += MaskLiteral(editMask[k]);
                ++k;
            }
        }
        return r;
    }

    QString r = text;
    // From the left, each literal is inserted at the current place. Each input place steps over
    // one character, adding a blank once the text has run out. Mask "000-0000;0;_" turns "5551234"
    // into "555-1234".
    if (!reverse) {
        qsizetype offset = 0;
        for (qsizetype k = 0; k < n; ++k) {
            if (types[k] == TMaskChar::Literal) {
                r.insert(offset, MaskLiteral(editMask[k]));
                ++offset;
            } else if (types[k] == TMaskChar::Input) {
                if (offset >= r.size())
                    r += blank;
                ++offset;
            }
        }
    } else {
        // From the right, each input place steps one character left, or prepends a blank once the
        // text is used up. Mask "!99-99;0;_" turns "123" into " 1-23".
        qsizetype offset = r.size();
        for (qsizetype k = n - 1; k >= 0; --k) {
            if (types[k] == TMaskChar::Literal) {
                r.insert(offset, MaskLiteral(editMask[k]));
            } else if (types[k] == TMaskChar::Input) {
                if (offset < 1)
                    r.prepend(blank);
                else
                    --offset;
            }
        }
    }
    return r;
}
