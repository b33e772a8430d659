// What the text view calls on the document window controller that owns it (the controller
// implements it). Kept as an interface so that the view stands on its own in tests and
// before the window exists.
//
// Threads: the main thread.
#pragma once

#include <QtGlobal>

#include <memory>

class QVXMLNode;

class QVTextViewWindowController {
public:
    virtual ~QVTextViewWindowController() = default;

    // The caret's location (UTF-16 code units of the text) and its 1-based line and column.
    virtual void setCursorLocationForIndexLineColumn(quint64 index, quint64 line, quint64 column) = 0;
    // The node at the caret (none when there is none).
    virtual void setSelectedNode(const std::shared_ptr<QVXMLNode>& node) = 0;
};
