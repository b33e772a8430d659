// The two reads and the one write that the node lookups need, for every kind of marked-up
// text (platform::AttributedString, QVMarkedUpText, a text view's platform::TextStorage).
// Internal to the lookups.
#pragma once

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "platform/AttributedString.h"
#include "platform/text/TextStorage.h"

namespace QVMarkedUpTextAccess {

inline std::shared_ptr<QVXMLStringAttribute> valueOf(const QVariant& value)
{
    return value.value<std::shared_ptr<QVXMLStringAttribute>>();
}

// The node of the "XML" value at `index` (< length).
inline QVXMLRef<QVXMLNode> nodeValueNodeAt(const platform::AttributedString& text, quint64 index)
{
    const auto value = valueOf(text.attributeAtIndex(QVXMLNodeAttributeName, index));
    return value ? value->node() : nullptr;
}
inline QVXMLRef<QVXMLNode> nodeValueNodeAt(const platform::TextStorage& text, quint64 index)
{
    const auto value = valueOf(text.attributeAtIndex(QVXMLNodeAttributeName, index));
    return value ? value->node() : nullptr;
}
inline QVXMLRef<QVXMLNode> nodeValueNodeAt(const QVMarkedUpText& text, quint64 index)
{
    return text.nodeAtIndex(index);
}

// The "InnermostIncompleteXML" value (at index 0 of a non-empty text).
inline std::shared_ptr<QVXMLStringAttribute> innermostValue(const platform::AttributedString& text)
{
    return text.isEmpty() ? nullptr : valueOf(text.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0));
}
inline std::shared_ptr<QVXMLStringAttribute> innermostValue(const platform::TextStorage& text)
{
    return text.isEmpty() ? nullptr : valueOf(text.attributeAtIndex(QVXMLInnermostIncompleteNodeAttributeName, 0));
}
inline std::shared_ptr<QVXMLStringAttribute> innermostValue(const QVMarkedUpText& text)
{
    return text.innermostIncompleteValue();
}

inline void addInnermostValue(platform::AttributedString& text, const std::shared_ptr<QVXMLStringAttribute>& value)
{
    text.addAttribute(QVXMLInnermostIncompleteNodeAttributeName, QVariant::fromValue(value), platform::Range{0, 1});
}
inline void addInnermostValue(platform::TextStorage& text, const std::shared_ptr<QVXMLStringAttribute>& value)
{
    text.addAttribute(QVXMLInnermostIncompleteNodeAttributeName, QVariant::fromValue(value), platform::Range{0, 1});
}
inline void addInnermostValue(QVMarkedUpText& text, const std::shared_ptr<QVXMLStringAttribute>& value)
{
    text.setInnermostIncompleteValue(value);
}

}  // namespace QVMarkedUpTextAccess
