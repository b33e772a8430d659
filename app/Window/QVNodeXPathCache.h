// Positions of nodes among their siblings, computed once per parent and kept for one node
// tree: a node's row among its parent's outline children (what the outline model's parent()
// answers) and its XPath. Both would otherwise scan the siblings on every call, which on a
// document with 100,000 siblings makes each caret move and each outline row O(n).
//
// The XPath is the one the node model gives (`QVXMLNode::XPath`): a step per level, the name
// test with the 1-based position among the siblings that pass the same test. It is made from
// the model's own kinds and names, so a parsed (lean) tree is not built into platform nodes
// to answer it.
//
// A cache belongs to one tree: clear() when the tree is replaced or its children change.
// Nodes are held by address only; the tree keeps them alive. Main thread only, except that
// the thread owning a tree not yet handed over may fill a cache ahead for it.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"

#include <QString>

#include <unordered_map>
#include <unordered_set>

class QVXMLNode;

class QVNodeXPathCache {
public:
    void clear();
    // The node's row among its outline parent's children; 0 for a node without a parent.
    quint64 rowOfNode(const QVXMLNode* node);
    // The node's outline parent: its parent, or the document for the XML declaration and DTD.
    static QVXMLNode* outlineParent(const QVXMLNode* node);
    // "" for a node without one (DTD declarations, nodes outside a document).
    QString XPathForNode(const QVXMLNode* node);

    // Filled ahead (QVNodeXPathCacheAhead.cpp): the long sibling lists near the top of a new
    // tree, by the thread that made it, before the tree is handed to the main thread.
    static constexpr quint64 LongSiblingList = 1024;
    void fillLongListsNearTop(const QVXMLNode* document);
    bool isFilled() const { return !m_filledParents.empty(); }

private:
    struct Place {
        quint32 row = 0;
        quint32 position = 0;  // among the siblings that pass the same XPath test; 0 for none
    };
    const Place* placeOf(const QVXMLNode* node);
    void fill(const QVXMLNode* parent);
    QString stepOf(const QVXMLNode* node);

    std::unordered_set<const QVXMLNode*> m_filledParents;
    std::unordered_map<const QVXMLNode*, Place> m_places;
};
