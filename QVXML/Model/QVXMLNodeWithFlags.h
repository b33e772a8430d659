// The byte of one-bit flags that elements and text nodes carry, and the class that holds it.
#pragma once

#include "QVXML/Model/QVXMLNode.h"

// From the lowest bit; a new node has all bits clear.
namespace QVXMLNodeFlags {
constexpr quint8 incomplete = 1 << 0;           // the start tag has no matching end tag
constexpr quint8 selfClosing = 1 << 1;          // written as an empty-element tag ("/>")
constexpr quint8 exactlyOneChild = 1 << 2;      // children held in a single slot, not a list
constexpr quint8 isPreserveSpacesSet = 1 << 3;  // the element records an xml:space setting
constexpr quint8 preserveSpaces = 1 << 4;       // that setting is "preserve"
constexpr quint8 isCDATASet = 1 << 5;           // the text node's CDATA flag was given
constexpr quint8 isCDATA = 1 << 6;              // the text node is a CDATA section (with bit 5)
}  // namespace QVXMLNodeFlags

class QVXMLNodeWithFlags : public QVXMLNode {
public:
    using QVXMLNode::QVXMLNode;

    quint8 flags() const { return m_flags; }
    const char* className() const override { return "QVXMLNodeWithFlags"; }

protected:
    bool flag(quint8 bit) const { return (m_flags & bit) != 0; }
    void setFlag(quint8 bit, bool on) { m_flags = on ? quint8(m_flags | bit) : quint8(m_flags & ~bit); }
    void copyFieldsTo(QVXMLNode& copy) const override;

    quint8 m_flags = 0;
};
