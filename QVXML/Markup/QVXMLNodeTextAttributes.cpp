/*
 * Both overloads first fetch the liveness link of the owner through linkOfOwner, then lay the node
 * with that link on the range. The attributed string receives it as an attribute object boxed in a
 * QVariant, while the marked-up text takes node and link directly.
 */
#include "QVXML/Markup/QVXMLNodeTextAttributes.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"

namespace {

QVXMLStringAttributeLink linkOfOwner(const QVXMLNode* owner, const QVXMLRef<QVXMLNode>& node, const char* function,
                                     int line)
{
    if (!owner)
        return {};
    QVXMLStringAttributeLink link = owner->attributeLink();
    // A null link is only logged, not treated as a failure: it is returned like any other, and the
    // caller still writes the value.
    if (link.isNull()) {
        quorvel_log_function(QVLogLevelInformation, function, line,
                             platform::format("attribute link is nil for document %p for %@...",
                                              static_cast<const void*>(owner),
                                              node ? node->description() : QString()));
    }
    return link;
}

}  // namespace

void add_xml_node_attribute(platform::AttributedString& text, const QVXMLRef<QVXMLNode>& node, platform::Range range,
                            const QVXMLNode* owner)
{
    // Function and line are taken here rather than in linkOfOwner, so the log points at the
    // overload that was called; as both share one name, the line tells them apart.
    const QVXMLStringAttributeLink link = linkOfOwner(owner, node, __func__, __LINE__);
    text.addAttribute(QVXMLNodeAttributeName,
                      QVariant::fromValue(QVXMLStringAttribute::stringAttributeWithNodeLink(node, link)), range);
}

void add_xml_node_attribute(QVMarkedUpText& text, const QVXMLRef<QVXMLNode>& node, platform::Range range,
                            const QVXMLNode* owner)
{
    text.addNodeValue(node, linkOfOwner(owner, node, __func__, __LINE__), range);
}
