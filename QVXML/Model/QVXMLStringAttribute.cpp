/*
 * Ties a text attribute value to a node, held in one of two members: m_ownedNode while m_link is
 * null, m_weakNode otherwise. Readers and writers pick the member by testing m_link, so a change
 * between the two modes must move or clear the node as well.
 */
#include "QVXML/Model/QVXMLStringAttribute.h"

#include "platform/Format.h"

QVXMLStringAttribute::QVXMLStringAttribute(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link)
{
    setNodeLink(node, link);
}

std::shared_ptr<QVXMLStringAttribute>
QVXMLStringAttribute::stringAttributeWithNodeLink(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link)
{
    return std::make_shared<QVXMLStringAttribute>(node, link);
}

QVXMLRef<QVXMLNode> QVXMLStringAttribute::node() const
{
    if (m_link.isNull())
        return m_ownedNode;
    // A live link does not guarantee a node: lock() still gives null if the node itself was
    // destroyed.
    if (m_link.referencedObjectIsLive())
        return m_weakNode.lock();
    m_weakNode.reset();
    return nullptr;
}

void QVXMLStringAttribute::setNode(const QVXMLRef<QVXMLNode>& node)
{
    if (m_link.isNull())
        m_ownedNode = node;
    else
        m_weakNode = node;
}

void QVXMLStringAttribute::setLink(const QVXMLStringAttributeLink& link)
{
    if (link == m_link)
        return;
    if (m_link.isNull()) {
        // The node was owned; a linked value starts without one until setNode.
        m_ownedNode.reset();
        // Replacing one link with another takes neither branch and keeps the weak node.
        m_weakNode.reset();
    } else if (link.isNull()) {
        // Needs the old m_link and the weak handle, so it comes before both are overwritten.
        m_ownedNode = m_link.referencedObjectIsLive() ? m_weakNode.lock() : nullptr;
        m_weakNode.reset();
    }
    m_link = link;
}

void QVXMLStringAttribute::setNodeLink(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link)
{
    // The link goes first because setNode chooses the member by it; in the other order, a node
    // stored as owned would be dropped by setLink.
    setLink(link);
    setNode(node);
}

std::shared_ptr<QVXMLStringAttribute> QVXMLStringAttribute::copy() const
{
    // Reads the members directly, not through node(), so copying neither checks the link nor
    // clears the weak handle.
    const QVXMLRef<QVXMLNode> stored = m_link.isNull() ? m_ownedNode : m_weakNode.lock();
    return std::make_shared<QVXMLStringAttribute>(stored, m_link);
}

QString QVXMLStringAttribute::description() const
{
    const void* stored = m_link.isNull() ? m_ownedNode.get() : m_weakNode.lock().get();
    return platform::format("%@/%p/%p/%p", QStringLiteral("QVXMLStringAttribute"), static_cast<const void*>(this),
                            stored, m_link.identity());
}
