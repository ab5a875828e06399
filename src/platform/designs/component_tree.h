#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct TProperty;

// The kind of a property value in a streamed form.
enum class TValueKind {
    Null,        // nil
    Integer,     // Int
    Float,       // Float (extended, single, currency and date are read as floats)
    String,      // Text (quoted, # codes and + continuations joined; GBK or UTF-16 decoded)
    Identifier,  // Text: an enumeration value, a reference or a bool written as an identifier
    Set,         // Items: [a, b]
    List,        // List: ( ... )
    Collection,  // Collection: < item ... end >
    Binary,      // Bytes: { ... }
};

struct TCollectionItem;

// One property value; only the members of its kind are used.
struct TPropValue {
    TValueKind Kind = TValueKind::Null;
    qint64 Int = 0;
    double Float = 0.0;
    QString Text;
    QStringList Items;
    QList<TPropValue> List;
    QList<TCollectionItem> Collection;
    QByteArray Bytes;

    // Convenience readers: the value as a whole number, text or Boolean when it is one.
    qint64 ToInt(qint64 def = 0) const;
    QString ToText() const;               // String or Identifier text; numbers in their text form
    bool ToBool(bool def = false) const;  // the identifiers True and False
};

struct TProperty {
    QString Name;  // may be dotted: "Font.Name", "Picture.Data"
    TPropValue Value;
};

struct TCollectionItem {
    int Index = -1;  // the order index a binary stream may give an item; -1 when none
    QList<TProperty> Properties;
};

// One component of a streamed form: class, name, properties in stream order, children.
struct TComponentNode {
    QString ClassName;
    QString Name;
    bool Inherited = false;  // "inherited" instead of "object"
    bool Inline = false;     // "inline"
    int ChildPos = -1;       // the position an inherited child takes, when given ([n])
    QList<TProperty> Properties;
    QList<TComponentNode> Children;

    // A property by name, without regard to case; null when absent.
    const TPropValue* Find(const QString& property) const;
    qint64 Int(const QString& property, qint64 def = 0) const;
    QString Text(const QString& property, const QString& def = QString()) const;
    bool Bool(const QString& property, bool def = false) const;
};

// The result of reading a stream: the root components read (several for a stream that holds
// a sequence of roots), and, for a damaged stream, the error and the byte offset where it was
// found; the components read before it are kept.
struct TFormReadResult {
    QList<TComponentNode> Roots;
    QString Error;
    qint64 ErrorOffset = -1;
    bool Ok() const { return Error.isEmpty(); }
};

// Reads a form stream in its text form ("object ... end") or its binary form ("TPF0", with
// or without the resource header that design tools write before it), one root component after
// the other until the end. Never throws; never reads outside the data.
// A stream larger than kMaxFormStreamBytes is refused without being read: a form design,
// pictures and all, is a few megabytes at most.
TFormReadResult ReadFormStream(const QByteArray& data);
inline constexpr qint64 kMaxFormStreamBytes = qint64(32) << 20;
// The message for a design of that size.
QString FormStreamTooLargeText(qint64 bytes);
