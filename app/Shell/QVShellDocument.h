// What the application shell needs of an open document and its window: the seam between the
// document controller (opening, the workspace, closing, the resource cache's live texts) and
// the document editor. The editor's document class implements it; tests use fakes.
//
// Frames are rectangles in the stored form of the preferences: bottom-left origin, y up
// (QVCoordinates converts). Main thread only.
#pragma once

#include "app/QVPreferences.h"
#include "platform/Error.h"
#include "platform/Rect.h"
#include "platform/URL.h"

#include <QString>

class QWidget;

class QVShellDocument {
public:
    virtual ~QVShellDocument() = default;

    // The URL the document was read from or saved to; null for an untitled document.
    virtual platform::URL fileURL() const = 0;
    // One of the type names of QVDocumentController ("XML", "DTD", "WSDL", "XSD", "XSL").
    virtual QString fileType() const = 0;
    // True while the text has changes that are not saved.
    virtual bool isDocumentEdited() const = 0;
    // Untitled documents that receive generated content (transformation results).
    virtual bool hasGeneratedContent() const = 0;
    virtual void setHasGeneratedContent(bool generated) = 0;
    // The current text, as the user sees it (O(length)).
    virtual QString XMLText() const = 0;

    // The primary window; null until `makeWindowControllers`.
    virtual QWidget* window() const = 0;
    virtual void makeWindowControllers() = 0;
    // Shows the windows and makes the primary one key and front.
    virtual void showWindows() = 0;
    virtual QString windowTitle() const = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    virtual platform::Rect windowFrame() const = 0;
    virtual void setWindowFrame(const platform::Rect& frame, bool display) = 0;

    // The settings a stored state gives the document as soon as it is read (indent size,
    // soft tabs, line and word wrap).
    virtual void applyDocumentSettings(const QVPreferences::DocumentState& state) = 0;
    // The rest of a stored state, once the window exists: panes, cursor reference type,
    // search settings, web preview, selection, visible rectangle. Empty frames and
    // rectangles mean "keep what the window has".
    virtual void applyWindowState(const QVPreferences::DocumentState& state, bool display) = 0;
    virtual void setWebPreviewIsVisible(bool visible) = 0;

    // Saves before a close the user asked to save (a save panel for an untitled document);
    // false when nothing was saved (cancelled or failed, the failure already shown).
    virtual bool saveForClose() = 0;
    // Closes the windows and lets the document go; no question.
    virtual void close() = 0;

    // A new untitled document's text, given before its windows are made (the derive window's
    // schemas); false when the document cannot take one.
    virtual bool setTextBeforeWindows(const QString& text)
    {
        (void)text;
        return false;
    }
    // Counts one change, so the document is edited and closing asks to save.
    virtual void markEdited() {}

    // XSLT commands: the results text of a generated document, and a short message in its window.
    virtual void setXMLText(const QString& text) { (void)text; }
    virtual void displayTemporaryMessage(const QString& message) { (void)message; }
};
