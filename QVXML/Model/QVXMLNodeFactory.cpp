/*
 * Makes parentless model nodes from C strings in one of two ways. When the document hands out its
 * table of lean strings, the node is made without a platform node and carries its kind, name and
 * value itself; otherwise the platform factory makes a node and the model node wraps it. The
 * choice is taken anew at each call, so the same factory follows the document into and out of lean
 * building. The platform way answers null when no platform node was made.
 */
#include "QVXML/Model/QVXMLNodeFactory.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <cstring>

using platform::XMLNodeKind;

namespace {

// Lets the callers below run strlen on the result, which must not be given null.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// A plain model node around `node`; null when the platform made none.
QVXMLNodePtr plainNode(platform::XMLRef<platform::XMLNode> node)
{
    return node ? QVXMLMakeNode<QVXMLNode>(std::move(node)) : nullptr;
}

// A node of class Node without a platform node, holding what the platform factory would have
// been given.
template <class Node, class... Arguments>
QVXMLRef<Node> leanNode(QVXMLNodeKind kind, QVXMLLeanString name, QVXMLLeanString value, Arguments&&... arguments)
{
    // The empty reference fills the place of the platform node in the constructor, so kind, name
    // and value have to be set before the node is handed out.
    QVXMLRef<Node> node =
        QVXMLMakeNode<Node>(platform::XMLRef<platform::XMLNode>(), std::forward<Arguments>(arguments)...);
    node->setLeanContent(kind, std::move(name), std::move(value));
    return node;
}

}  // namespace

// Without a document the platform factory gets null settings and leanStrings stays null, so such a
// factory takes the platform way.
QVXMLNodeFactory::QVXMLNodeFactory(QVXMLDocument* document)
    : m_platform(document ? document->settingsDocument() : nullptr), m_document(document)
{
}

// Null is the signal for the platform way; the factory methods test this before anything else.
QVXMLLeanStrings* QVXMLNodeFactory::leanStrings() const
{
    return m_document ? m_document->leanStrings() : nullptr;
}

QVXMLLeanString QVXMLNodeFactory::leanName(QVXMLLeanStrings& strings, const char* name)
{
    const char* text = orEmpty(name);
    return strings.name(text, qsizetype(std::strlen(text)));
}

QVXMLRef<QVXMLElement> QVXMLNodeFactory::element(const char* qualifiedName) const
{
    if (QVXMLLeanStrings* lean = leanStrings())
        return leanNode<QVXMLElement>(XMLNodeKind::Element, leanName(*lean, qualifiedName), QVXMLLeanString(),
                                      QVXMLAbstractElement::WithoutContent());
    platform::XMLRef<platform::XMLNode> element(m_platform.element(qualifiedName));
    if (!element)
        return nullptr;
    return QVXMLMakeNode<QVXMLElement>(std::move(element), QVXMLAbstractElement::WithoutContent());
}

QVXMLNodePtr QVXMLNodeFactory::attribute(const char* qualifiedName, const char* value, qsizetype length) const
{
    if (QVXMLLeanStrings* lean = leanStrings())
        return leanNode<QVXMLNode>(XMLNodeKind::Attribute, leanName(*lean, qualifiedName),
                                   lean->value(orEmpty(value), value ? length : 0));
    return plainNode(m_platform.attribute(qualifiedName, orEmpty(value), value ? length : 0));
}

QVXMLNodePtr QVXMLNodeFactory::namespaceDeclaration(const char* prefix, const char* uri) const
{
    // The URI goes through the name table like the prefix, so both are measured by their
    // terminating NUL.
    if (QVXMLLeanStrings* lean = leanStrings())
        return leanNode<QVXMLNode>(XMLNodeKind::Namespace, leanName(*lean, prefix), leanName(*lean, uri));
    return plainNode(m_platform.namespaceDeclaration(orEmpty(prefix), orEmpty(uri)));
}

QVXMLRef<QVXMLTextNode> QVXMLNodeFactory::text(const char* text, qsizetype length) const
{
    if (QVXMLLeanStrings* lean = leanStrings())
        return leanNode<QVXMLTextNode>(XMLNodeKind::Text, QVXMLLeanString(), lean->value(orEmpty(text), text ? length : 0));
    platform::XMLRef<platform::XMLNode> platformText = m_platform.text(orEmpty(text), text ? length : 0);
    return platformText ? QVXMLMakeNode<QVXMLTextNode>(std::move(platformText)) : nullptr;
}

QVXMLNodePtr QVXMLNodeFactory::comment(const char* text) const
{
    // The table serves here just as the switch: the content is put in a lean string of its own and
    // is not interned, unlike names.
    if (leanStrings()) {
        const char* content = orEmpty(text);
        return leanNode<QVXMLNode>(XMLNodeKind::Comment, QVXMLLeanString(), QVXMLLeanString(content, qsizetype(std::strlen(content))));
    }
    return plainNode(m_platform.comment(orEmpty(text)));
}

QVXMLNodePtr QVXMLNodeFactory::processingInstruction(const char* target, const char* data) const
{
    if (QVXMLLeanStrings* lean = leanStrings()) {
        const char* content = orEmpty(data);
        // The target is interned as a name, while the data gets its own string, as a comment's
        // text does.
        return leanNode<QVXMLNode>(XMLNodeKind::ProcessingInstruction, leanName(*lean, target),
                                   QVXMLLeanString(content, qsizetype(std::strlen(content))));
    }
    return plainNode(m_platform.processingInstruction(orEmpty(target), data));
}
