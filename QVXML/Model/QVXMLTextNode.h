// A text node of the model: text content or a CDATA section. Its range merges on overlap at
// both ends, so typing at either end of a text extends it.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Model/QVXMLNodeWithFlags.h"

class QVXMLTextNode : public QVXMLNodeWithFlags {
public:
    using QVXMLNodeWithFlags::QVXMLNodeWithFlags;

    // The explicit CDATA flag when one was given, else whether the serialisation is a CDATA
    // section.
    bool isCDATA() const override;
    void setIsCDATA(bool isCDATA);
    // The characters of the text itself: the range without "<![CDATA[" and "]]>" for a CDATA
    // section ({NotFound, 0} when the range is too short to hold them).
    platform::Range contentRange() const;

    const char* className() const override { return "QVXMLTextNode"; }
    using QVXMLAbstractNode::asText;
    QVXMLTextNode* asText() override { return this; }

protected:
    QVXMLRef<QVXMLNode> makeEmptyCopy() const override { return QVXMLMakeNode<QVXMLTextNode>(); }
};
