/*
 * dfm: reads a component-design stream with ReadFormStream and prints its component tree, either
 * as indented text or, with --json, as a JSON array of root nodes. The text path runs WriteNode →
 * WriteProperties → WriteValue → InlineValue. It recurses into child components and collection
 * items, and each level adds two spaces of indent. The JSON path mirrors this through JsonNode,
 * JsonProperties and JsonValue, but gives binary blocks whole and collections as arrays of
 * objects. Whatever roots were read are printed even when reading stopped on an error. The error's
 * byte offset is then reported on err, with exit code 1.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

#include "cli/cli.h"
#include "platform/designs/component_tree.h"

namespace {

// Long binary blocks (pictures) are cut in the text listing; --json gives them whole.
constexpr qsizetype kBinaryPreview = 32;

// Two spaces per level, so depth 3 gives six spaces.
QString Indent(int depth) {
    return QString(depth * 2, u' ');
}

// A string as the text form writes it, so that each value stays on one line.
QString QuotedText(const QString& s) {
    if (s.isEmpty())
        return QStringLiteral("''");
    QString r;
    bool inQuotes = false;
    // Characters below 0x20 close any open quote and are written as #code, and an embedded quote
    // is doubled. For example, a<TAB>b becomes 'a'#9'b', and it's becomes 'it''s'.
    for (const QChar c : s) {
        if (c.unicode() < 0x20) {
            if (inQuotes)
                r += u'\'';
            inQuotes = false;
            r += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!inQuotes)
            r += u'\'';
        inQuotes = true;
        r += c;
        if (c == u'\'')
            r += u'\'';
    }
    if (inQuotes)
        r += u'\'';
    return r;
}

QString FloatText(double f) {
    // Uses the fewest digits that read back to the same double, so 0.1 prints as "0.1" and not as
    // a long expansion.
    return QString::number(f, 'g', QLocale::FloatingPointShortest);
}

// Declared ahead because WriteValue calls it for collection items, so the two recurse into each
// other.
void WriteProperties(const QList<TProperty>& properties, int depth, QTextStream& out);

// The one-line form of a value. Lists recurse item by item, and collections are only counted.
// Binary is shown as upper-case hex cut at kBinaryPreview bytes: a 40-byte block shows its first
// 32 bytes as 64 hex digits, then "..." and the full size of 40.
QString InlineValue(const TPropValue& v) {
    switch (v.Kind) {
        case TValueKind::Null:
            return QStringLiteral("nil");
        case TValueKind::Integer:
            return QString::number(v.Int);
        case TValueKind::Float:
            return FloatText(v.Float);
        case TValueKind::String:
            return QuotedText(v.Text);
        case TValueKind::Identifier:
            return v.Text;
        case TValueKind::Set:
            return u'[' + v.Items.join(QStringLiteral(", ")) + u']';
        case TValueKind::List: {
            QStringList items;
            for (const TPropValue& item : v.List)
                items << InlineValue(item);
            return u'(' + items.join(QStringLiteral(", ")) + u')';
        }
        case TValueKind::Collection:
            return QStringLiteral("<%1 项>").arg(v.Collection.size());
        case TValueKind::Binary: {
            const QString hex = QString::fromLatin1(v.Bytes.left(kBinaryPreview).toHex().toUpper());
            if (v.Bytes.size() <= kBinaryPreview)
                return u'{' + hex + u'}';
            return QStringLiteral("{%1...} (%2 字节)").arg(hex).arg(v.Bytes.size());
        }
    }
    // Reached only for a Kind that none of the cases name.
    return QString();
}

void WriteValue(const TProperty& p, int depth, QTextStream& out) {
    const TPropValue& v = p.Value;
    // An empty collection prints as "<>" on one line. A non-empty one opens a "<" block in which
    // each item is labelled, with its Index when that is non-negative, and its properties sit two
    // levels deeper.
    if (v.Kind != TValueKind::Collection || v.Collection.isEmpty()) {
        out << Indent(depth) << p.Name << " = "
            << (v.Kind == TValueKind::Collection ? QStringLiteral("<>") : InlineValue(v)) << "\n";
        return;
    }
    out << Indent(depth) << p.Name << " = <\n";
    for (const TCollectionItem& item : v.Collection) {
        out << Indent(depth + 1) << "item";
        if (item.Index >= 0)
            out << " [" << item.Index << "]";
        out << "\n";
        WriteProperties(item.Properties, depth + 2, out);
    }
    out << Indent(depth) << ">\n";
}

void WriteProperties(const QList<TProperty>& properties, int depth, QTextStream& out) {
    for (const TProperty& p : properties)
        WriteValue(p, depth, out);
}

// Each node line reads "Name: Class [pos] (inherited) (inline)". Each part is left out when it is
// empty, negative or false.
void WriteNode(const TComponentNode& node, int depth, QTextStream& out) {
    out << Indent(depth);
    if (!node.Name.isEmpty())
        out << node.Name << ": ";
    out << node.ClassName;
    if (node.ChildPos >= 0)
        out << " [" << node.ChildPos << "]";
    if (node.Inherited)
        out << " (inherited)";
    if (node.Inline)
        out << " (inline)";
    out << "\n";
    WriteProperties(node.Properties, depth + 1, out);
    for (const TComponentNode& child : node.Children)
        WriteNode(child, depth + 1, out);
}

// Declared ahead because JsonValue calls it for collection items.
QJsonObject JsonProperties(const QList<TProperty>& properties);

QJsonValue JsonValue(const TPropValue& v) {
    switch (v.Kind) {
        case TValueKind::Null:
            return QJsonValue::Null;
        case TValueKind::Integer:
            return QJsonValue(v.Int);
        case TValueKind::Float:
            // JSON has no infinity or NaN; their text keeps them readable.
            return std::isfinite(v.Float) ? QJsonValue(v.Float) : QJsonValue(FloatText(v.Float));
        case TValueKind::String:
        case TValueKind::Identifier:
            return v.Text;
        case TValueKind::Set:
            return QJsonArray::fromStringList(v.Items);
        case TValueKind::List: {
            QJsonArray a;
            for (const TPropValue& item : v.List)
                a.append(JsonValue(item));
            return a;
        }
        case TValueKind::Collection: {
            QJsonArray a;
            for (const TCollectionItem& item : v.Collection)
                a.append(JsonProperties(item.Properties));
            return a;
        }
        case TValueKind::Binary:
            // In JSON the whole block is given as hex, without the preview cut.
            return QString::fromLatin1(v.Bytes.toHex().toUpper());
    }
    return QJsonValue::Null;
}

QJsonObject JsonProperties(const QList<TProperty>& properties) {
    QJsonObject o;
    for (const TProperty& p : properties)
        o.insert(p.Name, JsonValue(p.Value));
    return o;
}

// The flags and childPos appear only when set. "properties" and "children" are always present,
// even when empty.
QJsonObject JsonNode(const TComponentNode& node) {
    QJsonObject o;
    o.insert(QStringLiteral("class"), node.ClassName);
    o.insert(QStringLiteral("name"), node.Name);
    if (node.Inherited)
        o.insert(QStringLiteral("inherited"), true);
    if (node.Inline)
        o.insert(QStringLiteral("inline"), true);
    if (node.ChildPos >= 0)
        o.insert(QStringLiteral("childPos"), node.ChildPos);
    o.insert(QStringLiteral("properties"), JsonProperties(node.Properties));
    QJsonArray children;
    for (const TComponentNode& child : node.Children)
        children.append(JsonNode(child));
    o.insert(QStringLiteral("children"), children);
    return o;
}

}  // namespace

int RunDfm(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString fileName;
    bool json = false;
    // The first word not starting with "--" is the file. A second such word, or any option other
    // than --json, is refused.
    for (const QString& a : args) {
        if (a == u"--json") {
            json = true;
        } else if (fileName.isEmpty() && !a.startsWith(u"--")) {
            fileName = a;
        } else {
            err << "多余的参数：" << a << "\n";
            return 2;
        }
    }
    if (fileName.isEmpty()) {
        err << "用法：filora-cli dfm FILE [--json]\n";
        return 2;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "无法打开文件：" << fileName << "（" << f.errorString() << "）\n";
        return 1;
    }
    // A file too large for a design is not read into memory at all.
    const TFormReadResult r = f.size() > kMaxFormStreamBytes
                                  ? TFormReadResult{{}, FormStreamTooLargeText(f.size()), 0}
                                  : ReadFormStream(f.readAll());
    // The roots are printed whether or not reading succeeded, so a damaged file still shows the
    // part read before the error.
    if (json) {
        QJsonArray roots;
        for (const TComponentNode& root : r.Roots)
            roots.append(JsonNode(root));
        // toJson returns UTF-8 bytes, which are decoded before being written to the text stream.
        out << QString::fromUtf8(QJsonDocument(roots).toJson(QJsonDocument::Indented));
    } else {
        for (const TComponentNode& root : r.Roots)
            WriteNode(root, 0, out);
    }
    if (r.Ok())
        return 0;
    // out is flushed first, so the partial listing is written before the error line.
    out.flush();
    err << fileName << "：第 " << r.ErrorOffset << " 字节处出错：" << r.Error << "\n";
    return 1;
}
