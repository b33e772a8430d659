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

    // ---- Services of the document controller (templates, errors, the quorvel: scheme) ----
    // Replaces the whole text outside undo, names the document `displayName` (the window's
    // title follows), marks it up at once and makes the first selection of a new template.
    virtual void takeTemplateText(const QString& text, const QString& displayName)
    {
        Q_UNUSED(text);
        setWindowTitle(displayName);
    }
    // 1-based line; column 0 is the start of the line.
    virtual void gotoLineColumn(qint64 line, qint64 column)
    {
        Q_UNUSED(line);
        Q_UNUSED(column);
    }
    virtual void displayTemporaryMessage(const QString& message) { Q_UNUSED(message); }
    virtual void gotoSpecificationForNodeAtXPath(const QString& path) { Q_UNUSED(path); }
    // Developers' range dumps, one kind at a time: 0 the model's edit log, 1 the element
    // ranges (with descriptions when asked), 2 the undo stack.
    virtual void dumpRangesForDebugging(int kind, bool descriptions)
    {
        Q_UNUSED(kind);
        Q_UNUSED(descriptions);
    }
    // XSLT commands: the results text of a generated document.
    virtual void setXMLText(const QString& text) { (void)text; }
};
