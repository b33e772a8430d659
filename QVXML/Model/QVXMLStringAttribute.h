// The value of the "XML" and "InnermostIncompleteXML" text attributes: the node that the
// characters belong to. With a link the value does not keep its node alive: it holds it
// weakly and answers none once the link reports the node's document (or DTD) gone. Without
// a link it owns its node.
//
// Values are shared by copies of a text, compared by identity, and used by one thread at
// a time (made on the markup thread, read on the main thread after the hand-over).
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttributeLink.h"

#include <QMetaType>
#include <QString>
#include <memory>

class QVXMLNode;

// Names of the two text attributes.
inline const QString QVXMLNodeAttributeName = QStringLiteral("XML");
inline const QString QVXMLInnermostIncompleteNodeAttributeName = QStringLiteral("InnermostIncompleteXML");

class QVXMLStringAttribute {
public:
    QVXMLStringAttribute(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link);
    static std::shared_ptr<QVXMLStringAttribute> stringAttributeWithNodeLink(const QVXMLRef<QVXMLNode>& node,
                                                                             const QVXMLStringAttributeLink& link);

    // The node; none when the link reports its document gone (the value then forgets it).
    QVXMLRef<QVXMLNode> node() const;
    void setNode(const QVXMLRef<QVXMLNode>& node);
    const QVXMLStringAttributeLink& link() const { return m_link; }
    // Giving a link drops an owned node; taking the link away makes the value own its node
    // when the link was live, and forget it otherwise.
    void setLink(const QVXMLStringAttributeLink& link);
    void setNodeLink(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link);

    // A new value with the same node and the same (shared) link.
    std::shared_ptr<QVXMLStringAttribute> copy() const;
    // "QVXMLStringAttribute/<value>/<node>/<link>".
    QString description() const;

private:
    QVXMLStringAttributeLink m_link;
    mutable QVXMLWeakRef<QVXMLNode> m_weakNode;  // with a link
    QVXMLRef<QVXMLNode> m_ownedNode;  // without a link
};

Q_DECLARE_METATYPE(std::shared_ptr<QVXMLStringAttribute>)
