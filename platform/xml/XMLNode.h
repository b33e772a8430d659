// The platform XML tree: a node of a libxml2 tree seen through a small wrapper.
//
// Every XMLNode wraps one libxml2 object: an xmlNode (element, text, CDATA section, entity
// reference, comment, processing instruction), an xmlAttr, an xmlNs (a namespace
// declaration), an xmlDoc, an xmlDtd or a DTD declaration (xmlEntity, xmlAttribute,
// xmlElement, or a notation). The libxml2 object's `_private` points back at its wrapper, so
// XPath, serialisation, canonical form, DTD validation and XSLT run on the libxml2 tree
// itself and their results map back to wrappers.
//
// Ownership
// - A document owns its xmlDoc and the whole tree under it (children, attributes,
//   namespace declarations, DTD and declarations). A node in a tree owns its subtree.
// - A node without a parent (made by a factory, copied, detached or removed from its parent)
//   is the root of a subtree that its wrapper owns.
// - XMLRef is the owning handle. A tree holds no references on the wrappers of its nodes:
//   a wrapper is made on first request, cached in `_private`, and lives exactly as long as
//   its libxml2 object. When the last reference on a parentless node goes, its subtree is
//   freed; when the last reference on a document goes, its tree is freed. Either way a node
//   of that subtree that is still referenced is first cut out of it and lives on as the
//   root of its own subtree (like a child whose parent went away), so no reference ever
//   dangles.
// - A node cut out of a document keeps using that document's name dictionary until it is
//   inserted elsewhere; the document's xmlDoc record stays allocated as long as such nodes
//   exist, though its tree is freed with the last reference on the document.
// - Plain XMLNode pointers returned by the subclasses' downcasts stay valid only while a
//   reference on the node (or on a tree that holds it) exists. detach() and the removal
//   operations may free a node that nothing references.
//
// Threads: a document and its nodes are used by one thread at a time: built on one thread,
// then handed over (with the usual happens-before of a queued call) to another. Nothing
// here locks, except the process-wide table of namespace bindings, which has its own mutex.
// libxml2 and libxslt errors are captured per call and never printed.
//
// Failures: operations that have no answer for a node's kind answer an empty string, 0, an
// empty list or a null reference. Programming errors (an index out of range, inserting a
// node that has a parent, a child of a kind the parent cannot hold) throw
// std::out_of_range or std::invalid_argument before anything changes.
#pragma once

#include "platform/Error.h"
#include "platform/SmallObjectPool.h"
#include "platform/xml/XMLRef.h"
#include "platform/xml/XMLTypes.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class XMLNode;
class XMLElement;
class XMLDocument;
class XMLDTD;
class XMLDTDNode;
namespace detail {
class XMLTree;
class XMLChildList;
}

using XMLNodeList = std::vector<XMLRef<XMLNode>>;
// One value of a query result: a node of the queried tree, a number, a string or a boolean.
using XMLQueryValue = std::variant<XMLRef<XMLNode>, double, QString, bool>;

class XMLNode {
public:
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    // A new parentless node of `kind`, all names and values empty; null for Invalid or an
    // unknown kind. A Text node is a CDATA section when `options` has IsCDATA. Documents,
    // elements, DTDs and declarations come back as their subclasses.
    static XMLRef<XMLNode> nodeWithKindOptions(XMLNodeKind kind, quint64 options = XMLNodeOptions::None);
    // A new parentless namespace node for "xml", "xs" and "xsi"; null for other prefixes.
    static XMLRef<XMLNode> predefinedNamespaceForPrefix(const QString& prefix);
    // The part of a qualified name after its first colon (the whole name without one), and
    // the part before it (empty without one).
    static QString localNameForName(const QString& name);
    static QString prefixForName(const QString& name);

    XMLNodeKind kind() const { return static_cast<XMLNodeKind>(m_kind); }

    // Qualified name; a namespace node's prefix ("" for the default namespace); a
    // processing instruction's target; a DTD's root element name; a declaration's name.
    // Empty for documents, texts and comments, whose names cannot be set.
    QString name() const;
    void setName(const QString& name);
    QString localName() const;
    QString prefix() const;
    // Whether prefix() and localName() are these (UTF-8) texts, without making strings.
    bool hasPrefixAndLocalName(const char* prefix, const char* localName) const;
    // An element's or attribute's qualified name in UTF-8 appended to `out`, without making
    // a string (comparing the names of many siblings); false, nothing appended, for others.
    bool appendQualifiedNameUTF8(std::string& out) const;
    // The namespace URI of an element or attribute: the one given to it (setURI, or
    // XMLElement::elementWithNameURI), else the one its prefix is bound to by the
    // declarations in scope (unprefixed elements take the default namespace; unprefixed
    // attributes none), settled when it is inserted or renamed and when declarations above
    // it change. A detached node keeps its URI and passes it on to nodes inserted below it
    // that use its prefix without declaring it. Null for other kinds and for no namespace.
    QString URI() const;
    // Gives an element or attribute its own URI, which insertion never changes; a null
    // string gives it back to the declarations in scope.
    void setURI(const QString& uri);

    // Text value: the text content of an element or document; an attribute's value; a
    // namespace's URI; the text of a text, comment or processing instruction (an entity
    // reference gives its replacement text); a declaration's value (see XMLDTDNode).
    QString stringValue() const;
    // Sets the value. An element's children are replaced by one text node (none for an
    // empty string); an entity reference becomes a text node. Nothing for documents and
    // DTDs; an element declaration takes the value as its content model.
    void setStringValue(const QString& value);
    // With `resolvingEntities` the character references, the five predefined entities and
    // the internal entities declared in the node's document are replaced first; a
    // reference to anything else is kept as written.
    void setStringValueResolvingEntities(const QString& value, bool resolvingEntities);
    QVariant objectValue() const;               // the string value
    void setObjectValue(const QVariant& value); // sets the value's string form

    // Position among the parent's children (for an attribute, among the element's
    // attributes; for a namespace, among its namespace declarations); 0 without a parent.
    // Amortised O(1): a parent numbers its children once after a change.
    quint64 index() const;
    // Depth: 0 for a document and for the root of a parentless subtree, one more per level.
    quint64 level() const;
    // The parent element, document or DTD; an attribute's or namespace's element; a DTD's
    // document. Null at the top.
    XMLRef<XMLNode> parent() const;
    // Children of a document (its DTD is not one of them), an element or a DTD; none for
    // other kinds.
    quint64 childCount() const;
    XMLNodeList children() const;
    // The child at `index`, or null when the index is not below childCount().
    XMLRef<XMLNode> childAtIndex(quint64 index) const;
    // Removes the node from its parent; nothing without one. A node that nothing
    // references is freed.
    void detach();

    // A deep copy without a parent (the whole subtree; a document with its DTD).
    XMLRef<XMLNode> copy() const;
    // Value comparison of two subtrees: same kind, qualified name, URI and value; for
    // elements the same attributes (as an unordered set of name, URI and value) and
    // namespace declarations (unordered set of prefix and URI) and equal children in order;
    // for documents equal DTDs and children; for DTDs the same name and identifiers and
    // equal declarations in order; for declarations the same declaration text. Text and
    // CDATA sections with the same value are equal.
    bool isEqual(const XMLNode& other) const;

    // The node's path: "/" for a document; steps such as "/a[1]/b[2]/text()[1]" below it
    // (every step with its 1-based position among siblings of the same test), "@name" for
    // attributes and "namespace::prefix" for namespaces. Relative to the topmost ancestor
    // when that is not a document (empty for that ancestor itself).
    QString XPath() const;
    QString description() const; // XMLString()
    QString XMLString() const;   // XMLStringWithOptions(None)
    // Serialisation. PrettyPrint indents element-only content by four spaces (elements
    // holding text are written as they stand); ExpandEmptyElement alone writes empty
    // elements as a start and an end tag. An attribute is `name="value"`, a namespace
    // `xmlns:p="uri"`; a document starts with its XML declaration.
    QString XMLStringWithOptions(quint64 options) const;
    // Inclusive canonical XML 1.0 of a document, element, text, comment or processing
    // instruction (and its subtree); XMLString() for the other kinds.
    QString canonicalXMLStringPreservingComments(bool comments) const;

    // XPath 1.0 with this node as context. Prefixes resolve through the namespace
    // declarations in scope at the node (at a document: those of its root element); the
    // default namespace cannot be named (XPath 1.0). A node-set gives its nodes in
    // document order (namespace nodes map to their declarations); a number, string or
    // boolean result gives no list and no error; an expression that does not compile or
    // evaluate gives no list and an error.
    std::optional<XMLNodeList> nodesForXPathError(const QString& xpath, Error* error) const;
    // The XQuery entry point. XQuery itself is not supported: an XPath 1.0 expression is
    // evaluated as above and its result given as values (nodes, or one number, string or
    // boolean); an expression that does not compile as XPath 1.0 is reported with
    // XMLErrorCode::XQueryNotSupported. `constants` become XPath variables ($name) holding
    // their value as a number, boolean or string.
    std::optional<std::vector<XMLQueryValue>> objectsForXQueryError(const QString& query, Error* error) const;
    std::optional<std::vector<XMLQueryValue>> objectsForXQueryConstantsError(const QString& query,
                                                                             const QVariantMap& constants,
                                                                             Error* error) const;

    // Downcasts by kind; null when the node is not of that kind.
    XMLElement* asElement();
    const XMLElement* asElement() const;
    XMLDocument* asDocument();
    const XMLDocument* asDocument() const;
    XMLDTD* asDTD();
    const XMLDTD* asDTD() const;
    XMLDTDNode* asDTDNode();
    const XMLDTDNode* asDTDNode() const;

    // Wrappers are made by the million: they come from the small-object pool. Only the
    // tree's own code makes and destroys them, always through their concrete class.
    static void* operator new(std::size_t size) { return SmallObjectPool::allocateObject(size); }
    static void operator delete(void* block, std::size_t size) { SmallObjectPool::deallocateObject(block, size); }

protected:
    XMLNode(void* node, XMLNodeKind kind);
    ~XMLNode() = default;

    // Wrapper flags.
    enum Flag : std::uint8_t {
        ExplicitURI = 1 << 0, // an element or attribute whose URI was given, not resolved
        OwnedOutright = 1 << 1, // a declaration that no holder DTD owns (see XMLDeclarations.h)
    };

    void* m_node;           // the wrapped libxml2 object; never null while the wrapper lives
    std::uint32_t m_refs = 0; // XMLRef handles on this wrapper
    std::uint32_t m_index = 0; // position among the parent's children, valid while the parent is numbered
    std::uint8_t m_kind;
    std::uint8_t m_flags = 0;

private:
    template <class T>
    friend class XMLRef;
    friend class detail::XMLTree;
    friend class detail::XMLChildList;

    void retain() { ++m_refs; }
    void release();
};

}  // namespace platform
