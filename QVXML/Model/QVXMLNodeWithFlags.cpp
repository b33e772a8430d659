#include "QVXML/Model/QVXMLNodeWithFlags.h"

void QVXMLNodeWithFlags::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLNode::copyFieldsTo(copy);
    static_cast<QVXMLNodeWithFlags&>(copy).m_flags = m_flags;
}
