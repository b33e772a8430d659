#include "QVXML/Model/QVXMLNodeFactory.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

namespace {

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// A plain model node around `node`; null when the platform made none.
QVXMLNodePtr plainNode(platform::XMLRef<platform::XMLNode> node)
{
    return node ? QVXMLMakeNode<QVXMLNode>(std::move(node)) : nullptr;
}

}  // namespace

QVXMLNodeFactory::QVXMLNodeFactory(QVXMLDocument* document)
    : m_platform(document ? document->NSXMLDocument() : nullptr)
{
}

std::shared_ptr<QVXMLElement> QVXMLNodeFactory::element(const char* qualifiedName) const
{
    platform::XMLRef<platform::XMLNode> element(m_platform.element(qualifiedName));
    if (!element)
        return nullptr;
    return QVXMLMakeNode<QVXMLElement>(std::move(element), QVXMLAbstractElement::WithoutContent());
}

QVXMLNodePtr QVXMLNodeFactory::attribute(const char* qualifiedName, const char* value, qsizetype length) const
{
    return plainNode(m_platform.attribute(qualifiedName, orEmpty(value), value ? length : 0));
}

QVXMLNodePtr QVXMLNodeFactory::namespaceDeclaration(const char* prefix, const char* uri) const
{
    return plainNode(m_platform.namespaceDeclaration(orEmpty(prefix), orEmpty(uri)));
}

std::shared_ptr<QVXMLTextNode> QVXMLNodeFactory::text(const char* text, qsizetype length) const
{
    platform::XMLRef<platform::XMLNode> platformText = m_platform.text(orEmpty(text), text ? length : 0);
    return platformText ? QVXMLMakeNode<QVXMLTextNode>(std::move(platformText)) : nullptr;
}

QVXMLNodePtr QVXMLNodeFactory::comment(const char* text) const
{
    return plainNode(m_platform.comment(orEmpty(text)));
}

QVXMLNodePtr QVXMLNodeFactory::processingInstruction(const char* target, const char* data) const
{
    return plainNode(m_platform.processingInstruction(orEmpty(target), data));
}
