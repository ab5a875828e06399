/*
 * Holds one XML part as a tree whose nodes own their children through unique pointers and point
 * back to their parent; QXmlStreamReader reads it and QXmlStreamWriter writes it back. Insert sets
 * the child's parent, while Take clears it and hands ownership back, so a node sits in at most one
 * tree. Remove discards what Take returns, which destroys that subtree and leaves any raw pointer
 * into it dangling. Parse runs with namespace processing off, so names keep their prefixes as
 * written, and Write replays the declaration, leading nodes and root in the order they were read.
 */
#include "platform/docx/xml_tree.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// A linear scan of direct children only; -1 when the node is not one of them, which Take checks.
int TXmlNode::IndexOf(const TXmlNode* child) const {
    for (size_t i = 0; i < Children_.size(); ++i)
        if (Children_[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

// Names are compared as written, prefix included, and the first match wins.
QString TXmlNode::Attribute(const QString& name, const QString& fallback) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

bool TXmlNode::HasAttribute(const QString& name) const {
    for (const auto& a : Attributes)
        if (a.first == name)
            return true;
    return false;
}

// An existing attribute keeps its place in the list; a new one is appended last.
void TXmlNode::SetAttribute(const QString& name, const QString& value) {
    for (auto& a : Attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    Attributes.append({name, value});
}

// The walk runs backwards so that removeAt does not skip a second attribute of the same name.
void TXmlNode::RemoveAttribute(const QString& name) {
    for (int i = Attributes.size() - 1; i >= 0; --i)
        if (Attributes[i].first == name)
            Attributes.removeAt(i);
}

TXmlNode* TXmlNode::Child(const char* name) const {
    for (const auto& c : Children_)
        if (c->IsElement(name))
            return c.get();
    return nullptr;
}

// The list is a snapshot, so the caller may remove the listed nodes while walking it, as
// RemoveChildren does.
QList<TXmlNode*> TXmlNode::Children(const char* name) const {
    QList<TXmlNode*> found;
    for (const auto& c : Children_)
        if (c->IsElement(name))
            found.append(c.get());
    return found;
}

QList<TXmlNode*> TXmlNode::ChildElements() const {
    QList<TXmlNode*> found;
    for (const auto& c : Children_)
        if (c->Kind == ElementNode)
            found.append(c.get());
    return found;
}

// With front set, the new element goes in at index 0, ahead of every existing child.
TXmlNode* TXmlNode::EnsureChild(const char* name, bool front) {
    if (TXmlNode* c = Child(name))
        return c;
    return front ? Insert(0, NewElement(QString::fromLatin1(name)))
                 : Append(NewElement(QString::fromLatin1(name)));
}

// Depth first: an element is listed before the elements inside it, and the search goes on inside a
// match, so nested elements of the same name are found too.
static void CollectDescendants(const TXmlNode* node, const char* name, QList<TXmlNode*>& found) {
    for (int i = 0; i < node->ChildCount(); ++i) {
        TXmlNode* c = node->ChildAt(i);
        if (c->Kind != TXmlNode::ElementNode)
            continue;
        if (c->IsElement(name))
            found.append(c);
        CollectDescendants(c, name, found);
    }
}

QList<TXmlNode*> TXmlNode::Descendants(const char* name) const {
    QList<TXmlNode*> found;
    CollectDescendants(this, name, found);
    return found;
}

// The search starts at the parent, so the node itself never matches.
TXmlNode* TXmlNode::Ancestor(const char* name) const {
    for (TXmlNode* p = Parent_; p; p = p->Parent_)
        if (p->IsElement(name))
            return p;
    return nullptr;
}

TXmlNode* TXmlNode::Append(std::unique_ptr<TXmlNode> child) {
    return Insert(ChildCount(), std::move(child));
}

// index must lie in 0..ChildCount; the child becomes owned by this node.
TXmlNode* TXmlNode::Insert(int index, std::unique_ptr<TXmlNode> child) {
    child->Parent_ = this;
    TXmlNode* raw = child.get();
    Children_.insert(Children_.begin() + index, std::move(child));
    return raw;
}

TXmlNode* TXmlNode::InsertAfter(const TXmlNode* sibling, std::unique_ptr<TXmlNode> child) {
    return Insert(IndexOf(sibling) + 1, std::move(child));
}

TXmlNode* TXmlNode::InsertBefore(const TXmlNode* sibling, std::unique_ptr<TXmlNode> child) {
    return Insert(IndexOf(sibling), std::move(child));
}

// The taken node's parent is cleared, so it can be inserted elsewhere.
std::unique_ptr<TXmlNode> TXmlNode::Take(TXmlNode* child) {
    int i = IndexOf(child);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TXmlNode> taken = std::move(Children_[static_cast<size_t>(i)]);
    Children_.erase(Children_.begin() + i);
    taken->Parent_ = nullptr;
    return taken;
}

void TXmlNode::RemoveChildren(const char* name) {
    for (TXmlNode* c : Children(name))
        Remove(c);
}

// A deep copy; the copy has no parent until inserted, and Append makes it the parent of the copied
// children.
std::unique_ptr<TXmlNode> TXmlNode::Clone() const {
    auto copy = std::make_unique<TXmlNode>(Kind, Name);
    copy->Text = Text;
    copy->Attributes = Attributes;
    for (const auto& c : Children_)
        copy->Append(c->Clone());
    return copy;
}

// Text nodes and the text of nested elements are joined in order; comments and instructions add
// nothing.
QString TXmlNode::InnerText() const {
    if (Kind == TextNode)
        return Text;
    QString text;
    for (const auto& c : Children_)
        if (c->Kind == TextNode || c->Kind == ElementNode)
            text += c->InnerText();
    return text;
}

std::unique_ptr<TXmlNode> NewElement(const QString& name) {
    return std::make_unique<TXmlNode>(TXmlNode::ElementNode, name);
}

// The element gets a single text child and no xml:space attribute.
std::unique_ptr<TXmlNode> NewTextElement(const QString& name, const QString& text) {
    auto e = NewElement(name);
    auto t = std::make_unique<TXmlNode>(TXmlNode::TextNode);
    t->Text = text;
    e->Append(std::move(t));
    return e;
}

// Clears the root and leading nodes, then builds the tree with current as the open element: a
// start tag appends under it and becomes it, and an end tag moves up to its parent.
bool TXmlDocument::Parse(const QByteArray& data, QString* error) {
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    Root_.reset();
    Before_.clear();
    TXmlNode* current = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument:
                HasDeclaration_ = true;
                Standalone_ = reader.isStandaloneDocument();
                break;
            case QXmlStreamReader::DTD:
                *error = QStringLiteral("XML 中含有文档类型定义，不予读取");
                return false;
            case QXmlStreamReader::StartElement: {
                // Attributes keep their written order; namespace declarations follow as xmlns
                // attributes, and the HasAttribute check keeps one that already came among the
                // attributes from being added twice.
                auto e = NewElement(reader.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : reader.attributes())
                    e->Attributes.append({a.qualifiedName().toString(), a.value().toString()});
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    QString name = ns.prefix().isEmpty()
                                       ? QStringLiteral("xmlns")
                                       : QStringLiteral("xmlns:") + ns.prefix().toString();
                    if (!e->HasAttribute(name))
                        e->Attributes.append({name, ns.namespaceUri().toString()});
                }
                // An element that starts with no element open while a root already exists is not
                // kept.
                if (current) {
                    current = current->Append(std::move(e));
                } else if (!Root_) {
                    Root_ = std::move(e);
                    current = Root_.get();
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                current = current ? current->Parent() : nullptr;
                break;
            // Consecutive character tokens merge into one text node. Whitespace between elements
            // is kept as text, and characters outside the root are dropped.
            case QXmlStreamReader::Characters:
                if (current) {
                    int n = current->ChildCount();
                    TXmlNode* last = n > 0 ? current->ChildAt(n - 1) : nullptr;
                    if (last && last->Kind == TXmlNode::TextNode) {
                        last->Text += reader.text();
                    } else {
                        auto t = std::make_unique<TXmlNode>(TXmlNode::TextNode);
                        t->Text = reader.text().toString();
                        current->Append(std::move(t));
                    }
                }
                break;
            // Comments and instructions inside the root join the tree, those before it go to
            // Before_, and those after it are dropped.
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction: {
                bool comment = reader.tokenType() == QXmlStreamReader::Comment;
                auto n = std::make_unique<TXmlNode>(comment ? TXmlNode::CommentNode
                                                            : TXmlNode::InstructionNode);
                if (comment) {
                    n->Text = reader.text().toString();
                } else {
                    n->Name = reader.processingInstructionTarget().toString();
                    n->Text = reader.processingInstructionData().toString();
                }
                if (current)
                    current->Append(std::move(n));
                else if (!Root_)
                    Before_.push_back(std::move(n));
                break;
            }
            default:
                break;
        }
    }
    // The message carries the reader's line and column; any tree built so far stays, but the
    // result is false.
    if (reader.hasError()) {
        *error = QStringLiteral("XML 已损坏（第 %1 行第 %2 列：%3）")
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber())
                     .arg(reader.errorString());
        return false;
    }
    if (!Root_) {
        *error = QStringLiteral("XML 中没有根元素");
        return false;
    }
    return true;
}

// An element without children is written as an empty tag, so <w:b></w:b> read in comes back as
// <w:b/>. Its attributes are written right after the tag and before any child.
static void WriteNode(QXmlStreamWriter& w, const TXmlNode* node) {
    switch (node->Kind) {
        case TXmlNode::TextNode:
            w.writeCharacters(node->Text);
            return;
        case TXmlNode::CommentNode:
            w.writeComment(node->Text);
            return;
        case TXmlNode::InstructionNode:
            w.writeProcessingInstruction(node->Name, node->Text);
            return;
        case TXmlNode::ElementNode:
            break;
    }
    if (node->ChildCount() == 0)
        w.writeEmptyElement(node->Name);
    else
        w.writeStartElement(node->Name);
    for (const auto& a : node->Attributes)
        w.writeAttribute(a.first, a.second);
    if (node->ChildCount() == 0)
        return;
    for (int i = 0; i < node->ChildCount(); ++i)
        WriteNode(w, node->ChildAt(i));
    w.writeEndElement();
}

// Writes one subtree with no declaration, for a caller that needs a single node's XML.
QByteArray WriteXmlNode(const TXmlNode* node) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    WriteNode(w, node);
    return out;
}

// A declaration is written only when the parsed part had one, with standalone kept; the version is
// written as 1.0 whatever was read.
QByteArray TXmlDocument::Write() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    if (HasDeclaration_ && Standalone_)
        w.writeStartDocument(QStringLiteral("1.0"), true);
    else if (HasDeclaration_)
        w.writeStartDocument(QStringLiteral("1.0"));
    for (const auto& n : Before_)
        WriteNode(w, n.get());
    WriteNode(w, Root_.get());
    w.writeEndDocument();
    return out;
}
