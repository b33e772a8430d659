/*
 * Walks a platform tree top down, wraps each node in a model node and has the parent adopt it, so
 * a subtree is complete before its parent receives it. Binding is a second pass over the finished
 * model: it moves ranges from one document to another and gives the DTD, its declarations and the
 * XML declaration their back pointer. A fresh build needs only the back pointers, while a copy
 * needs both.
 */
#include "QVXML/Model/QVXMLTreeBuilder.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

using platform::XMLNodeKind;

namespace {

// Recurses through the child nodes and so goes as deep as the tree. Namespaces and attributes are
// handled in the loop because they sit in lists of their own, outside childNodes().
void bindNode(QVXMLNode& node, QVXMLDocument& document, const QVXMLDocument* from)
{
    // Without a source document no range needs moving, so the whole walk is skipped.
    if (!from)
        return;
    node.replaceRangeDocument(from, &document);
    if (auto* element = QVXMLNodeAs<QVXMLAbstractElement>(&node)) {
        for (const QVXMLNodeList* list : {element->namespacesInternalAPI(), element->attributesInternalAPI()}) {
            // An element may have no list of either kind, in which case the pointer is null.
            if (list) {
                for (const QVXMLNodePtr& n : *list)
                    n->replaceRangeDocument(from, &document);
            }
        }
    }
    for (const QVXMLNodePtr& child : node.childNodes())
        bindNode(*child, document, from);
}

}  // namespace

QVXMLNodePtr QVXMLTreeBuilder::nodeWithSubtree(const platform::XMLRef<platform::XMLNode>& node)
{
    switch (node->kind()) {
    case XMLNodeKind::Element: {
        // The element is made without content because the loops below attach its namespaces,
        // attributes and children themselves.
        auto element = QVXMLMakeNode<QVXMLElement>(node, QVXMLAbstractElement::WithoutContent());
        const platform::XMLElement* platformElement = node->asElement();
        for (const auto& n : platformElement->namespaces())
            element->adoptNamespace(QVXMLNode::nodeWithNSXMLNode(n));
        for (const auto& a : platformElement->attributes())
            element->adoptAttribute(QVXMLNode::nodeWithNSXMLNode(a));
        for (const auto& child : platformElement->children())
            element->adoptChild(nodeWithSubtree(child));
        element->trimLists();
        return element;
    }
    case XMLNodeKind::Text:
        return QVXMLMakeNode<QVXMLTextNode>(node);
    case XMLNodeKind::DTD:
        return DTDWithDeclarations(node);
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration: return QVXMLMakeNode<QVXMLDTDNode>(node);
    // Kinds without a case of their own become plain model nodes, and their children, if they have
    // some, are not walked here.
    default:
        return QVXMLNode::nodeWithNSXMLNode(node);
    }
}

QVXMLRef<QVXMLDTD> QVXMLTreeBuilder::DTDWithDeclarations(const platform::XMLRef<platform::XMLNode>& DTD)
{
    auto model = QVXMLMakeNode<QVXMLDTD>(DTD);
    for (const auto& child : DTD->children())
        model->adoptChild(nodeWithSubtree(child));
    return model;
}

QVXMLRef<QVXMLDocument> QVXMLTreeBuilder::documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode> document)
{
    const platform::XMLDocument* platformDocument = document ? document->asDocument() : nullptr;
    if (!platformDocument)
        return nullptr;
    auto model = QVXMLMakeNode<QVXMLDocument>(document);
    for (const auto& child : platformDocument->children())
        model->adoptChild(nodeWithSubtree(child));
    // The DTD is fetched and adopted separately from the children. This must come before the
    // binding below, which finds the DTD through the model document.
    if (const auto DTD = platformDocument->DTD())
        model->adoptDTD(DTDWithDeclarations(platform::XMLRef<platform::XMLNode>(DTD)));
    bindSubtreeToDocument(*model, nullptr);
    return model;
}

void QVXMLTreeBuilder::bindSubtreeToDocument(QVXMLDocument& document, const QVXMLDocument* from)
{
    bindNode(document, document, from);
    // The XML declaration is reached through its own accessor, and its back pointer is set even
    // when no ranges move.
    if (const QVXMLNodePtr declaration = document.XMLProcessingInstruction()) {
        if (from)
            declaration->replaceRangeDocument(from, &document);
        QVXMLNode::setDocumentForProcessingInstruction(&document, declaration.get());
    }
    if (const QVXMLRef<QVXMLDTD> DTD = document.DTD()) {
        DTD->setRootDocument(&document);
        if (from)
            DTD->replaceRangeDocument(from, &document);
        // One level is enough here, as the declarations are direct children of the DTD. Children
        // of other classes fail the cast below and get only their range moved.
        for (const QVXMLNodePtr& child : DTD->childNodes()) {
            if (from)
                child->replaceRangeDocument(from, &document);
            if (auto* declaration = QVXMLNodeAs<QVXMLDTDNode>(child.get()))
                declaration->setRootDocument(&document);
        }
    }
}
