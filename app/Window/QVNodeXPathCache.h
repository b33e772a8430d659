// Positions of nodes among their siblings, kept for one node tree: a node's row among its
// parent's outline children (what the outline model's parent() answers) and its XPath. Both
// would otherwise scan the siblings on every call, which on a document with 100,000
// siblings makes each caret move and each outline row O(n).
//
// Only what a node asked about needs is worked out: its row is looked for from the row found
// last under the same parent outwards (a caret moves to a neighbour), and the siblings'
// positions are counted from the first row up to the furthest row asked about, once. A first
// jump far into a flat document reads each sibling before the node once, in the same pass
// that looks for the node, without a string or a map entry per sibling.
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

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
    bool isFilled() const { return !m_places.empty(); }

    // Outline leaves of the lists filled ahead: laying out a long list's rows then reads no
    // row's node. 1 for a row without outline children, 0 for one with, -1 when not known.
    int leafAtRow(const QVXMLNode* parent, quint64 row) const;
    // Taken out before a clear() and put back for the lists a change of children left alone.
    using LeafRows = std::vector<std::pair<const QVXMLNode*, std::vector<bool>>>;
    LeafRows takeLeafRows() { return std::exchange(m_leafRows, {}); }
    void setLeafRows(LeafRows rows) { m_leafRows = std::move(rows); }
    // QVNodeXPathCacheChanges.cpp. Moves the positions of `parent`'s children from `other`
    // (left with a change below them that kept the same children): a row is found again from
    // where the last one was.
    void takeSiblingsOf(QVNodeXPathCache& other, const QVXMLNode* parent);
    // After a child of `parent` was renamed in place: its siblings' positions are counted anew
    // when next asked (rows and leaf flags stay).
    void forgetChildrenOf(const QVXMLNode* parent);

private:
    struct Place {
        quint32 row = 0;
        quint32 position = 0;  // among the siblings that pass the same XPath test; 0 for none
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // One parent's children read so far, in row order.
    struct Siblings {
        std::vector<quint32> positions;  // by row from 0: as in Place; rows past the end not read yet
        // How many siblings so far pass each test: elements by qualified name (UTF-8).
        std::unordered_map<std::string, quint32, NameHash, std::equal_to<>> elements;
        quint32 texts = 0;
        quint32 comments = 0;
        quint32 instructions = 0;
        quint64 lastRow = 0;  // where the last node was found under this parent
    };

    const Place* placeOf(const QVXMLNode* node);
    static quint64 findRow(const QVXMLNode* parent, Siblings& siblings, const QVXMLNode* node);
    static quint32 positionAt(const QVXMLNode* parent, Siblings& siblings, quint64 row);
    // Reads on from the first row not read up to `row`, or until the child `stopAt`: answers
    // stopAt's row (the child count when it was not met), else `row`.
    static quint64 readPositions(const QVXMLNode* parent, Siblings& siblings, quint64 row, const QVXMLNode* stopAt);
    // How far around the last row found a node is looked for first.
    static constexpr quint64 NearRows = 32;
    QString stepOf(const QVXMLNode* node);
    // Every row and position of one parent's children.
    void fillAhead(const QVXMLNode* parent);

    std::unordered_map<const QVXMLNode*, Siblings> m_siblings;
    std::unordered_map<const QVXMLNode*, Place> m_places;  // the nodes asked about
    // By parent, for the lists filled ahead (one or two): a few entries, read per row.
    LeafRows m_leafRows;
};
