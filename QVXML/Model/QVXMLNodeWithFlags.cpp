#include "QVXML/Model/QVXMLNodeWithFlags.h"

void QVXMLNodeWithFlags::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLNode::copyFieldsTo(copy);
    // The copy keeps its own child-storage mode: the bit says which member holds its children.
    auto& target = static_cast<QVXMLNodeWithFlags&>(copy);
    const quint8 storage = QVXMLNodeFlags::exactlyOneChild;
    target.m_flags = quint8((m_flags & ~storage) | (target.m_flags & storage));
}
