// What a document knows of each of its window controllers: the window, and closing it. The
// document window's controller and the web preview's controller derive from it; the document
// owns them (shared) and finds them by class (QVDocument::windowControllerWithClass).
//
// Threads: the main thread.
#pragma once

class QWidget;

class QVWindowController {
public:
    virtual ~QVWindowController() = default;
    // The controller's window; null while it has none.
    virtual QWidget* window() const { return nullptr; }
    // Closes the window (the document removes the controller itself).
    virtual void close() {}
};
