/*
 * Backs the flag with one shared atomic. The release store pairs with the readers' acquire load,
 * so whoever sees a change also sees what the writing thread did before it.
 */
#include "QVXML/Model/QVXMLStringAttributeLink.h"

QVXMLStringAttributeLink QVXMLStringAttributeLink::liveStringAttributeLink()
{
    QVXMLStringAttributeLink link;
    link.m_flag = std::make_shared<std::atomic<bool>>(true);
    return link;
}

void QVXMLStringAttributeLink::setReferencedObjectIsLive(bool live)
{
    if (m_flag)
        m_flag->store(live, std::memory_order_release);
}

QVXMLStringAttributeLink QVXMLStringAttributeLink::copy() const
{
    QVXMLStringAttributeLink link;
    if (m_flag)
        link.m_flag = std::make_shared<std::atomic<bool>>(m_flag->load(std::memory_order_acquire));
    return link;
}
