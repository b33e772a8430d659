// How the completion engine reads the text view it completes in: the node model under a
// location, the caret or a point. The text view implements it.
//
// Locations count UTF-16 code units of the view's text (the model text: CR LF is two). Nodes
// come from the "XML" values of the text storage; none where a character carries none.
// The range finders and the attribute and namespace insertion of the engine's interface
// are declared with the selection and insertion commands that define them.
//
// Threads: the main thread.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"

#include <QPointF>
#include <QtGlobal>

#include <memory>

class QVXMLElement;
class QVXMLNode;

class QVXMLTextView {
public:
    virtual ~QVXMLTextView() = default;

    virtual QVXMLRef<QVXMLNode> nodeAt(quint64 location) const = 0;
    virtual QVXMLRef<QVXMLElement> elementAt(quint64 location) const = 0;
    // The text node written as a CDATA section at the location; none for NotFound.
    virtual QVXMLRef<QVXMLNode> CDATANodeAt(quint64 location) const = 0;
    virtual QVXMLRef<QVXMLNode> nodeAtCursor() const = 0;
    virtual QVXMLRef<QVXMLElement> elementAtCursor() const = 0;
    virtual QVXMLRef<QVXMLNode> nodeForCharacterAt(quint64 location) const = 0;
    virtual QVXMLRef<QVXMLElement> elementForCharacterAt(quint64 location) const = 0;
    // `point` in the coordinates of the view's visible area.
    virtual QVXMLRef<QVXMLNode> nodeAtPoint(const QPointF& point) const = 0;
};
