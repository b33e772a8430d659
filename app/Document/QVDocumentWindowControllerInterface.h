// The seam between the document and its document window controller (app/Window's
// QVDocumentWindowController, which implements this interface). The document makes its one
// controller through the factory installed with QVDocument::setWindowControllerFactory, hands
// it the loaded text and forwards to it what the document is asked about its text. Without a
// controller the document answers from the text it holds itself, so it works (and is
// tested) on its own.
//
// Threads: the main thread.
#pragma once

#include "app/Document/QVWindowController.h"
#include "platform/Range.h"
#include "platform/Rect.h"

#include <QString>

#include <memory>
#include <vector>

class QFileDialog;
class QVXML;

class QVDocumentWindowControllerInterface : public QVWindowController {
public:
    // The text read by the document, shown when the window loads (the document keeps no copy).
    virtual void setFileContents(const QString& text) = 0;
    // The document's current text, and replacing it (as a revert does).
    virtual QString XMLText() const = 0;
    virtual void setXMLText(const QString& text) = 0;
    // The current markup result; null before the first one.
    virtual std::shared_ptr<QVXML> XML() const { return nullptr; }
    virtual void setSelectedRanges(const std::vector<platform::Range>&) {}
    virtual void setVisibleRect(const platform::Rect&) {}
    // Adds the save panel's format choice (the window's part of saving).
    virtual void prepareSavePanel(QFileDialog*) {}
    virtual void setSearchStringFromFindPasteboard() {}
    // Set around a save, so that the window ignores the file change it causes.
    virtual void setSaveInProgress(bool) {}
    // The display name or the file changed: the header shows the new one.
    virtual void updateDocumentHeader() {}
    // Brings the window to the front with keyboard focus.
    virtual void makeKeyWindow() {}
};
