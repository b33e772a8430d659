// QVXMLNode: parent, document order, detaching, the outline's children and index paths.
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"

#include <algorithm>

using platform::XMLNodeKind;

namespace {

// Null answers false, which ends the skipping loops of previousNode and nextNode at the edge of
// the tree.
bool isAttributeOrNamespace(const QVXMLNodePtr& node)
{
    return node && (node->kind() == XMLNodeKind::Attribute || node->kind() == XMLNodeKind::Namespace);
}

// A node that the outline shows children of.
bool hasOutlineChildren(const QVXMLNode& node)
{
    const XMLNodeKind k = node.kind();
    return k == XMLNodeKind::Document || k == XMLNodeKind::Element || k == XMLNodeKind::DTD;
}

// The entries of an element's attributes and namespaces in text order (none for other nodes).
QVXMLNodeArray attributesAndNamespacesOf(const QVXMLNode* node)
{
    const auto* element = QVXMLNodeAs<QVXMLElement>(node);
    return element ? element->attributesAndNamespaces() : QVXMLNodeArray();
}

// The outline child at `index`: for a document its XML declaration, its DTD, then its children.
QVXMLNodePtr allChildAtIndex(const QVXMLNode& node, quint64 index)
{
    // Each leading entry that exists uses up one index. With a declaration and a DTD, index 3
    // falls to 1, the document's second child; with neither, it stays 3.
    if (const auto* document = QVXMLNodeAs<QVXMLDocument>(&node)) {
        if (QVXMLNodePtr declaration = document->XMLProcessingInstruction()) {
            if (index == 0)
                return declaration;
            --index;
        }
        if (QVXMLRef<QVXMLDTD> DTD = document->DTD()) {
            if (index == 0)
                return DTD;
            --index;
        }
    }
    return index < node.childCount() ? node.childAtIndex(index) : nullptr;
}

// How many outline children of a document come before its children.
quint64 leadingOutlineChildren(const QVXMLDocument& document)
{
    // Must count the same entries that allChildAtIndex places first, or index paths would lead to
    // the wrong node.
    return (document.XMLProcessingInstruction() ? 1 : 0) + (document.DTD() ? 1 : 0);
}

}  // namespace

QVXMLDocument* QVXMLNode::rootDocumentPointer() const
{
    if (kind() == XMLNodeKind::Document)
        return const_cast<QVXMLDocument*>(QVXMLNodeAs<QVXMLDocument>(this));
    // Climbs the parent pointers to the topmost node, which need not be a document: an element
    // tree that was never attached ends with null below.
    const QVXMLNode* top = this;
    while (top->m_parent)
        top = top->m_parent;
    // Guards the recursion: a node that is itself the top would otherwise ask itself again without
    // end.
    if (top != this) {
        if (top->kind() == XMLNodeKind::Document)
            return top->rootDocumentPointer();  // itself when it is a QVXMLDocument
        // A comment or processing instruction of a DTD belongs to the DTD's document.
        if (top->kind() == XMLNodeKind::DTD)
            return top->rootDocumentPointer();
    }
    // The XML declaration has no parent to climb through, so its document is looked up another
    // way.
    if (kind() == XMLNodeKind::ProcessingInstruction)
        return documentForProcessingInstruction(this);
    return nullptr;
}

QVXMLNodePtr QVXMLNode::parent() const
{
    return m_parent ? m_parent->self<QVXMLNode>() : nullptr;
}

QVXMLNodePtr QVXMLNode::previousSibling() const
{
    const quint64 i = index();
    if (!m_parent || i == 0)
        return nullptr;
    return m_parent->childAtIndex(i - 1);
}

QVXMLNodePtr QVXMLNode::nextSibling() const
{
    if (!m_parent)
        return nullptr;
    const quint64 i = index();
    const quint64 count = m_parent->childCount();
    // The test for 0 comes first because count - 1 is unsigned and would wrap. A parent can have
    // no children and still hold this node, as an attribute for instance.
    if (count == 0 || i >= count - 1)
        return nullptr;
    return m_parent->childAtIndex(i + 1);
}

QVXMLNodePtr QVXMLNode::lastChildOf(const QVXMLNodePtr& node)
{
    const quint64 count = node ? node->childCount() : 0;
    return count == 0 ? nullptr : node->childAtIndex(count - 1);
}

// Follows last children down to the deepest one: for a(b, c(d, e)) the answer is e. A node without
// children is its own last node, and null gives null.
QVXMLNodePtr QVXMLNode::lastNodeOf(const QVXMLNodePtr& node)
{
    QVXMLNodePtr last = node;
    for (QVXMLNodePtr child = lastChildOf(last); child; child = lastChildOf(child))
        last = child;
    return last;
}

// One step back in document order: the deepest last node of the previous sibling, or the parent
// when this is the first child.
QVXMLNodePtr QVXMLNode::_previousNode() const
{
    if (index() != 0 && m_parent)
        return lastNodeOf(previousSibling());
    return parent();
}

QVXMLNodePtr QVXMLNode::previousNode() const
{
    QVXMLNodePtr node = _previousNode();
    while (isAttributeOrNamespace(node))
        node = node->_previousNode();
    return node;
}

// One step forward in document order: first child, else next sibling, else the next sibling of the
// nearest ancestor that has one. In a(b(c), d) the step from c finds nothing on its own level and
// takes b's sibling d.
QVXMLNodePtr QVXMLNode::_nextNode() const
{
    if (childCount() > 0)
        return childAtIndex(0);
    if (QVXMLNodePtr sibling = nextSibling())
        return sibling;
    for (const QVXMLNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (QVXMLNodePtr sibling = ancestor->nextSibling())
            return sibling;
    }
    return nullptr;
}

QVXMLNodePtr QVXMLNode::nextNode() const
{
    QVXMLNodePtr node = _nextNode();
    while (isAttributeOrNamespace(node))
        node = node->_nextNode();
    return node;
}

// Walks in document order with an element's attributes and namespaces placed between the element
// and its children, and the XML declaration right after the document.
QVXMLNodePtr QVXMLNode::nextNodeIncludingNamespacesAndAttributes() const
{
    switch (kind()) {
    case XMLNodeKind::Document: {
        const auto* document = QVXMLNodeAs<QVXMLDocument>(this);
        if (QVXMLNodePtr declaration = document ? document->XMLProcessingInstruction() : nullptr)
            return declaration;
        return nextNode();
    }
    case XMLNodeKind::Element: {
        const QVXMLNodeArray entries = attributesAndNamespacesOf(this);
        return entries.empty() ? nextNode() : entries.front();
    }
    case XMLNodeKind::Attribute:
    case XMLNodeKind::Namespace: {
        if (!m_parent)
            return nullptr;
        const QVXMLNodeArray entries = attributesAndNamespacesOf(m_parent);
        // The entries are fetched anew at each step, so this node finds its place by identity, not
        // by a stored position.
        const auto it = std::find_if(entries.begin(), entries.end(), [this](const auto& n) { return n.get() == this; });
        if (it != entries.end() && it + 1 != entries.end())
            return *(it + 1);
        // After the last entry the walk goes on with the element's plain next node. The variant
        // with attributes would return the first entry again and never get past the element.
        return m_parent->nextNode();
    }
    case XMLNodeKind::ProcessingInstruction: {
        if (QVXMLNodePtr next = nextNode())
            return next;
        // Only the XML declaration, which stands outside the tree, is followed by the
        // document's first child; a processing instruction at the end of the document ends
        // the walk.
        if (m_parent)
            return nullptr;
        const QVXMLDocument* document = rootDocumentPointer();
        // Uses the plain nextNode for a like reason: the variant with attributes would answer this
        // declaration again.
        return document ? document->nextNode() : nullptr;
    }
    default:
        return nextNode();
    }
}

// The mirror of the forward walk. In <a x="1" y="2"><b/></a> the steps back from b are y, x and
// then a.
QVXMLNodePtr QVXMLNode::previousNodeIncludingNamespacesAndAttributes() const
{
    if (kind() == XMLNodeKind::Attribute || kind() == XMLNodeKind::Namespace) {
        if (!m_parent)
            return nullptr;
        const QVXMLNodeArray entries = attributesAndNamespacesOf(m_parent);
        const auto it = std::find_if(entries.begin(), entries.end(), [this](const auto& n) { return n.get() == this; });
        // The first entry is preceded by its element, and an entry not found in the list is
        // treated the same way.
        if (it == entries.end() || it == entries.begin())
            return parent();
        return *(it - 1);
    }
    QVXMLNodePtr previous = previousNode();
    // Arriving at an element from behind means its last attribute or namespace comes first; the
    // element itself follows after its first entry.
    const QVXMLNodeArray entries = attributesAndNamespacesOf(previous.get());
    return entries.empty() ? previous : entries.back();
}

void QVXMLNode::detach()
{
    if (!m_parent)
        return;
    // The parent may hold the last reference: keep the node alive until the end.
    const QVXMLNodePtr keepAlive = self<QVXMLNode>();
    // The pointer is kept in a local because the removal below may clear the member.
    QVXMLNode* parent = m_parent;
    auto* element = QVXMLNodeAs<QVXMLAbstractElement>(parent);
    // Attributes and namespaces are not among the children, so they are removed by name or prefix;
    // other nodes go by their child index.
    if (kind() == XMLNodeKind::Namespace && element)
        element->removeNamespaceForPrefix(name());
    else if (kind() == XMLNodeKind::Attribute && element)
        element->removeAttributeForName(name());
    else
        parent->removeChildAtIndex(index());
    // Cleared here whatever the removal did with it. The platform node is then detached too, if
    // there is one, so both trees agree.
    m_parent = nullptr;
    if (NSXMLNode())
        NSXMLNode()->detach();
}

// `detach` returns at once for a model node without a parent, yet its platform node may still hang
// in a platform tree. The second test covers that case.
void QVXMLNode::detachCompletely()
{
    detach();
    if (NSXMLNode() && NSXMLNode()->parent())
        NSXMLNode()->detach();
}

void QVXMLNode::releaseNodes(const QVXMLNodeArray* nodes, const QVXMLNode* owner)
{
    if (nodes)
        releaseNodes(std::span<const QVXMLNodePtr>(*nodes), owner);
}

void QVXMLNode::releaseNodes(std::span<const QVXMLNodePtr> nodes, const QVXMLNode* owner)
{
    for (const QVXMLNodePtr& node : nodes) {
        // Parent pointers do not keep the parent alive, so an owner going away must clear them. A
        // node that has meanwhile moved to another parent keeps its new pointer.
        if (node && node->m_parent == owner)
            node->m_parent = nullptr;
    }
}

// A node counts as its own ancestor, and null gives false.
bool QVXMLNode::isAncestorOf(const QVXMLNode* node) const
{
    for (; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

// --- Outline tree -----------------------------------------------------------------------------------

QVXMLNodeArray QVXMLNode::getAllChildrenRange(const platform::Range& range) const
{
    QVXMLNodeArray nodes;
    // Entry n of the result is the outline child at range.location + n.
    for (quint64 i = range.location; i < range.end(); ++i)
        nodes.push_back(objectInAllChildrenAtIndex(i));
    return nodes;
}

// The kind is tested first, so the count is asked just of nodes that can show children.
bool QVXMLNode::isLeaf() const
{
    return !hasOutlineChildren(*this) || allChildCount() == 0;
}

quint64 QVXMLNode::indexAmongstAllChildren() const
{
    if (m_parent) {
        // Children of a document come after its declaration and DTD: with both present, the first
        // child has outline index 2, not 0.
        if (const auto* document = QVXMLNodeAs<QVXMLDocument>(m_parent))
            return leadingOutlineChildren(*document) + index();
        return index();
    }
    // The DTD has no parent here, so its place is worked out: 1 behind a declaration, else 0.
    if (kind() == XMLNodeKind::DTD) {
        const QVXMLDocument* document = rootDocumentPointer();
        return document && document->XMLProcessingInstruction() ? 1 : 0;
    }
    if (kind() == XMLNodeKind::ProcessingInstruction)
        return 0;
    return index();
}

std::optional<QVXMLIndexPath> QVXMLNode::indexPath() const
{
    const QVXMLNode* node = this;
    // Attributes and namespaces have no row of their own in the outline, so they answer the path
    // of their element; without one there is no path.
    if (kind() == XMLNodeKind::Attribute || kind() == XMLNodeKind::Namespace)
        node = m_parent;
    if (!node)
        return std::nullopt;
    // Walk up to the top, one outline level per step; the top (the document) is index 0.
    QVXMLIndexPath path;
    while (node) {
        path.push_back(node->indexAmongstAllChildren());
        if (node->m_parent) {
            node = node->m_parent;
        } else if (node->kind() == XMLNodeKind::ProcessingInstruction || node->kind() == XMLNodeKind::DTD) {
            // The XML declaration and the DTD stand below their document, outside the tree.
            node = node->rootDocumentPointer();
            if (!node)
                return std::nullopt;
        } else {
            node = nullptr;
        }
    }
    // Indexes were gathered from the node upwards. With a declaration and no DTD, the root
    // element's second child collects 1, 1, 0 and ends as 0, 1, 1.
    std::reverse(path.begin(), path.end());
    return path;
}

// Drops the document's own leading index, so 0, 1, 1 becomes 1, 1. The document itself has the
// empty path, which differs from no path at all.
std::optional<QVXMLIndexPath> QVXMLNode::indexPathForDocumentTree() const
{
    if (kind() == XMLNodeKind::Document)
        return QVXMLIndexPath();
    const std::optional<QVXMLIndexPath> path = indexPath();
    if (!path || path->empty())
        return std::nullopt;
    return indexPathByRemovingFirstIndex(*path);
}

// Undoes indexPathForDocumentTree when called on the document: one index is used up per level, and
// the node where the path runs out is the answer. An index out of range, or a step below a node
// without outline children, gives null.
QVXMLNodePtr QVXMLNode::nodeAtDocumentIndexPath(const QVXMLIndexPath& path) const
{
    if (path.empty())
        return QVXMLConstCast<QVXMLNode>(self<QVXMLNode>());
    if (!hasOutlineChildren(*this) || path.front() >= allChildCount())
        return nullptr;
    const QVXMLNodePtr child = allChildAtIndex(*this, path.front());
    return child ? child->nodeAtDocumentIndexPath(indexPathByRemovingFirstIndex(path)) : nullptr;
}
