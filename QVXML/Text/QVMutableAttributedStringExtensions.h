// The setter of the innermost incomplete node of a marked-up text (see
// QVAttributedStringExtensions): the markup pass sets it on the text it colours.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/AttributedString.h"

class QVMutableAttributedStringExtensions {
public:
    // Nothing for an empty text. Where the first character already carries the attribute its
    // value's node changes (the attribute's range, and the value shared by copies of the
    // text, stay); otherwise the attribute is added over the first character with a new
    // value that owns `node`.
    static void setInnermostIncompleteNode(platform::AttributedString& string, const QVXMLNodePtr& node);
};
