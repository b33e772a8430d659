/*
 * Reduces a node's kind to one category bit and tests that bit against the stored mask.
 */
#include "app/Window/QVSearchFilter.h"

#include "QVXML/Model/QVXMLNode.h"

bool QVSearchFilter::searchFilterIsSetFor(qint32 mask) const
{
    if (m_emptyIsAll && m_mask == 0)
        return true;
    // With m_mask 3, asking for 2 gives true; asking for 6 leaves 2, which is not 6, so false.
    return (m_mask & mask) == mask;
}

void QVSearchFilter::setFilterTypeToState(qint32 mask, int state)
{
    if (state == 1)
        m_mask |= mask;
    else
        m_mask &= ~mask;
}

qint32 QVSearchFilter::categoryOfNode(const QVXMLNode& node)
{
    switch (node.kind()) {
    case QVXMLNodeKind::Attribute:
        return Attributes;
    case QVXMLNodeKind::Element:
        return Elements;
    case QVXMLNodeKind::Text:
        return Text;
    default:
        return Other;
    }
}

bool QVSearchFilter::matchesNode(const QVXMLNode* node) const
{
    return node && searchFilterIsSetFor(categoryOfNode(*node));
}
