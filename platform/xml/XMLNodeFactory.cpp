#include "platform/xml/XMLNodeFactory.h"

#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLTree.h"

#include <cstddef>
#include <cstring>

namespace platform {

using detail::XMLChildList;
using detail::XMLNamespaces;
using detail::XMLTree;

namespace {

const xmlChar* utf8(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// The first reference on a new parentless node, counted against the document whose
// dictionary it uses (if any).
XMLRef<XMLNode> adoptInDocument(void* object)
{
    if (!object)
        return {};
    XMLRef<XMLNode> node = XMLTree::adoptNew(object);
    XMLTree::registerParentless(object);
    return node;
}

// A text node. A short text is kept inside the node, in the 16 bytes of its unused
// `properties` and `nsDef` fields, as libxml2's own compact parse does and its functions
// expect: one allocation less per short text or attribute value.
xmlNode* newText(xmlDoc* doc, const char* text, qsizetype length)
{
    constexpr qsizetype InlineCapacity = qsizetype(sizeof(xmlNode::properties) + sizeof(xmlNode::nsDef));
    static_assert(offsetof(xmlNode, nsDef) == offsetof(xmlNode, properties) + sizeof(xmlNode::properties));
    if (length >= InlineCapacity)
        return xmlNewDocTextLen(doc, utf8(text), int(length));
    xmlNode* node = xmlNewDocTextLen(doc, nullptr, 0);
    if (!node)
        return nullptr;
    auto* content = reinterpret_cast<xmlChar*>(&node->properties);
    std::memcpy(content, text, size_t(length));
    content[length] = '\0';
    node->content = content;
    return node;
}

}  // namespace

xmlDoc* XMLNodeFactory::document() const
{
    return m_document ? XMLTree::xmlDocOf(m_document) : nullptr;
}

XMLRef<XMLElement> XMLNodeFactory::element(const char* qualifiedName) const
{
    xmlNode* element = nullptr;
    if (const xmlChar* name = m_document ? m_document->internedName(qualifiedName) : nullptr) {
        element = xmlNewNodeEatName(nullptr, const_cast<xmlChar*>(name));  // as xmlNewDocNode does
        if (element)
            element->doc = document();
    } else {
        element = xmlNewDocNode(document(), nullptr, utf8(qualifiedName), nullptr);
    }
    const XMLRef<XMLNode> node = adoptInDocument(element);
    return node ? XMLRef<XMLElement>(node->asElement()) : XMLRef<XMLElement>();
}

XMLRef<XMLNode> XMLNodeFactory::attribute(const char* qualifiedName, const char* value, qsizetype length) const
{
    xmlDoc* const doc = document();
    xmlAttr* attribute = nullptr;
    if (const xmlChar* name = m_document ? m_document->internedName(qualifiedName) : nullptr) {
        // As xmlNewDocProp does, with the name already in the dictionary.
        attribute = xmlNewNsPropEatName(nullptr, nullptr, const_cast<xmlChar*>(name), nullptr);
        if (attribute)
            attribute->doc = doc;
    } else {
        attribute = xmlNewDocProp(doc, utf8(qualifiedName), nullptr);
    }
    if (!attribute)
        return {};
    attribute->atype = XML_ATTRIBUTE_CDATA;
    XMLChildList::appendRaw(reinterpret_cast<xmlNode*>(attribute), newText(doc, value, length));
    return adoptInDocument(attribute);
}

XMLRef<XMLNode> XMLNodeFactory::namespaceDeclaration(const char* prefix, const char* uri) const
{
    xmlNs* ns = XMLNamespaces::newDeclaration(utf8(prefix), utf8(uri));
    if (!ns)
        return {};
    return XMLTree::adoptNew(ns); // declarations never use a dictionary
}

XMLRef<XMLNode> XMLNodeFactory::text(const char* text, qsizetype length) const
{
    return adoptInDocument(newText(document(), text, length));
}

XMLRef<XMLNode> XMLNodeFactory::comment(const char* text) const
{
    return adoptInDocument(xmlNewDocComment(document(), utf8(text)));
}

XMLRef<XMLNode> XMLNodeFactory::processingInstruction(const char* target, const char* data) const
{
    return adoptInDocument(xmlNewDocPI(document(), utf8(target), utf8(data ? data : "")));
}

}  // namespace platform
