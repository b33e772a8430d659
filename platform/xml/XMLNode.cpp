/*
 * Wraps libxml2 structs behind one node interface: a node holds an untyped pointer and a kind, and
 * the kind decides which struct the pointer is read as. Names, prefixes and URIs come from the
 * node's binding record when it has one, otherwise from the qualified text in its name. Changes to
 * a name, URI or namespace declaration therefore end by resolving the affected nodes again.
 * Structural changes go through XMLChildList, while copying, serialising and querying are handed
 * to their own helpers. Setters ignore kinds to which the change does not apply.
 */
#include "platform/xml/XMLNode.h"
#include "platform/xml/XMLStrings.h"

#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLQuery.h"
#include "platform/xml/XMLSerializer.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"
#include "platform/xml/XMLTreeCopier.h"

#include <libxml/dict.h>
#include <cstring>
#include <libxml/parserInternals.h>
#include <libxml/entities.h>
#include <libxml/valid.h>

namespace platform {

using detail::XMLDeclarations;
using detail::XMLNamespaces;
using detail::XMLChildList;
using detail::XMLTree;

namespace {

// xmlNodeGetContent returns a fresh allocation that the caller must free, so the text is converted
// before xmlFree. A null result becomes an empty string rather than a null one.
QString nodeContent(const xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    QString result = value ? xmlText(value) : QString(QLatin1String(""));
    xmlFree(value);
    return result;
}

xmlNs* newNamespaceDeclaration(const QString& prefix, const QString& uri)
{
    // The toUtf8() temporaries live until the end of this statement, which is long enough because
    // newDeclaration duplicates both strings. It stores an empty prefix as null, the form of a
    // default namespace.
    return XMLNamespaces::newDeclaration(BAD_CAST prefix.toUtf8().constData(), BAD_CAST uri.toUtf8().constData());
}

// Works as a range test, so it depends on the order of the enum: a declaration kind placed outside
// these two bounds would be missed, and any other kind placed between them would be taken for a
// declaration.
bool isDeclarationKind(XMLNodeKind kind)
{
    return kind >= XMLNodeKind::EntityDeclaration && kind <= XMLNodeKind::NotationDeclaration;
}

// The replacement of one reference `&name;` or `&#...;`, or a null string to keep it.
QString referenceReplacement(const QString& name, xmlDoc* doc)
{
    // Character references: "#x41" is read from offset 2 in base 16 and "#65" from offset 1 in
    // base 10, and both give "A". The "x" must be lower case, since "#X41" would go to the decimal
    // branch and fail to parse.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, values above the Unicode limit and the surrogate range are not characters XML can
        // hold. The null string returned for them makes the caller leave the reference as written.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    // Predefined entities such as "lt" are tried first, so they resolve even without a document
    // and take precedence over a declaration of the same name in it.
    const QByteArray utf8 = name.toUtf8();
    if (xmlEntity* predefined = xmlGetPredefinedEntity(BAD_CAST utf8.constData()))
        return xmlText(predefined->content);
    // Only internal general entities are replaced, because their text is held in the declaration.
    // A reference to an external entity stays as it is, and nothing is loaded.
    xmlEntity* entity = doc ? xmlGetDocEntity(doc, BAD_CAST utf8.constData()) : nullptr;
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
        return xmlText(entity->content);
    return {};
}

// Copies the value from left to right, replacing one reference per pass. For "a&lt;b" the
// ampersand is at 1 and the semicolon at 4, so the name is the 2 characters "lt"; "a" and "<" are
// appended and the scan goes on at 5 with "b". Replacement text goes straight to the output and is
// not scanned again, so an entity that contains references is expanded one level deep.
QString resolvingEntities(const QString& value, xmlDoc* doc)
{
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype amp = value.indexOf(QLatin1Char('&'), from);
        const qsizetype semicolon = amp < 0 ? -1 : value.indexOf(QLatin1Char(';'), amp + 1);
        // Without an ampersand, or without a semicolon after it, no complete reference is left, so
        // the rest is copied unchanged.
        if (semicolon < 0) {
            out += QStringView(value).mid(from);
            return out;
        }
        out += QStringView(value).mid(from, amp - from);
        const QString replacement = referenceReplacement(value.mid(amp + 1, semicolon - amp - 1), doc);
        // The test is for null, not for empty: null means the reference is unknown and must be
        // kept, whereas an empty replacement would remove it.
        out += replacement.isNull() ? value.mid(amp, semicolon + 1 - amp) : replacement;
        from = semicolon + 1;
    }
}

XMLNode* containerOf(const XMLNode* node)
{
    xmlNode* parent = XMLTree::xmlNodeOf(node)->parent;
    return parent ? XMLTree::wrap(parent) : nullptr;
}

void setDeclarationValue(XMLNode* declaration, const QString& value)
{
    xmlNode* decl = XMLTree::xmlNodeOf(declaration);
    const QByteArray utf8 = value.toUtf8();
    switch (decl->type) {
    case XML_ENTITY_DECL: {
        auto* entity = reinterpret_cast<xmlEntity*>(decl);
        if (entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
            return; // its content is the notation name
        xmlFree(entity->content);
        xmlFree(entity->orig);
        // `orig` keeps the entity's value as it was first written, which no longer matches the new
        // content, so it is dropped along with it.
        entity->orig = nullptr;
        entity->content = xmlStrdup(BAD_CAST utf8.constData());
        // The length is counted in UTF-8 bytes, not in characters, and has to follow the content.
        entity->length = utf8.size();
        break;
    }
    case XML_ATTRIBUTE_DECL:
        XMLDeclarations::replaceField(reinterpret_cast<xmlAttribute*>(decl)->defaultValue, utf8);
        break;
    case XML_ELEMENT_DECL:
        // The content model is a parsed structure, so it is rebuilt from the text of a whole
        // declaration: name "r" and value "(a,b)" give "<!ELEMENT r (a,b)>". A nameless
        // declaration uses "_" so that the text is still well formed. Both arguments go into one
        // arg() call, so a "%2" inside the name is not taken for a placeholder.
        XMLDeclarations::replaceWithText(
            declaration, QStringLiteral("<!ELEMENT %1 %2>").arg(declaration->name().isEmpty() ? QStringLiteral("_") : declaration->name(), value));
        break;
    default:
        break;
    }
}

}  // namespace

XMLNode::XMLNode(void* node, XMLNodeKind kind) : m_node(node), m_kind(std::uint8_t(kind)) {}

// The last reference passes the wrapper on to XMLTree. Nothing may use `this` after that call,
// since the object may be gone.
void XMLNode::release()
{
    if (--m_refs == 0)
        XMLTree::lastReferenceDropped(this);
}

// --- construction

XMLRef<XMLNode> XMLNode::nodeWithKindOptions(XMLNodeKind kind, quint64 options)
{
    // The libxml2 nodes made here have no document, and so no dictionary: their names are
    // separately allocated strings. Names and contents start out empty rather than null. `options`
    // matters only for text, where it selects a CDATA section, and a kind not listed gives an
    // empty reference.
    switch (kind) {
    case XMLNodeKind::Document:
        return XMLDocument::documentWithRootElement(nullptr);
    case XMLNodeKind::Element:
        return XMLElement::elementWithName(QString());
    case XMLNodeKind::Attribute:
        return XMLTree::adoptNew(xmlNewDocProp(nullptr, BAD_CAST "", nullptr));
    case XMLNodeKind::Namespace:
        return XMLTree::adoptNew(newNamespaceDeclaration(QString(), QString()));
    case XMLNodeKind::ProcessingInstruction:
        return XMLTree::adoptNew(xmlNewDocPI(nullptr, BAD_CAST "", nullptr));
    case XMLNodeKind::Comment:
        return XMLTree::adoptNew(xmlNewDocComment(nullptr, BAD_CAST ""));
    case XMLNodeKind::Text:
        if (options & XMLNodeOptions::IsCDATA)
            return XMLTree::adoptNew(xmlNewCDataBlock(nullptr, BAD_CAST "", 0));
        return XMLTree::adoptNew(xmlNewDocText(nullptr, BAD_CAST ""));
    case XMLNodeKind::DTD:
        return XMLDTD::DTD();
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return XMLDeclarations::declarationWithKind(kind);
    default:
        return {};
    }
}

XMLRef<XMLNode> XMLNode::predefinedNamespaceForPrefix(const QString& prefix)
{
    static const std::pair<const char*, const char*> predefined[] = {
        {"xml", "http://www.w3.org/XML/1998/namespace"},
        {"xs", "http://www.w3.org/2001/XMLSchema"},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    };
    // Each call creates a new, unattached namespace node, so a caller may change or attach it
    // without affecting later calls. The prefix is matched exactly, including case, and an unknown
    // one gives an empty reference.
    for (const auto& [name, uri] : predefined) {
        if (prefix == QLatin1String(name))
            return XMLTree::adoptNew(newNamespaceDeclaration(prefix, QString::fromLatin1(uri)));
    }
    return {};
}

QString XMLNode::localNameForName(const QString& name)
{
    // Splits at the first colon, as prefixForName does, so the two halves always fit together:
    // "a:b:c" gives prefix "a" and local name "b:c".
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XMLNode::prefixForName(const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // A name without a colon has an empty prefix, not a null one.
    return colon < 0 ? QString(QLatin1String("")) : name.left(colon);
}

// --- names and values

QString XMLNode::name() const
{
    switch (kind()) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute:
        return XMLNamespaces::qualifiedName(XMLTree::xmlNodeOf(this));
    // The name of a namespace node is the prefix it declares, so a default namespace has an empty
    // name.
    case XMLNodeKind::Namespace: {
        const xmlChar* prefix = XMLTree::xmlNsOf(this)->prefix;
        return prefix ? xmlText(prefix) : QString(QLatin1String(""));
    }
    case XMLNodeKind::ProcessingInstruction:
    case XMLNodeKind::DTD:
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return xmlText(XMLTree::xmlNodeOf(this)->name);
    // libxml2 keeps the prefix of a declared element or attribute in a field of its own, so the
    // qualified name has to be put together again here.
    case XMLNodeKind::ElementDeclaration: {
        auto* e = static_cast<const xmlElement*>(m_node);
        return e->prefix ? xmlText(e->prefix) + QLatin1Char(':') + xmlText(e->name) : xmlText(e->name);
    }
    case XMLNodeKind::AttributeDeclaration: {
        auto* a = static_cast<const xmlAttribute*>(m_node);
        return a->prefix ? xmlText(a->prefix) + QLatin1Char(':') + xmlText(a->name) : xmlText(a->name);
    }
    default:
        return QString(QLatin1String(""));
    }
}

void XMLNode::setName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    switch (kind()) {
    case XMLNodeKind::Element:
    case XMLNodeKind::Attribute: {
        xmlNode* node = XMLTree::xmlNodeOf(this);
        // An explicit URI survives renaming and only the prefix and local name change: with URI
        // "urn:a", the name "q:b" gives the binding ("q", "urn:a") and the stored name "b". This
        // relies on `ns` being set whenever the flag is, which setURI ensures by assigning the
        // binding before the flag.
        if (m_flags & ExplicitURI) {
            const QByteArray prefix = prefixForName(name).toUtf8();
            node->ns = XMLNamespaces::binding(prefix.isEmpty() ? nullptr : BAD_CAST prefix.constData(), node->ns->href);
            XMLNamespaces::setNodeName(node, BAD_CAST localNameForName(name).toUtf8().constData());
        } else {
            // The old binding must go first, because resolving prefers a binding's prefix to the
            // one in the name and would otherwise look up the old prefix. The full name is stored,
            // and resolveOne cuts it to the local part if the prefix is bound in scope; if not,
            // the node keeps "p:b" as written and has no URI.
            node->ns = nullptr;
            XMLNamespaces::setNodeName(node, BAD_CAST utf8.constData());
            XMLNamespaces::resolveOne(node);
        }
        break;
    }
    case XMLNodeKind::Namespace: {
        xmlNs* ns = XMLTree::xmlNsOf(this);
        XMLDeclarations::replaceField(ns->prefix, name.isEmpty() ? QByteArray() : utf8);
        // Nodes point at shared binding records, not at this declaration, so they do not notice
        // its new prefix. Resolving the owner's subtree updates them; without an owner the call
        // does nothing.
        XMLNamespaces::resolveSubtree(XMLTree::namespaceOwner(this));
        break;
    }
    case XMLNodeKind::ProcessingInstruction:
        XMLNamespaces::setNodeName(XMLTree::xmlNodeOf(this), BAD_CAST utf8.constData());
        break;
    case XMLNodeKind::DTD:
        XMLDeclarations::replaceField(XMLTree::xmlNodeOf(this)->name, utf8);
        break;
    default:
        if (isDeclarationKind(kind()))
            XMLDeclarations::setName(XMLTree::xmlNodeOf(this), utf8);
        break;
    }
}

QString XMLNode::localName() const
{
    if (kind() == XMLNodeKind::Element || kind() == XMLNodeKind::Attribute) {
        const xmlNode* node = XMLTree::xmlNodeOf(this);
        // A bound node already stores its local name, which must not be split again: "a:b:c" bound
        // through "a" is stored as "b:c", and a second split would give "c". An unbound node still
        // has its qualified name.
        return node->ns ? xmlText(node->name) : localNameForName(xmlText(node->name));
    }
    return localNameForName(name());
}

QString XMLNode::prefix() const
{
    if (kind() == XMLNodeKind::Element || kind() == XMLNodeKind::Attribute)
        return QString::fromUtf8(XMLNamespaces::prefixOf(XMLTree::xmlNodeOf(this)));
    if (kind() == XMLNodeKind::Namespace)
        return QString(QLatin1String(""));
    return prefixForName(name());
}

// Gives the answer of comparing prefix() and localName(), but for elements and attributes it
// compares the stored bytes and builds no strings. Both arguments must be non-null; "" stands for
// no prefix.
bool XMLNode::hasPrefixAndLocalName(const char* prefix, const char* localName) const
{
    if (kind() != XMLNodeKind::Element && kind() != XMLNodeKind::Attribute)
        return this->prefix() == QString::fromUtf8(prefix) && this->localName() == QString::fromUtf8(localName);
    const xmlNode* node = XMLTree::xmlNodeOf(this);
    const char* name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    if (node->ns) {
        const char* bound = node->ns->prefix ? reinterpret_cast<const char*>(node->ns->prefix) : "";
        return std::strcmp(bound, prefix) == 0 && std::strcmp(name, localName) == 0;
    }
    const char* colon = std::strchr(name, ':');
    if (!colon)
        return *prefix == '\0' && std::strcmp(name, localName) == 0;
    // For the unbound name "p:item" the prefix length is 1, so "p" and "item" are compared
    // separately. Checking the length first keeps memcmp within the given prefix and stops "p"
    // from matching a longer one.
    const size_t prefixLength = size_t(colon - name);
    return std::strlen(prefix) == prefixLength && std::memcmp(name, prefix, prefixLength) == 0
        && std::strcmp(colon + 1, localName) == 0;
}

QString XMLNode::URI() const
{
    if (kind() != XMLNodeKind::Element && kind() != XMLNodeKind::Attribute)
        return {};
    const xmlNode* node = XMLTree::xmlNodeOf(this);
    // A null string means the node has no binding, which differs from a binding whose URI is
    // empty.
    return node->ns ? xmlText(node->ns->href) : QString();
}

void XMLNode::setURI(const QString& uri)
{
    if (kind() != XMLNodeKind::Element && kind() != XMLNodeKind::Attribute)
        return;
    xmlNode* node = XMLTree::xmlNodeOf(this);
    // The prefix and qualified name are both derived from the current binding, so they must be
    // read before `ns` is changed below.
    const QByteArray prefix = XMLNamespaces::prefixOf(node);
    const QString qualified = name();
    // A null URI returns the node to the scope of its declarations. The explicit mark has to be
    // cleared before resolveOne, which skips marked nodes, and the qualified name is restored so
    // that resolving can find the prefix in it.
    if (uri.isNull()) {
        XMLTree::setExplicitURI(this, false);
        node->ns = nullptr;
        XMLNamespaces::setNodeName(node, BAD_CAST qualified.toUtf8().constData());
        XMLNamespaces::resolveOne(node);
        return;
    }
    // An empty but non-null URI also takes this path and pins the node. An unbound "p:a" given
    // "urn:x" ends up with the binding ("p", "urn:x") and the stored name "a", and from then on
    // resolving leaves it alone.
    node->ns = XMLNamespaces::binding(prefix.isEmpty() ? nullptr : BAD_CAST prefix.constData(),
                                      BAD_CAST uri.toUtf8().constData());
    XMLNamespaces::setNodeName(node, BAD_CAST localNameForName(qualified).toUtf8().constData());
    XMLTree::setExplicitURI(this, true);
}

QString XMLNode::stringValue() const
{
    switch (kind()) {
    case XMLNodeKind::Namespace:
        return xmlText(XMLTree::xmlNsOf(this)->href);
    case XMLNodeKind::DTD:
    case XMLNodeKind::NotationDeclaration:
    case XMLNodeKind::Invalid:
        return QString(QLatin1String(""));
    case XMLNodeKind::EntityDeclaration: {
        auto* entity = static_cast<const xmlEntity*>(m_node);
        // The content of an unparsed entity is its notation name rather than a value, so it is not
        // reported here, just as setDeclarationValue refuses to overwrite it.
        if (entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
            return QString(QLatin1String(""));
        return entity->content ? xmlText(entity->content) : QString(QLatin1String(""));
    }
    case XMLNodeKind::AttributeDeclaration: {
        auto* attribute = static_cast<const xmlAttribute*>(m_node);
        return attribute->defaultValue ? xmlText(attribute->defaultValue) : QString(QLatin1String(""));
    }
    case XMLNodeKind::ElementDeclaration:
        return XMLDeclarations::contentText(static_cast<const xmlElement*>(m_node));
    default:
        // For an element this is the joined text of all its descendants, not just of its direct
        // text children.
        return nodeContent(XMLTree::xmlNodeOf(this));
    }
}

void XMLNode::setStringValue(const QString& value)
{
    setStringValueResolvingEntities(value, false);
}

void XMLNode::setStringValueResolvingEntities(const QString& value, bool resolveEntities)
{
    xmlNode* node = XMLTree::xmlNodeOf(this);
    // A namespace node wraps an xmlNs, which has no `doc` field, so reading node->doc would go
    // outside the struct. Its value can therefore resolve character references and predefined
    // entities only.
    const QString resolved =
        resolveEntities ? resolvingEntities(value, kind() == XMLNodeKind::Namespace ? nullptr : node->doc) : value;
    const QByteArray utf8 = resolved.toUtf8();
    const xmlChar* v = BAD_CAST utf8.constData();
    switch (kind()) {
    case XMLNodeKind::Element:
        // All children go, elements included, and at most one text node takes their place; an
        // empty value leaves the element without children. The new node holds the text literally,
        // whereas xmlNodeSetContent on an element would parse references in it.
        XMLChildList::removeAllChildren(this);
        if (!resolved.isEmpty())
            XMLChildList::insertChild(this, XMLTree::adoptNew(xmlNewDocText(nullptr, v)).get(), 0);
        break;
    case XMLNodeKind::Attribute: {
        auto* a = static_cast<xmlAttr*>(m_node);
        // The document's ID table is keyed by the old value, so the entry is removed while that
        // value still exists. The attribute then counts as plain CDATA, and the new value is not
        // registered as an ID.
        if (a->atype == XML_ATTRIBUTE_ID && a->doc)
            xmlRemoveID(a->doc, a);
        a->atype = XML_ATTRIBUTE_CDATA;
        xmlFreeNodeList(a->children);
        // The freed list must be unlinked before appendRaw adds to it. Unlike an element, an
        // attribute set to an empty value still gets a text node, with empty content.
        a->children = a->last = nullptr;
        XMLChildList::appendRaw(reinterpret_cast<xmlNode*>(a), xmlNewDocText(a->doc, v));
        break;
    }
    case XMLNodeKind::Namespace:
        XMLDeclarations::replaceField(XMLTree::xmlNsOf(this)->href, utf8);
        // A changed URI alters what the prefix means for the owner and everything below it, so
        // their bindings are looked up again. Nodes with an explicit URI keep theirs.
        XMLNamespaces::resolveSubtree(XMLTree::namespaceOwner(this));
        break;
    case XMLNodeKind::Text:
        if (node->type == XML_ENTITY_REF_NODE) { // the reference becomes plain text
            const xmlDict* dict = node->doc ? node->doc->dict : nullptr;
            // A name interned in the document's dictionary belongs to the dictionary, so only a
            // separately allocated one may be freed. The replacement is libxml2's shared static
            // name for text nodes.
            if (!(dict && xmlDictOwns(const_cast<xmlDict*>(dict), node->name)))
                xmlFree(const_cast<xmlChar*>(node->name));
            node->name = xmlStringText;
            node->type = XML_TEXT_NODE;
            // The children of an entity reference lead to the entity's declaration, which belongs
            // to the DTD, so they are unlinked and not freed. The old content pointer is likewise
            // overwritten without being freed, and the node then owns its copy of the new text.
            node->children = node->last = nullptr;
            node->content = xmlStrdup(v);
            break;
        }
        xmlNodeSetContent(node, v);
        break;
    case XMLNodeKind::Comment:
    case XMLNodeKind::ProcessingInstruction:
        xmlNodeSetContent(node, v);
        break;
    default:
        if (isDeclarationKind(kind()))
            setDeclarationValue(this, resolved);
        break;
    }
}

QVariant XMLNode::objectValue() const
{
    return stringValue();
}

void XMLNode::setObjectValue(const QVariant& value)
{
    // A variant that cannot be converted to a string yields an empty one, which clears the value.
    setStringValue(value.toString());
}

// --- tree

quint64 XMLNode::index() const
{
    return XMLChildList::indexOf(this);
}

// Counts the steps up to the top of the tree. The root element of a document is at level 1 and its
// attributes and namespaces are at 2: one step to the owner, set in the switch, and one from there
// to the document. A detached node is at 0.
quint64 XMLNode::level() const
{
    const xmlNode* node = nullptr;
    quint64 level = 0;
    switch (kind()) {
    case XMLNodeKind::Document:
        return 0;
    case XMLNodeKind::Namespace:
        // An xmlNs has no parent pointer, so the owner has to come from XMLTree.
        node = XMLTree::namespaceOwner(this);
        level = node ? 1 : 0;
        break;
    case XMLNodeKind::Attribute:
        node = static_cast<const xmlAttr*>(m_node)->parent;
        level = node ? 1 : 0;
        break;
    default:
        node = XMLTree::xmlNodeOf(this);
        break;
    }
    for (; node && node->parent; node = node->parent)
        ++level;
    return level;
}

XMLRef<XMLNode> XMLNode::parent() const
{
    switch (kind()) {
    case XMLNodeKind::Document:
        return {};
    case XMLNodeKind::Namespace:
        return XMLRef<XMLNode>(XMLTree::wrap(XMLTree::namespaceOwner(this)));
    case XMLNodeKind::Attribute:
        return XMLRef<XMLNode>(XMLTree::wrap(static_cast<const xmlAttr*>(m_node)->parent));
    default:
        return XMLRef<XMLNode>(containerOf(this));
    }
}

quint64 XMLNode::childCount() const
{
    return XMLChildList::isContainer(kind()) ? XMLChildList::childCount(const_cast<XMLNode*>(this)) : 0;
}

XMLNodeList XMLNode::children() const
{
    XMLNodeList children;
    if (!XMLChildList::isContainer(kind()))
        return children;
    children.reserve(childCount());
    // Uses the list helpers rather than the raw sibling links, so that nodes they leave out do not
    // appear here either.
    for (xmlNode* c = detail::firstListedChild(XMLTree::xmlNodeOf(this)); c; c = detail::nextListedSibling(c))
        children.emplace_back(XMLTree::wrap(c));
    return children;
}

XMLRef<XMLNode> XMLNode::childAtIndex(quint64 index) const
{
    // The bound is checked at 64 bits before the index is narrowed to 32; otherwise 4294967296
    // would wrap to 0 and return the first child.
    if (!XMLChildList::isContainer(kind()) || index >= childCount())
        return {};
    return XMLRef<XMLNode>(XMLTree::wrap(XMLChildList::childAt(const_cast<XMLNode*>(this), std::uint32_t(index))));
}

void XMLNode::detach()
{
    XMLRef<XMLNode> self(this); // the node outlives its removal until this call returns
    switch (kind()) {
    case XMLNodeKind::Document:
        return;
    case XMLNodeKind::Attribute:
        // Each branch looks for an owner first, so detaching a node that has none does nothing.
        if (auto* a = static_cast<xmlAttr*>(m_node); a->parent)
            XMLChildList::removeAttribute(XMLTree::wrap(a->parent), a);
        return;
    case XMLNodeKind::Namespace:
        if (xmlNode* owner = XMLTree::namespaceOwner(this))
            XMLChildList::removeNamespace(XMLTree::wrap(owner), XMLTree::xmlNsOf(this));
        return;
    case XMLNodeKind::DTD:
        // A document's DTD is removed by setting it to null, not by its position in the child
        // list.
        if (xmlNode* doc = XMLTree::xmlNodeOf(this)->parent)
            XMLChildList::setDocumentDTD(XMLTree::wrap(doc), nullptr);
        return;
    default:
        // The position is worked out from the node itself at the moment of removal, as removeChild
        // takes an index and not a node.
        if (XMLNode* container = containerOf(this))
            XMLChildList::removeChild(container, index());
        return;
    }
}

XMLRef<XMLNode> XMLNode::copy() const
{
    return detail::XMLTreeCopier::copy(this);
}

bool XMLNode::isEqual(const XMLNode& other) const
{
    return detail::XMLTreeCopier::equal(this, &other);
}

// --- serialisation and queries

QString XMLNode::XPath() const
{
    return detail::XMLQuery::pathOf(this);
}

QString XMLNode::description() const
{
    return XMLString();
}

QString XMLNode::XMLString() const
{
    return XMLStringWithOptions(XMLNodeOptions::None);
}

QString XMLNode::XMLStringWithOptions(quint64 options) const
{
    return detail::XMLSerializer::XMLString(this, options);
}

QString XMLNode::canonicalXMLStringPreservingComments(bool comments) const
{
    return detail::XMLSerializer::canonicalString(this, comments);
}

std::optional<XMLNodeList> XMLNode::nodesForXPathError(const QString& xpath, Error* error) const
{
    return detail::XMLQuery::nodes(this, xpath, error);
}

std::optional<std::vector<XMLQueryValue>> XMLNode::objectsForXQueryError(const QString& query, Error* error) const
{
    return detail::XMLQuery::objects(this, query, {}, error);
}

std::optional<std::vector<XMLQueryValue>> XMLNode::objectsForXQueryConstantsError(const QString& query,
                                                                                  const QVariantMap& constants,
                                                                                  Error* error) const
{
    return detail::XMLQuery::objects(this, query, constants, error);
}

// --- downcasts

XMLElement* XMLNode::asElement()
{
    // The downcasts trust the kind instead of using a runtime type check, so whatever creates a
    // wrapper must give it the class that belongs to its kind. With a mismatch, static_cast would
    // produce an invalid pointer without any warning.
    return kind() == XMLNodeKind::Element ? static_cast<XMLElement*>(this) : nullptr;
}

const XMLElement* XMLNode::asElement() const
{
    return kind() == XMLNodeKind::Element ? static_cast<const XMLElement*>(this) : nullptr;
}

XMLDocument* XMLNode::asDocument()
{
    return kind() == XMLNodeKind::Document ? static_cast<XMLDocument*>(this) : nullptr;
}

const XMLDocument* XMLNode::asDocument() const
{
    return kind() == XMLNodeKind::Document ? static_cast<const XMLDocument*>(this) : nullptr;
}

XMLDTD* XMLNode::asDTD()
{
    return kind() == XMLNodeKind::DTD ? static_cast<XMLDTD*>(this) : nullptr;
}

const XMLDTD* XMLNode::asDTD() const
{
    return kind() == XMLNodeKind::DTD ? static_cast<const XMLDTD*>(this) : nullptr;
}

XMLDTDNode* XMLNode::asDTDNode()
{
    // One class serves the whole range of declaration kinds, so the range test stands in for a
    // comparison with a single kind.
    return isDeclarationKind(kind()) ? static_cast<XMLDTDNode*>(this) : nullptr;
}

const XMLDTDNode* XMLNode::asDTDNode() const
{
    return isDeclarationKind(kind()) ? static_cast<const XMLDTDNode*>(this) : nullptr;
}

}  // namespace platform
