/*
 * Makes platform nodes for the part of a model tree that is still lean. build() first climbs to
 * the top of that part, then buildChildren() and makePlatformNode() call themselves on the way
 * down, one for child nodes and one for namespace declarations and attributes. Each node stops
 * being lean as it is handled, so a node that already has its platform node is passed over. A tree
 * with a document goes through buildDocument(), which also switches off lean building there; other
 * trees are built without a platform document.
 */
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
    // The climb goes on as long as the parents are lean and ends early at a document, which is
    // then built whole even when only one deep node was asked for.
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
    // The loop does not run for a node without a parent, so a document passed in directly is
    // recognised here. The cast is needed because building changes the document's flags, although
    // callers hold the node as const.
    if (auto* document = QVXMLNodeAs<QVXMLAbstractDocument>(const_cast<QVXMLAbstractNode*>(top))) {
        buildDocument(*document);
        return;
    }
    const platform::XMLNodeFactory factory;
    platform::XMLNode* platformTop = makePlatformNode(*top, factory);
    // With no platform node for the top there is nothing to join children to, so the rest of the
    // subtree stays as it is.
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
    // A plain tally that orders no other memory, so relaxed is enough. It is reached only when
    // there is a platform document to build into.
    s_buildCount.fetch_add(1, std::memory_order_relaxed);
    buildChildren(document, *platformDocument, platform::XMLNodeFactory(platformDocument));
}

// An element's children are all lean (a lean element takes only lean nodes) and are appended;
// a document's lean children go in at their places among those that have platform nodes.
void QVXMLLeanTree::buildChildren(const QVXMLAbstractNode& parent, platform::XMLNode& platformParent,
                                  const platform::XMLNodeFactory& factory)
{
    // Only documents and elements take children here; for every other kind the recursion ends at
    // the return below.
    platform::XMLDocument* const document = platformParent.asDocument();
    platform::XMLElement* const element = platformParent.asElement();
    if (!document && !element)
        return;
    const std::span<const QVXMLNodePtr> children = parent.childNodes();
    for (size_t index = 0; index < children.size(); ++index) {
        const QVXMLAbstractNode& child = *children[index];
        // A child that has its platform node is skipped with all that is below it.
        if (!child.isLean())
            continue;
        platform::XMLNode* const platformChild = makePlatformNode(child, factory);
        if (!platformChild)
            continue;
        // The model index serves as the platform index because the children before it are in the
        // platform document by now. With a comment that has its node at 0 and two lean children,
        // the inserts go to 1 and then 2. Going through the children out of order would break
        // this.
        if (document)
            document->insertChildAtIndex(platformChild, index);
        else
            element->appendChild(platformChild);
        // The recursion is as deep as the elements are nested.
        buildChildren(child, *platformChild, factory);
    }
}

platform::XMLNode* QVXMLLeanTree::makePlatformNode(const QVXMLAbstractNode& node, const platform::XMLNodeFactory& factory)
{
    // A second call for the same node gives back the node it holds, without making another.
    if (!node.isLean())
        return node.m_NSXMLNode.get();
    // Taken out first: the node is no longer lean while its attributes are made.
    const QVXMLAbstractNode::LeanParts parts = node.becomeNonLean({});
    // Both refer to the local parts, so they stay valid after the node has given up its lean
    // content.
    const QVXMLLeanString& name = parts.name;
    const QVXMLLeanString& value = parts.value;
    platform::XMLRef<platform::XMLNode> made;
    switch (parts.kind) {
    case XMLNodeKind::Element: {
        platform::XMLRef<platform::XMLElement> element = factory.element(name.data());
        if (element) {
            const auto* modelElement = QVXMLNodeAs<QVXMLAbstractElement>(&node);
            // The method to add with is a parameter, so one loop serves namespaces and attributes.
            // A member that gets no platform node is left out and the others are still added.
            const auto addAll = [&](std::span<const QVXMLNodePtr> nodes,
                                    void (platform::XMLElement::*add)(platform::XMLNode*)) {
                for (const QVXMLNodePtr& member : nodes) {
                    if (platform::XMLNode* platformMember = makePlatformNode(*member, factory))
                        ((*element).*add)(platformMember);
                }
            };
            if (modelElement) {
                // Declarations go first, so they are on the element when attributes that may use
                // their prefixes arrive.
                addAll(modelElement->namespaceNodes(), &platform::XMLElement::addNamespace);
                addAll(modelElement->attributeNodes(), &platform::XMLElement::addAttribute);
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
    // Kinds not listed above leave made null.
    default:
        break;
    }
    // The second call hands over the finished node; the first passed none. When made is null the
    // result is null too, and the callers leave the node out.
    node.becomeNonLean(std::move(made));
    return node.m_NSXMLNode.get();
}
