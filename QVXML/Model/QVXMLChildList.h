// The child-list operations that the model's three containers share: the document, the
// element and the DTD. Each keeps its list its own way (the document a vector, the DTD a list
// made on its first child, the element a single slot until a second child) and calls these
// for the steps that are the same: the checks before an insertion or a removal, the model
// list's own insert and erase with the parent pointer, the batch and replace operations built
// on the container's insertChildAtIndex and removeChildAtIndex, and copying children around
// the platform copy's nodes.
//
// Threads: as the model (one thread at a time per tree).
#pragma once

#include "QVXML/Model/QVXMLNode.h"

class QVXMLChildList;
class QVXMLNodeList;

// The base of the three containers over their node class (QVXMLNode, or QVXMLNodeWithFlags for
// the element): the batch, append and replace operations, the same for all three, written in
// terms of the container's own insertChildAtIndex, removeChildAtIndex and childCount.
template <class Node>
class QVXMLContainer : public Node {
public:
    using Node::Node;
    // Inserts each node in turn from `index` on; "children" is announced around the batch.
    void insertChildrenAtIndex(const QVXMLNodeArray& children, quint64 index) override;
    void addChild(const QVXMLNodePtr& child) override { this->insertChildAtIndex(child, this->childCount()); }
    // Removes the child at `index` and inserts `node` there, announced as one change.
    void replaceChildAtIndexWithNode(quint64 index, const QVXMLNodePtr& node) override;
};

class QVXMLChildList {
public:
    // Inserts each of `children` in turn from `index` on, with "children" announced around the
    // whole batch.
    static void insertChildren(QVXMLNode& container, const QVXMLNodeArray& children, quint64 index);
    // Removes the child at `index` and inserts `node` there, announced as one change.
    static void replaceChild(QVXMLNode& container, quint64 index, const QVXMLNodePtr& node);

    // The checks before inserting `child` at `index`: false for a null child; otherwise the
    // child leaves its old place (the index counts after that), and an index above the count
    // throws std::out_of_range naming `operation`.
    static bool prepareInsertion(const QVXMLNode& container, const QVXMLNodePtr& child, quint64 index,
                                 const char* operation);
    // std::out_of_range naming `operation` unless `index` is below the count.
    static void checkRemoval(const QVXMLNode& container, quint64 index, const char* operation);

    // The model list's part of an insertion: `child` goes in at `index` with `container` as
    // its parent.
    static void insert(QVXMLNodeArray& list, QVXMLNode& container, const QVXMLNodePtr& child, quint64 index);
    static void insert(QVXMLNodeList& list, QVXMLNode& container, const QVXMLNodePtr& child, quint64 index);
    // The model list's part of a removal: the child at `index` leaves the list and its parent.
    static QVXMLNodePtr erase(QVXMLNodeArray& list, quint64 index);
    static QVXMLNodePtr erase(QVXMLNodeList& list, quint64 index);

    // The copy of `child` for a container's copy: around the copy's platform node at the same
    // place when the child's platform node stands in `source`, the copied container's
    // original (so the copy's model and platform trees have the same shape); otherwise a deep
    // copy of its own.
    static QVXMLNodePtr copyInPlace(const QVXMLNodePtr& child, const platform::XMLNode* source,
                                    const platform::XMLNodeList& copies);
};

template <class Node>
void QVXMLContainer<Node>::insertChildrenAtIndex(const QVXMLNodeArray& children, quint64 index)
{
    QVXMLChildList::insertChildren(*this, children, index);
}

template <class Node>
void QVXMLContainer<Node>::replaceChildAtIndexWithNode(quint64 index, const QVXMLNodePtr& node)
{
    QVXMLChildList::replaceChild(*this, index, node);
}
