#include "QVXML/Model/QVXMLLeanTree.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLNodeFactory.h"

using platform::XMLNodeKind;

std::atomic<quint64> QVXMLLeanTree::s_buildCount{0};

void QVXMLLeanTree::build(const QVXMLAbstractNode& node)
{
    const QVXMLAbstractNode* top = &node;
    for (QVXMLNodePtr parent = top->parent(); parent; parent = top->parent()) {
        if (auto* document = QVXMLNodeAs<QVXMLAbstractDocument>(parent.get())) {
            buildDocument(*document);
            return;
        }
        if (!parent->isLean())
            break;  // joined to a parent with a platform node: only this subtree is lean
        top = parent.get();
    }
    if (auto* document = QVXMLNodeAs<QVXMLAbstractDocument>(const_cast<QVXMLAbstractNode*>(top))) {
        buildDocument(*document);
        return;
    }
    const platform::XMLNodeFactory factory;
    platform::XMLNode* platformTop = makePlatformNode(*top, factory);
    if (platformTop)
        buildChildren(*top, *platformTop, factory);
}

void QVXMLLeanTree::buildDocument(QVXMLAbstractDocument& document)
{
    // From here on the document's nodes are made with platform nodes, the parse going on or
    // not (a factory of the parse may still hold the intern table: it stays).
    document.m_buildsLean = false;
    document.setHasLeanNodes(false);
    platform::XMLDocument* const platformDocument = document.NSXMLDocument();
    if (!platformDocument)
        return;
    s_buildCount.fetch_add(1, std::memory_order_relaxed);
    const platform::XMLNodeFactory factory(platformDocument);
    const std::span<const QVXMLNodePtr> children = document.childNodes();
    for (size_t index = 0; index < children.size(); ++index) {
        const QVXMLAbstractNode& child = *children[index];
        if (!child.isLean())
            continue;
        if (platform::XMLNode* platformChild = makePlatformNode(child, factory)) {
            platformDocument->insertChildAtIndex(platformChild, index);
            buildChildren(child, *platformChild, factory);
        }
    }
}

void QVXMLLeanTree::buildChildren(const QVXMLAbstractNode& parent, platform::XMLNode& platformParent,
                                  const platform::XMLNodeFactory& factory)
{
    platform::XMLElement* const element = platformParent.asElement();
    if (!element)
        return;
    for (const QVXMLNodePtr& child : parent.childNodes()) {
        if (!child->isLean())
            continue;
        if (platform::XMLNode* platformChild = makePlatformNode(*child, factory)) {
            element->appendChild(platformChild);
            buildChildren(*child, *platformChild, factory);
        }
    }
}

platform::XMLNode* QVXMLLeanTree::makePlatformNode(const QVXMLAbstractNode& node, const platform::XMLNodeFactory& factory)
{
    if (!node.isLean())
        return node.m_NSXMLNode.get();
    // Taken out first: the node is no longer lean while its attributes are made.
    const QVXMLAbstractNode::LeanParts parts = node.becomeNonLean({});
    const QVXMLLeanString& name = parts.name;
    const QVXMLLeanString& value = parts.value;
    platform::XMLRef<platform::XMLNode> made;
    switch (parts.kind) {
    case XMLNodeKind::Element: {
        platform::XMLRef<platform::XMLElement> element = factory.element(name.data());
        if (element) {
            const auto* modelElement = QVXMLNodeAs<QVXMLAbstractElement>(&node);
            if (const QVXMLNodeArray* namespaces = modelElement ? modelElement->namespacesInternalAPI() : nullptr) {
                for (const QVXMLNodePtr& declaration : *namespaces) {
                    if (platform::XMLNode* platformDeclaration = makePlatformNode(*declaration, factory))
                        element->addNamespace(platformDeclaration);
                }
            }
            if (const QVXMLNodeArray* attributes = modelElement ? modelElement->attributesInternalAPI() : nullptr) {
                for (const QVXMLNodePtr& attribute : *attributes) {
                    if (platform::XMLNode* platformAttribute = makePlatformNode(*attribute, factory))
                        element->addAttribute(platformAttribute);
                }
            }
        }
        made = platform::XMLRef<platform::XMLNode>(element.get());
        break;
    }
    case XMLNodeKind::Attribute:
        made = factory.attribute(name.data(), value.data(), value.size());
        break;
    case XMLNodeKind::Namespace:
        made = factory.namespaceDeclaration(name.data(), value.data());
        break;
    case XMLNodeKind::Text:
        made = factory.text(value.data(), value.size());
        break;
    case XMLNodeKind::Comment:
        made = factory.comment(value.data());
        break;
    case XMLNodeKind::ProcessingInstruction:
        made = factory.processingInstruction(name.data(), value.data());
        break;
    default:
        break;
    }
    node.becomeNonLean(std::move(made));
    return node.m_NSXMLNode.get();
}
