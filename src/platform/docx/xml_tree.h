#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

// A small XML tree of one part of a word-processor package. Names are kept as written
// ("w:p"), namespace declarations as attributes, and every text node as read, spaces
// included, so that a part written back differs only where it was changed.
class TXmlNode {
  public:
    enum TKind { ElementNode, TextNode, CommentNode, InstructionNode };

    explicit TXmlNode(TKind kind, QString name = QString()) : Kind(kind), Name(std::move(name)) {}

    TKind Kind;
    QString Name;  // element name; the target of an instruction
    QString Text;  // text, comment or instruction data
    QList<QPair<QString, QString>> Attributes;

    TXmlNode* Parent() const { return Parent_; }
    int ChildCount() const { return static_cast<int>(Children_.size()); }
    TXmlNode* ChildAt(int i) const { return Children_[static_cast<size_t>(i)].get(); }
    int IndexOf(const TXmlNode* child) const;
    bool IsElement(const char* name) const {
        return Kind == ElementNode && Name == QLatin1String(name);
    }

    QString Attribute(const QString& name, const QString& fallback = QString()) const;
    bool HasAttribute(const QString& name) const;
    void SetAttribute(const QString& name, const QString& value);
    void RemoveAttribute(const QString& name);

    // The first child element of that name, or null.
    TXmlNode* Child(const char* name) const;
    QList<TXmlNode*> Children(const char* name) const;
    QList<TXmlNode*> ChildElements() const;
    // The child of that name, made (at the front when `front`) when missing.
    TXmlNode* EnsureChild(const char* name, bool front = false);
    // Elements of that name below this one, in document order.
    QList<TXmlNode*> Descendants(const char* name) const;
    // The nearest ancestor of that name, or null.
    TXmlNode* Ancestor(const char* name) const;

    TXmlNode* Append(std::unique_ptr<TXmlNode> child);
    TXmlNode* Insert(int index, std::unique_ptr<TXmlNode> child);
    TXmlNode* InsertAfter(const TXmlNode* sibling, std::unique_ptr<TXmlNode> child);
    TXmlNode* InsertBefore(const TXmlNode* sibling, std::unique_ptr<TXmlNode> child);
    std::unique_ptr<TXmlNode> Take(TXmlNode* child);
    void Remove(TXmlNode* child) { Take(child); }
    void RemoveChildren(const char* name);
    void ClearChildren() { Children_.clear(); }
    std::unique_ptr<TXmlNode> Clone() const;

    // All text below this node.
    QString InnerText() const;

  private:
    TXmlNode* Parent_ = nullptr;
    std::vector<std::unique_ptr<TXmlNode>> Children_;
};

std::unique_ptr<TXmlNode> NewElement(const QString& name);
std::unique_ptr<TXmlNode> NewTextElement(const QString& name, const QString& text);

// The node and what is below it as XML text, without a declaration.
QByteArray WriteXmlNode(const TXmlNode* node);

class TXmlDocument {
  public:
    // False, with `error`, on XML that is not well formed or that declares a document type
    // (a part of a package never does; its entities could expand without bound).
    bool Parse(const QByteArray& data, QString* error);
    QByteArray Write() const;

    TXmlNode* Root() const { return Root_.get(); }

  private:
    std::unique_ptr<TXmlNode> Root_;
    bool Standalone_ = false;
    bool HasDeclaration_ = false;
    std::vector<std::unique_ptr<TXmlNode>> Before_;  // comments and instructions before the root
};
