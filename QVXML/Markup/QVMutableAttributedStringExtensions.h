// Writing the "InnermostIncompleteXML" value of a marked-up text (platform::AttributedString
// or QVMarkedUpText): the innermost node that the text leaves open at its end.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"

#include <memory>

class QVXMLNode;

class QVMutableAttributedStringExtensions {
public:
    // The first write on a non-empty text adds a value that owns `node` over (0, 1); later
    // writes give that same value object the new node, so every copy or substring of the text
    // that shares it sees the change. Nothing on an empty text.
    template <class Text>
    static void setInnermostIncompleteNode(Text& text, const QVXMLRef<QVXMLNode>& node);
};
