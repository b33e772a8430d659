// What the text view calls on the document window controller that owns it (the controller
// implements it). Kept as an interface so that the view stands on its own in tests and
// before the window exists.
//
// Threads: the main thread.
#pragma once

#include "platform/Range.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <memory>

class QObject;
class QVMarkedUpText;
class QVTextView;
class QVXMLNode;

class QVTextViewWindowController {
public:
    virtual ~QVTextViewWindowController() = default;

    // The caret's location (UTF-16 code units of the text) and its 1-based line and column.
    virtual void setCursorLocationForIndexLineColumn(quint64 index, quint64 line, quint64 column) = 0;
    // The node at the caret (none when there is none).
    virtual void setSelectedNode(const std::shared_ptr<QVXMLNode>& node) = 0;

    // What the typing aids and re-indenting use; a controller without them does nothing.
    // Runs `command` on the first target of the window's command chain; false when none took it.
    virtual bool tryToPerformWith(const QString& command, QObject* sender)
    {
        (void)command, (void)sender;
        return false;
    }
    // The installed markup result's text (none before the first markup).
    virtual std::shared_ptr<QVMarkedUpText> markupAttributedString() const { return nullptr; }
    // Progress of a long operation on the main thread (stage, stages: see the markup exchange).
    virtual void setSynchronousActivityLabel(const QString& label) { (void)label; }
    virtual void synchronousActivityDidProgressToStageOf(double stage, double stages) { (void)stage, (void)stages; }
    // Bulk changes switch automatic markup off around themselves.
    virtual void disableAutomaticMarkup() {}
    virtual void enableAutomaticMarkup(bool markupNow) { (void)markupNow; }
    virtual void scheduleDocumentValidationOrSchemaDerivation() {}
    // The insertion commands: a short message over the window (why a command did nothing).
    virtual void displayTemporaryMessage(const QString& message) { (void)message; }

    // --- Clipboard, links and drawing of the view ------------------------------------------
    // Colours `range` from the markup result now (before it is copied); true when it changed
    // anything.
    virtual bool markupRangeRestoreSelection(platform::Range range, bool restore)
    {
        (void)range, (void)restore;
        return false;
    }
    // The documentation of the node (an "element" link was followed).
    // Returns the window that shows the declaration, or null.
    virtual QVTextViewWindowController* gotoSpecificationForNode(const std::shared_ptr<QVXMLNode>& node)
    {
        (void)node;
        return nullptr;
    }
    // A link the view does not follow itself; true when the window took it (a document of
    // the editor's types opened as a document).
    virtual bool textViewClickedOnLink(const QUrl& link)
    {
        (void)link;
        return false;
    }

    // Completion: whether the view's node values are the parse of its current text and that
    // text is well-formed (schema completions then read the tree, not the text).
    virtual bool nodeTreeMatchesText() const { return false; }

    // Word completion: the words offered for `partialWordRange` in the order shown,
    // *index the one to preselect (-1 for none). A controller without any offers none.
    virtual QStringList textViewCompletionsForPartialWordRangeIndexOfSelectedItem(QVTextView* textView,
                                                                                  platform::Range partialWordRange,
                                                                                  qint64* index)
    {
        (void)textView, (void)partialWordRange;
        *index = -1;
        return {};
    }
};
