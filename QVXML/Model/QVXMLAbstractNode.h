// The root of the model's node classes. Every model node wraps one node of the platform XML
// tree and offers that node's operations under the same names, so that code written against
// the platform tree runs against the model; the model tree and the platform tree have the
// same shape, and every edit made through the model is made on the platform tree too.
//
// A parsed document's nodes are lean at first (QVXMLLeanContent): they hold their kind, name
// and value instead of a platform node, answer kind, names and the values of leaves from
// them, and the platform tree of the whole document is built the first time anything needs a
// platform node (NSXMLNode(), an edit, XPath, serialisation...; see QVXMLLeanTree). Most
// documents are only coloured and outlined, and never need one.
//
// This class holds the wrapped node, the factories of every node kind, the forwarded
// operations and the few with logic of their own (xml:space tracking, entity resolution,
// CDATA detection, a namespace URI taken from the DTD), the mapping of XPath and XQuery
// results back to model nodes, the entity name sets, and the tree operations that a
// concrete class must supply (reaching them here is a programming error that ends the
// process).
//
// Ownership: model nodes are shared (QVXMLRef, counts in the node's block: QVXMLNodeRef.h);
// a parent owns its children and points back at nothing it owns. Identity is equality: two nodes are equal only when they
// are the same object; isEquivalentTo() compares the wrapped platform nodes.
//
// Threads: a tree is built on one thread and used afterwards by the thread it is handed to;
// no operation here runs on one tree from two threads at once (reads included: a read may
// build the platform tree).
#pragma once

#include "QVXML/Model/QVXMLLeanContent.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Error.h"

#include <QSet>
#include <QVariant>
#include <span>
#include <type_traits>

class QVXMLAbstractNode {
public:
    // A node without a platform node (until setNSXMLNode).
    QVXMLAbstractNode() : m_NSXMLNode() {}
    // A node wrapping `node`; no kind check at this level.
    explicit QVXMLAbstractNode(platform::XMLRef<platform::XMLNode> node) : m_NSXMLNode(std::move(node)) {}
    QVXMLAbstractNode(const QVXMLAbstractNode&) = delete;
    // Every node lives in a block with its counts' header in front (QVXMLNodeRef.h); the
    // block stays while weak handles remain after the node is destroyed.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;
    QVXMLAbstractNode& operator=(const QVXMLAbstractNode&) = delete;
    virtual ~QVXMLAbstractNode();

    // Factories: new nodes that no parent holds yet. The class of a result does not depend
    // on the class the factory is called on.
    static QVXMLRef<QVXMLDocument> document();
    static QVXMLRef<QVXMLDocument> documentWithRootElement(const QVXMLRef<QVXMLElement>& rootElement);
    static QVXMLRef<QVXMLElement> elementWithName(const QString& name);
    static QVXMLRef<QVXMLElement> elementWithNameURI(const QString& name, const QString& URI);
    static QVXMLRef<QVXMLElement> elementWithNameStringValue(const QString& name, const QString& value);
    static QVXMLRef<QVXMLElement> elementWithNameChildrenAttributes(const QString& name, const QVXMLNodeArray& children,
                                                                    const QVXMLNodeArray& attributes);
    static QVXMLNodePtr attributeWithNameStringValue(const QString& name, const QString& value);
    static QVXMLNodePtr attributeWithNameURIStringValue(const QString& name, const QString& URI, const QString& value);
    // `name`: the prefix, "" for the default namespace; `value`: the namespace URI.
    static QVXMLNodePtr namespaceWithNameStringValue(const QString& name, const QString& value);
    static QVXMLNodePtr processingInstructionWithNameStringValue(const QString& target, const QString& data);
    static QVXMLNodePtr commentWithStringValue(const QString& text);
    static QVXMLRef<QVXMLTextNode> textWithStringValue(const QString& text);
    static QVXMLRef<QVXMLTextNode> textWithStringValueIsCDATA(const QString& text, bool isCDATA);
    // Null when the text is not one markup declaration.
    static QVXMLRef<QVXMLDTDNode> DTDNodeWithXMLString(const QString& text);

    // Qualified names: nullopt for nullopt ("" for "") and the part after the colon; the part
    // before the colon ("" for none, for a null and for an empty name).
    static std::optional<QString> localNameForName(const std::optional<QString>& name);
    static QString prefixForName(const std::optional<QString>& name);
    // A namespace node wrapping the platform's predefined namespace of `prefix` ("xml",
    // "xs", "xsi"); for another prefix the node wraps a new empty namespace node.
    static QVXMLNodePtr predefinedNamespaceForPrefix(const QString& prefix);

    // The wrapped platform node. A node a parser made holds none at first (see
    // QVXMLLeanContent): the first call builds the platform tree of its whole document.
    const platform::XMLRef<platform::XMLNode>& NSXMLNode() const
    {
        if (m_leanWord != 0) [[unlikely]]
            buildPlatformTree();
        return m_NSXMLNode;
    }
    // Replaces the wrapped node; nothing a subclass derived from the old one is rebuilt.
    virtual void setNSXMLNode(platform::XMLRef<platform::XMLNode> node);

    // Whether the node still waits for its platform node (a parsed node nothing has asked
    // the platform tree of yet); what it holds instead then.
    bool isLean() const { return leanCode() != NotLean && leanCode() != HasLeanNodes; }
    std::optional<QVXMLLeanContent> leanContent() const;
    // Makes a node without a platform node a lean one of `kind` (element, attribute,
    // namespace, text, comment or processing instruction).
    void setLeanContent(QVXMLNodeKind kind, QVXMLLeanString name, QVXMLLeanString value);

    // A new node of this node's class around a deep copy of the platform node, without a
    // parent; subclasses copy their own fields.
    virtual QVXMLNodePtr copy() const = 0;
    QVXMLNodePtr mutableCopy() const { return copy(); }

    // Whether the two wrapped platform nodes are equal by value.
    bool isEquivalentTo(const QVXMLAbstractNode& other) const;

    // Downcasts without RTTI: the node as that class, or null when it is not one. They answer
    // by class, not by kind(): a plain node that wraps an element (a one-level wrapper) is no
    // QVXMLElement.
    virtual QVXMLElement* asElement() { return nullptr; }
    virtual QVXMLTextNode* asText() { return nullptr; }
    virtual QVXMLDTDNode* asDTDNode() { return nullptr; }
    virtual QVXMLDTD* asDTD() { return nullptr; }
    virtual QVXMLDocument* asDocument() { return nullptr; }
    const QVXMLElement* asElement() const { return const_cast<QVXMLAbstractNode*>(this)->asElement(); }
    const QVXMLTextNode* asText() const { return const_cast<QVXMLAbstractNode*>(this)->asText(); }
    const QVXMLDTDNode* asDTDNode() const { return const_cast<QVXMLAbstractNode*>(this)->asDTDNode(); }
    const QVXMLDTD* asDTD() const { return const_cast<QVXMLAbstractNode*>(this)->asDTD(); }
    const QVXMLDocument* asDocument() const { return const_cast<QVXMLAbstractNode*>(this)->asDocument(); }

    // Forwarded to the platform node. (setName and setStringValue keep a lean element's,
    // attribute's, text's, comment's or instruction's change in its lean record.)
    QVXMLNodeKind kind() const;
    QString name() const;
    virtual void setName(const QString& name);
    QVariant objectValue() const;
    void setObjectValue(const QVariant& value);
    QString stringValue() const;
    void setStringValueResolvingEntities(const QString& value, bool resolvingEntities);
    quint64 index() const;
    quint64 level() const;
    QString XPath() const;
    QString localName() const;
    QString prefix() const;
    void setURI(const QString& URI);
    QString description() const;
    QString XMLString() const;
    QString XMLStringWithOptions(quint64 options) const;
    QString canonicalXMLStringPreservingComments(bool comments) const;

    // Sets the value; an xml:space attribute first updates its element's space handling.
    virtual void setStringValue(const QString& value);
    // The string value with entity references resolved; the node is not changed.
    QString stringValueResolvingEntities() const;
    // A text node that serialises as a CDATA section.
    virtual bool isCDATA() const;
    // The platform's URI, else for an element or attribute the default or fixed value that
    // the document's DTD declares for the "xmlns" attribute of the element.
    QString URI() const;

    // Tree operations. A leaf has no children; the others must be supplied by a subclass:
    // reached here they report "Override me (node kind is %lu)!" and end the process.
    virtual quint64 childCount() const { return 0; }
    virtual std::optional<QVXMLNodeArray> children() const { return std::nullopt; }
    // The children without a copy, for loops inside the model, parser and markup: valid until
    // the node's children next change (empty for a leaf).
    virtual std::span<const QVXMLNodePtr> childNodes() const { return {}; }
    // The document the node belongs to (the node itself for a document); none outside one.
    QVXMLRef<QVXMLDocument> rootDocument() const;
    // The same without taking a reference, for reads that do not keep it.
    virtual QVXMLDocument* rootDocumentPointer() const;
    virtual QVXMLNodePtr parent() const;
    virtual QVXMLNodePtr childAtIndex(quint64 index) const;
    virtual void insertChildAtIndex(const QVXMLNodePtr& child, quint64 index);
    virtual void insertChildrenAtIndex(const QVXMLNodeArray& children, quint64 index);
    virtual void addChild(const QVXMLNodePtr& child);
    // Appends `child`, a node a parser has just made (without a parent in the model or the
    // platform tree), as the last child: what addChild does, without the detaching only a
    // node from elsewhere needs. Any other node takes addChild's way.
    virtual void appendNewChild(const QVXMLNodePtr& child) { addChild(child); }
    virtual void replaceChildAtIndexWithNode(quint64 index, const QVXMLNodePtr& node);
    virtual void removeChildAtIndex(quint64 index);
    virtual QVXMLNodePtr previousSibling() const;
    virtual QVXMLNodePtr nextSibling() const;
    virtual QVXMLNodePtr previousNode() const;
    virtual QVXMLNodePtr nextNode() const;
    virtual void detach();

    // The model node of a platform node of the same tree, found by walking down from the
    // root document; null when the model has no counterpart.
    QVXMLNodePtr QVXMLNodeForNSXMLNode(const platform::XMLNode* node) const;
    // Query values with platform nodes replaced by model nodes; nullopt when a node has no
    // counterpart.
    std::optional<QVXMLResult> QVXMLResultForNSXMLResult(const platform::XMLQueryValue& value) const;
    std::optional<std::vector<QVXMLResult>> arrayOfQVXMLResultForArrayOfNSXMLResult(
        const std::optional<std::vector<platform::XMLQueryValue>>& values) const;

    // XPath with this node as context: the model nodes selected, in the platform's order.
    // Nullopt with the platform's error when the expression fails, with the code-2 error
    // ("Unable to determine value of XPath ...") when a selected node has no model
    // counterpart, and nullopt without an error for a number, string or boolean result.
    std::optional<QVXMLNodeArray> nodesForXPathError(const QString& xpath, platform::Error* error) const;
    // XQuery (evaluated as XPath 1.0 by the platform) with platform nodes mapped to model
    // nodes; a node without a model counterpart gives nullopt and the code-2 error.
    std::optional<std::vector<QVXMLResult>> objectsForXQueryError(const QString& query, platform::Error* error) const;
    std::optional<std::vector<QVXMLResult>> objectsForXQueryConstantsError(const QString& query,
                                                                           const QVariantMap& constants,
                                                                           platform::Error* error) const;

    // "amp", "apos", "gt", "lt", "quot".
    static const QSet<QString>& predefinedEntityNames();
    // The root document's DTD's general entity names with the predefined ones; the predefined
    // ones alone when the DTD declares none. A DTD answers from its own tables.
    virtual std::optional<QSet<QString>> generalEntityNames() const;
    // With false: the DTD's general entity names as they are (nullopt without a DTD).
    std::optional<QSet<QString>> generalEntityNamesIncludingPredefinedEntities(bool includingPredefined) const;
    virtual std::optional<QSet<QString>> parameterEntityNames() const;

protected:
    // Reports "Override me (node kind is %lu)!" for `operation` and ends the process.
    [[noreturn]] void overrideMe(const char* operation) const;
    // Reports "<operation>: is not yet implemented!" from `file` and ends the process.
    [[noreturn]] static void notYetImplemented(const char* file, int line, const QString& operation);

    // This node as a handle of its own class; null while it is being destroyed.
    template <class T>
    QVXMLRef<T> self() const
    {
        T* node = static_cast<T*>(const_cast<QVXMLAbstractNode*>(this));
        return QVXMLNodeCounts::retainIfAlive(this) ? QVXMLRef<T>::adopt(node) : QVXMLRef<T>();
    }

    // A lean node holds its name where the platform node goes; its value and kind take the one
    // word after it (0 once the node has its platform node).
    union {
        // owned; null only before it is given one (a lean node gets it on the first ask)
        mutable platform::XMLRef<platform::XMLNode> m_NSXMLNode;  // unless lean
        mutable QVXMLLeanString m_leanName;                       // while lean
    };
    // NotLean, or while lean the value (QVXMLLeanString::releaseToWord) with the code of the
    // node's kind in the three low bits, or HasLeanNodes for a document some of whose nodes are
    // lean (the document has its platform node).
    mutable quintptr m_leanWord = 0;
    static constexpr quintptr NotLean = 0;
    static constexpr quintptr HasLeanNodes = 7;
    static constexpr quintptr LeanCodeBits = 7;
    quintptr leanCode() const { return m_leanWord & LeanCodeBits; }

    // The document's marker: NSXMLNode() builds its lean nodes first.
    void setHasLeanNodes(bool has) { m_leanWord = has ? HasLeanNodes : NotLean; }

private:
    friend class QVXMLLeanTree;
    struct LeanParts {
        QVXMLNodeKind kind;
        QVXMLLeanString name;
        QVXMLLeanString value;
    };

    void buildPlatformTree() const;
    QString readLeanOrPlatform(std::optional<QString> (QVXMLLeanContent::*leanRead)() const,
                               QString (platform::XMLNode::*platformRead)() const) const;
    // Ends the lean state with `node` as the platform node; what the node held.
    LeanParts becomeNonLean(platform::XMLRef<platform::XMLNode> node) const;
};

// The downcasts as free functions, null-safe: `node` as T, or null when it is none. T is
// QVXMLElement, QVXMLTextNode, QVXMLDTDNode, QVXMLDTD or QVXMLDocument, or the abstract class of
// one of them (every element, DTD and document of the model is of the concrete class).
template <class T>
T* QVXMLNodeAs(QVXMLAbstractNode* node)
{
    if (!node)
        return nullptr;
    if constexpr (std::is_same_v<T, QVXMLElement> || std::is_same_v<T, QVXMLAbstractElement>) {
        return node->asElement();
    } else if constexpr (std::is_same_v<T, QVXMLTextNode>) {
        return node->asText();
    } else if constexpr (std::is_same_v<T, QVXMLDTDNode> || std::is_same_v<T, QVXMLAbstractDTDNode>) {
        return node->asDTDNode();
    } else if constexpr (std::is_same_v<T, QVXMLDTD> || std::is_same_v<T, QVXMLAbstractDTD>) {
        return node->asDTD();
    } else {
        static_assert(std::is_same_v<T, QVXMLDocument> || std::is_same_v<T, QVXMLAbstractDocument>,
                      "no downcast to that class");
        return node->asDocument();
    }
}

template <class T>
const T* QVXMLNodeAs(const QVXMLAbstractNode* node)
{
    return QVXMLNodeAs<T>(const_cast<QVXMLAbstractNode*>(node));
}

// The shared form, sharing the node's ownership.
template <class T, class Node>
QVXMLRef<T> QVXMLNodeAs(const QVXMLRef<Node>& node)
{
    return QVXMLRef<T>(QVXMLNodeAs<T>(static_cast<QVXMLAbstractNode*>(node.get())));
}
