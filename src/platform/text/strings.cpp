/*
 * Small text helpers for templates, file names and identifiers.
 */
#include "platform/text/strings.h"

#include <QUuid>

bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Each delimiter toggles between literal and name. With '#' as the delimiter, "Hi #name#!" gives
// kinds [1,0,1] and parts ["Hi ","name","!"]. Empty literals are dropped but an empty name between
// two adjacent delimiters is kept. Text after the last delimiter is always added as a literal, so
// the unclosed "a#b" yields two literals, and text ending in a delimiter adds nothing further.
void SplitTemplate(const QString& text, QChar delimiter, QList<int>& kinds, QStringList& parts) {
    kinds.clear();
    parts.clear();
    bool inside = false;
    qsizetype last = -1;  // index of the last delimiter
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == delimiter) {
            const QString piece = text.mid(last + 1, i - last - 1);
            if (!inside) {
                if (!piece.isEmpty()) {
                    kinds << 1;
                    parts << piece;
                }
            } else {
                kinds << 0;
                parts << piece;
            }
            inside = !inside;
            last = i;
        } else if (i == text.size() - 1) {
            kinds << 1;
            parts << text.mid(last + 1);
        }
    }
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText) {
    // An empty search text would match at every position without advancing, so the text is
    // returned as it is.
    if (oldText.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(oldText, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += newText;
        // The search resumes after the match, so inserted text is never rescanned: replacing "a"
        // with "aa" in "aa" gives "aaaa".
        from = at + oldText.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString NewGUIDString() {
    // Id128 writes the 32 hexadecimal digits with no braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // An embedded zero character is rejected as well.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') &&
           !name.contains(QChar(0));
}

QString WindowsSafeFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        // Code points below 0x20 are the control characters replaced here.
        if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    return out;
}
