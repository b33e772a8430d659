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

#include <QPointF>
#include <QtGlobal>

#include <memory>

class QVXMLElement;
class QVXMLNode;

class QVXMLTextView {
public:
    virtual ~QVXMLTextView() = default;

    virtual std::shared_ptr<QVXMLNode> nodeAt(quint64 location) const = 0;
    virtual std::shared_ptr<QVXMLElement> elementAt(quint64 location) const = 0;
    // The text node written as a CDATA section at the location; none for NotFound.
    virtual std::shared_ptr<QVXMLNode> CDATANodeAt(quint64 location) const = 0;
    virtual std::shared_ptr<QVXMLNode> nodeAtCursor() const = 0;
    virtual std::shared_ptr<QVXMLElement> elementAtCursor() const = 0;
    virtual std::shared_ptr<QVXMLNode> nodeForCharacterAt(quint64 location) const = 0;
    virtual std::shared_ptr<QVXMLElement> elementForCharacterAt(quint64 location) const = 0;
    // `point` in the coordinates of the view's visible area.
    virtual std::shared_ptr<QVXMLNode> nodeAtPoint(const QPointF& point) const = 0;
};
