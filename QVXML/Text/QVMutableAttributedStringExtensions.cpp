/*
 * Stores the innermost incomplete node on the first character of a text, where the lookups read it
 * at index 0. A value already there is changed in place; otherwise a new one is attached.
 */
#include "QVXML/Text/QVMutableAttributedStringExtensions.h"

#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"

void QVMutableAttributedStringExtensions::setInnermostIncompleteNode(platform::AttributedString& string,
                                                                     const QVXMLNodePtr& node)
{
    if (string.isEmpty())
        return;
    const QVariant value = string.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0);
    // The text's attributes aren't touched on this path, so whoever holds the same value sees the
    // new node too.
    if (const auto attribute = value.value<std::shared_ptr<QVXMLStringAttribute>>()) {
        attribute->setNode(node);
        return;
    }
    const auto attribute = QVXMLStringAttribute::stringAttributeWithNodeLink(node, QVXMLStringAttributeLink());
    string.addAttribute(QVXMLInnermostIncompleteNodeAttributeName, QVariant::fromValue(attribute),
                        platform::Range{0, 1});
}
