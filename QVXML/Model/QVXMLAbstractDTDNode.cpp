/*
 * Forwards a declaration's properties to the wrapped platform declaration, with neutral answers
 * when there is none. The internal-subset flag lives in the model alone, so copying has to carry
 * it over separately.
 */
#include "QVXML/Model/QVXMLAbstractDTDNode.h"

#include "QVXML/Model/QVXMLModelReport.h"
#include "platform/Format.h"
#include "platform/xml/XMLDTDNode.h"

platform::XMLDTDNode* QVXMLAbstractDTDNode::NSXMLDTDNode() const
{
    // Null also when the wrapped node is of another type, so the forwarding methods test the
    // result before using it.
    return NSXMLNode() ? NSXMLNode()->asDTDNode() : nullptr;
}

platform::XMLDTDNodeKind QVXMLAbstractDTDNode::DTDKind() const
{
    // With None as the answer isParameterEntity() is false, so an entity without a platform
    // declaration counts as a general one.
    return NSXMLDTDNode() ? NSXMLDTDNode()->DTDKind() : platform::XMLDTDNodeKind::None;
}

void QVXMLAbstractDTDNode::setDTDKind(platform::XMLDTDNodeKind kind)
{
    if (auto* d = NSXMLDTDNode())
        d->setDTDKind(kind);
}

bool QVXMLAbstractDTDNode::isExternal() const
{
    return NSXMLDTDNode() && NSXMLDTDNode()->isExternal();
}

void QVXMLAbstractDTDNode::setPublicID(const QString& publicID)
{
    if (auto* d = NSXMLDTDNode())
        d->setPublicID(publicID);
}

QString QVXMLAbstractDTDNode::publicID() const
{
    return NSXMLDTDNode() ? NSXMLDTDNode()->publicID() : QString();
}

void QVXMLAbstractDTDNode::setSystemID(const QString& systemID)
{
    if (auto* d = NSXMLDTDNode())
        d->setSystemID(systemID);
}

QString QVXMLAbstractDTDNode::systemID() const
{
    return NSXMLDTDNode() ? NSXMLDTDNode()->systemID() : QString();
}

void QVXMLAbstractDTDNode::setNotationName(const QString& name)
{
    if (auto* d = NSXMLDTDNode())
        d->setNotationName(name);
}

QString QVXMLAbstractDTDNode::notationName() const
{
    return NSXMLDTDNode() ? NSXMLDTDNode()->notationName() : QString();
}

QString QVXMLAbstractDTDNode::elementName() const
{
    return NSXMLDTDNode() ? NSXMLDTDNode()->elementName() : QString();
}

void QVXMLAbstractDTDNode::setNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    // Null passes without a report, and the accessors then give their empty answers.
    if (node && !node->asDTDNode())
        QVXMLModelReport("QVXMLAbstractDTDNode", __LINE__, "-[QVXMLAbstractDTDNode setNSXMLNode:]",
                         platform::format("Passed a %@, expected an NSXMLDTDNode!", QVXMLPlatformClassName(*node)));
    setNSXMLDTDNode(std::move(node));
}

void QVXMLAbstractDTDNode::setNSXMLDTDNode(platform::XMLRef<platform::XMLNode> declaration)
{
    QVXMLNode::setNSXMLNode(std::move(declaration));
}

void QVXMLAbstractDTDNode::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLNode::copyFieldsTo(copy);
    // The copied DTD's entity tables depend on this flag through bindsOver(); without it an
    // internal declaration would lose its precedence over an external one with a lower index.
    static_cast<QVXMLAbstractDTDNode&>(copy).m_isDeclaredInInternalSubset = m_isDeclaredInInternalSubset;
}
