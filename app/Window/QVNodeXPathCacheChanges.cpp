// QVNodeXPathCache: what an in-place change of the tree leaves true, so that an edit in a long
// sibling list does not make the main thread count the whole list again.
#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLNode.h"

void QVNodeXPathCache::takeSiblingsOf(QVNodeXPathCache& other, const QVXMLNode* parent)
{
    if (auto siblings = other.m_siblings.extract(parent))
        m_siblings.insert(std::move(siblings));
}

void QVNodeXPathCache::forgetChildrenOf(const QVXMLNode* parent)
{
    if (!parent || m_siblings.erase(parent) == 0)
        return;
    // The places of the children, found by address from the parent's list (no child is read).
    for (const QVXMLNodePtr& child : parent->childNodes())
        m_places.erase(child.get());
    // A document's XML declaration and DTD keep their rows: only its children's names count.
}
