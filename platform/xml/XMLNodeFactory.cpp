#include "platform/xml/XMLNodeFactory.h"

#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLTree.h"

#include <cstring>

namespace platform {

using detail::XMLChildList;
using detail::XMLTree;

namespace {

const xmlChar* utf8(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// The first reference on a new parentless node that uses its document's dictionary.
XMLRef<XMLNode> adoptInDocument(void* object)
{
    if (!object)
        return {};
    XMLRef<XMLNode> node = XMLTree::adoptNew(object);
    XMLTree::registerParentless(object);
    return node;
}

}  // namespace

XMLRef<XMLElement> XMLNodeFactory::element(const char* qualifiedName) const
{
    xmlNode* element = xmlNewDocNode(XMLTree::xmlDocOf(m_document), nullptr, utf8(qualifiedName), nullptr);
    const XMLRef<XMLNode> node = adoptInDocument(element);
    return node ? XMLRef<XMLElement>(node->asElement()) : XMLRef<XMLElement>();
}

XMLRef<XMLNode> XMLNodeFactory::attribute(const char* qualifiedName, const char* value, qsizetype length) const
{
    xmlDoc* doc = XMLTree::xmlDocOf(m_document);
    xmlAttr* attribute = xmlNewDocProp(doc, utf8(qualifiedName), nullptr);
    if (!attribute)
        return {};
    XMLChildList::appendRaw(reinterpret_cast<xmlNode*>(attribute), xmlNewDocTextLen(doc, utf8(value), int(length)));
    return adoptInDocument(attribute);
}

XMLRef<XMLNode> XMLNodeFactory::namespaceDeclaration(const char* prefix, const char* uri) const
{
    auto* ns = static_cast<xmlNs*>(xmlMalloc(sizeof(xmlNs)));
    if (!ns)
        return {};
    std::memset(ns, 0, sizeof(xmlNs));
    ns->type = XML_LOCAL_NAMESPACE;
    ns->href = xmlStrdup(utf8(uri));
    ns->prefix = *prefix ? xmlStrdup(utf8(prefix)) : nullptr;
    return XMLTree::adoptNew(ns); // declarations never use a dictionary
}

XMLRef<XMLNode> XMLNodeFactory::text(const char* text, qsizetype length) const
{
    return adoptInDocument(xmlNewDocTextLen(XMLTree::xmlDocOf(m_document), utf8(text), int(length)));
}

XMLRef<XMLNode> XMLNodeFactory::comment(const char* text) const
{
    return adoptInDocument(xmlNewDocComment(XMLTree::xmlDocOf(m_document), utf8(text)));
}

XMLRef<XMLNode> XMLNodeFactory::processingInstruction(const char* target, const char* data) const
{
    return adoptInDocument(xmlNewDocPI(XMLTree::xmlDocOf(m_document), utf8(target), utf8(data ? data : "")));
}

}  // namespace platform
