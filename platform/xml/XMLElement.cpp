/*
 * Implements elements as a thin layer over libxml2 nodes: lookups walk the raw attribute,
 * declaration and child lists, and XMLTree turns what they find into wrappers. Changes to
 * attributes, declarations and children are handed to XMLChildList instead of being made on the
 * raw lists here. New elements come either from a name, with or without a URI, or from parsed text
 * whose root is detached from its temporary document. The bulk setters check their whole list
 * before they touch the element.
 */
#include "platform/xml/XMLElement.h"
#include "platform/UTF8Text.h"
#include "platform/libxml/Library.h"

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLTree.h"

#include <libxml/parser.h>

#include <stdexcept>

namespace platform {

using detail::XMLNamespaces;
using detail::XMLChildList;
using detail::XMLTree;

namespace {

// Treats a null name as the empty one. libxml2 stores the default namespace's prefix as null,
// while callers here pass "" or a null string, and both must match it.
bool sameName(const xmlChar* a, const QByteArray& b)
{
    return xmlStrEqual(a ? a : BAD_CAST "", BAD_CAST b.constData());
}

// Looks only at the declarations written on this element; one inherited from an ancestor gives
// null.
xmlNs* ownDeclaration(const xmlNode* element, const QString& prefix)
{
    const QByteArray p = prefix.toUtf8();
    for (xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        if (sameName(ns->prefix, p))
            return ns;
    }
    return nullptr;
}

// Compares the qualified name as text, so "a:id" and "b:id" differ even when both prefixes are
// bound to the same URI. The cast works because xmlAttr begins with the same fields as xmlNode.
xmlAttr* attributeNamed(const xmlNode* element, const QString& name)
{
    for (xmlAttr* a = element->properties; a; a = a->next) {
        if (XMLNamespaces::qualifiedName(reinterpret_cast<xmlNode*>(a)) == name)
            return a;
    }
    return nullptr;
}

}  // namespace

XMLRef<XMLElement> XMLElement::elementWithName(const QString& name)
{
    // The null URI selects the branch that leaves the namespace open until insertion.
    return elementWithNameURI(name, QString());
}

XMLRef<XMLElement> XMLElement::elementWithNameURI(const QString& name, const QString& uri)
{
    const QByteArray qualified = name.toUtf8();
    xmlNode* element = nullptr;
    // Without a URI the whole qualified name, prefix included, is stored as the node's name. With
    // one, "p:item" is split: the node is named "item" and the prefix "p" lives in the namespace
    // binding.
    if (uri.isNull()) {
        element = xmlNewDocNode(nullptr, nullptr, BAD_CAST qualified.constData(), nullptr);
    } else {
        const QByteArray prefix = prefixForName(name).toUtf8();
        element = xmlNewDocNode(nullptr, nullptr, BAD_CAST localNameForName(name).toUtf8().constData(), nullptr);
        element->ns = XMLNamespaces::binding(prefix.isEmpty() ? nullptr : BAD_CAST prefix.constData(),
                                             BAD_CAST uri.toUtf8().constData());
    }
    XMLRef<XMLNode> node = XMLTree::adoptNew(element);
    // Marks the namespace as chosen by the caller, so that it stays with the element when the
    // element is inserted elsewhere.
    if (!uri.isNull())
        XMLTree::setExplicitURI(node.get(), true);
    return XMLRef<XMLElement>(node->asElement());
}

XMLRef<XMLElement> XMLElement::elementWithXMLStringError(const QString& text, Error* error)
{
    // Must exist before the parser runs, since it collects only what is reported during its
    // lifetime, and must outlive the parse so that the failure branch can read the messages.
    detail::XMLErrorCapture capture;
    const QByteArray utf8 = text.toUtf8();
    platform::libxml::Library::ensureInitialized();
    xmlParserCtxt* context = xmlNewParserCtxt();
    // The text has just been converted, so the encoding is given as UTF-8 and overrides whatever
    // an XML declaration in the text names. XML_PARSE_NONET keeps the parser off the network.
    xmlDoc* doc = xmlCtxtReadMemory(context, utf8.constData(), utf8.size(), nullptr, "UTF-8", XML_PARSE_NONET);
    // Read before the context is freed, because the flag lives in it.
    const bool wellFormed = context->wellFormed;
    xmlFreeParserCtxt(context);
    if (!doc || !wellFormed || !xmlDocGetRootElement(doc)) {
        // doc may be null here; xmlFreeDoc accepts that.
        xmlFreeDoc(doc);
        setError(error, capture.errorWithSummary(QStringLiteral("The text is not a well-formed element.")));
        return {};
    }
    XMLRef<XMLDocument> document = XMLTree::adoptParsedDocument(doc);
    XMLRef<XMLElement> root = document->rootElement();
    root->detach(); // lives on in the parsed document's dictionary after the document goes
    return root;
}

// --- attributes

XMLNodeList XMLElement::attributes() const
{
    XMLNodeList attributes;
    for (xmlAttr* a = XMLTree::xmlNodeOf(this)->properties; a; a = a->next)
        attributes.emplace_back(XMLTree::wrap(a));
    return attributes;
}

void XMLElement::addAttribute(XMLNode* attribute)
{
    XMLChildList::appendAttribute(this, attribute);
}

void XMLElement::removeAttributeForName(const QString& name)
{
    if (xmlAttr* a = attributeNamed(XMLTree::xmlNodeOf(this), name))
        XMLChildList::removeAttribute(this, a);
}

void XMLElement::setAttributes(const XMLNodeList& attributes)
{
    // Every entry is checked before anything is removed, so a null, wrongly typed or still
    // attached node throws while the element keeps its old attributes.
    for (const XMLRef<XMLNode>& a : attributes) {
        if (!a || a->kind() != XMLNodeKind::Attribute || !XMLTree::isParentless(a.get()))
            throw std::invalid_argument("platform::XMLElement: setAttributes needs parentless attribute nodes");
    }
    xmlNode* element = XMLTree::xmlNodeOf(this);
    // Takes the head of the list anew each time, because removal unlinks it; a saved next pointer
    // is not needed.
    while (element->properties)
        XMLChildList::removeAttribute(this, element->properties);
    for (const XMLRef<XMLNode>& a : attributes)
        XMLChildList::appendAttribute(this, a.get());
}

XMLRef<XMLNode> XMLElement::attributeForName(const QString& name) const
{
    return XMLRef<XMLNode>(XMLTree::wrap(attributeNamed(XMLTree::xmlNodeOf(this), name)));
}

// --- namespace declarations

XMLNodeList XMLElement::namespaces() const
{
    XMLNodeList namespaces;
    xmlNode* element = XMLTree::xmlNodeOf(this);
    // An xmlNs has no pointer back to the element that declares it, so the element is passed along
    // to the wrapper.
    for (xmlNs* ns = element->nsDef; ns; ns = ns->next)
        namespaces.emplace_back(XMLTree::wrapNamespace(ns, element));
    return namespaces;
}

void XMLElement::addNamespace(XMLNode* aNamespace)
{
    XMLChildList::appendNamespace(this, aNamespace);
}

void XMLElement::removeNamespaceForPrefix(const QString& prefix)
{
    if (xmlNs* ns = ownDeclaration(XMLTree::xmlNodeOf(this), prefix))
        XMLChildList::removeNamespace(this, ns);
}

void XMLElement::setNamespaces(const XMLNodeList& namespaces)
{
    // Same order as in setAttributes: the whole list is checked first, so a throw leaves the
    // present declarations in place.
    for (const XMLRef<XMLNode>& ns : namespaces) {
        if (!ns || ns->kind() != XMLNodeKind::Namespace || !XMLTree::isParentless(ns.get()))
            throw std::invalid_argument("platform::XMLElement: setNamespaces needs parentless namespace nodes");
    }
    xmlNode* element = XMLTree::xmlNodeOf(this);
    while (element->nsDef)
        XMLChildList::removeNamespace(this, element->nsDef);
    for (const XMLRef<XMLNode>& ns : namespaces)
        XMLChildList::appendNamespace(this, ns.get());
}

XMLRef<XMLNode> XMLElement::namespaceForPrefix(const QString& prefix) const
{
    xmlNode* element = XMLTree::xmlNodeOf(this);
    return XMLRef<XMLNode>(XMLTree::wrapNamespace(ownDeclaration(element, prefix), element));
}

QString XMLElement::resolvePrefixForNamespaceURI(const QString& uri) const
{
    const QByteArray u = uri.toUtf8();
    // Walks from this element outwards and stops at the first ancestor that is not an element,
    // normally the document node.
    for (const xmlNode* e = XMLTree::xmlNodeOf(this); e && e->type == XML_ELEMENT_NODE; e = e->parent) {
        for (const xmlNs* ns = e->nsDef; ns; ns = ns->next) {
            if (sameName(ns->href, u))
                return ns->prefix ? stringFromUTF8(ns->prefix)
                                  : QString(QLatin1String(""));
        }
    }
    // The xml prefix is bound without being declared, so the walk above normally does not find it.
    if (xmlStrEqual(BAD_CAST u.constData(), XMLNamespaces::XMLNamespaceURI))
        return QStringLiteral("xml");
    return {};
}

XMLNodeList XMLElement::elementsForName(const QString& name) const
{
    xmlNode* element = XMLTree::xmlNodeOf(this);
    const QString prefix = prefixForName(name);
    const QString local = localNameForName(name);
    QString uri;
    // The prefix is resolved once, in this element's scope, not in each child's. If it is unbound,
    // uri stays null and no child can match.
    if (!prefix.isEmpty()) {
        const xmlChar* bound = XMLNamespaces::lookup(element, BAD_CAST prefix.toUtf8().constData());
        uri = bound ? stringFromUTF8(bound) : QString();
    }
    XMLNodeList found;
    for (xmlNode* c = element->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        XMLNode* child = XMLTree::wrap(c);
        // With "a" bound to "urn:x", "a:item" also finds a child written "b:item" if its "b" is
        // bound to "urn:x", since local name and URI decide. A plain "item" skips a child that a
        // default namespace puts in a URI.
        const bool match = prefix.isEmpty() ? (child->name() == name && child->URI().isNull())
                                            : (!uri.isNull() && child->localName() == local && child->URI() == uri);
        if (match)
            found.emplace_back(child);
    }
    return found;
}

// --- children

void XMLElement::insertChildAtIndex(XMLNode* child, quint64 index)
{
    XMLChildList::insertChild(this, child, index);
}

void XMLElement::appendChild(XMLNode* child)
{
    XMLChildList::appendChild(this, child);
}

void XMLElement::removeChildAtIndex(quint64 index)
{
    XMLChildList::removeChild(this, index);
}

void XMLElement::replaceChildAtIndexWithNode(quint64 index, XMLNode* node)
{
    XMLChildList::replaceChild(this, index, node);
}

}  // namespace platform
