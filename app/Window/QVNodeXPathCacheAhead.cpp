// QVNodeXPathCache: filled ahead on the markup thread, so that installing a large result does
// not scan a long sibling list on the main thread (the caret's node is selected at once).
#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLNode.h"

void QVNodeXPathCache::fillLongListsNearTop(const QVXMLNode* document)
{
    if (!document)
        return;
    // The document's rows and those of its children: the long lists of large documents stand
    // there (the root element's children). Deeper lists are read when first asked about.
    if (document->allChildCount() >= LongSiblingList)
        fillAhead(document);
    const quint64 count = document->allChildCount();
    for (quint64 row = 0; row < count; ++row) {
        const QVXMLNodePtr child = document->objectInAllChildrenAtIndex(row);
        if (child && child->allChildCount() >= LongSiblingList && !m_siblings.contains(child.get()))
            fillAhead(child.get());
    }
}

void QVNodeXPathCache::fillAhead(const QVXMLNode* parent)
{
    const quint64 count = parent->allChildCount();
    Siblings& siblings = m_siblings[parent];
    positionAt(parent, siblings, count - 1);
    std::vector<bool> leaves(count);
    for (quint64 row = 0; row < count; ++row) {
        const QVXMLNodePtr child = parent->objectInAllChildrenAtIndex(row);
        m_places.emplace(child.get(), Place{quint32(row), siblings.positions[row]});
        leaves[row] = !child || child->isLeaf();
    }
    m_leafRows.emplace_back(parent, std::move(leaves));
}

int QVNodeXPathCache::leafAtRow(const QVXMLNode* parent, quint64 row) const
{
    for (const auto& [list, leaves] : m_leafRows) {
        if (list == parent)
            return row < leaves.size() ? int(leaves[row]) : -1;
    }
    return -1;
}
