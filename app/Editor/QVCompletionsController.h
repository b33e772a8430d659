// The text's side of an open completion pop-up: the highlighted item is previewed in light
// grey where it would go, the filter the user types stays in the text in the text colour (in
// the item's own case up to the end of the match), a choice is inserted through the view,
// and a cancel puts back the text and selection from before the pop-up opened.
//
// The completion state (replacement range R, filter range F, previous preview, saved text
// and selection, the completing and auto-cancel flags) lives in the text view; this object
// reads and changes it. Every change of text goes through the view's one undoable path
// (changeTextInRangeReplacementString), so a refused change changes nothing, and the preview,
// the filter and the insertion land in the one undo group the view opened for the completion.
//
// The view makes one controller per opening and owns it; the controller owns the pop-up.
// Main thread only.
#pragma once

#include "app/Completion/QVCompletionsWindowControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QVCompletionsWindowController;
class QVTextView;

class QVCompletionsController : public QObject, public QVCompletionsWindowControllerDelegate {
    Q_OBJECT

public:
    // `textView` is not owned and outlives the controller (it owns it).
    explicit QVCompletionsController(QVTextView& textView);
    ~QVCompletionsController() override;

    // Takes the pop-up (deleted later when dropped).
    void setCompletionsWindowController(QVCompletionsWindowController* window);
    QVCompletionsWindowController* completionsWindowController() const { return m_window; }
    const QString& carryOverNamespacesAndAttributes() const { return m_carryOverNamespacesAndAttributes; }
    void setCarryOverNamespacesAndAttributes(const QString& text) { m_carryOverNamespacesAndAttributes = text; }

    // The preview of the highlighted item (or, without one, the filter alone back in the text).
    void applyHighlightedCompletion();
    // Writes the filter `filter` over the filter range (see the banner).
    void applyFilter(const QString& filter);

    // QVCompletionsWindowControllerDelegate
    void completionsWindowControllerSelectionDidChange(QVCompletionsWindowController& window) override;
    void completionsWindowControllerSelectedCompletionAlternate(QVCompletionsWindowController& window,
                                                                const std::shared_ptr<QVXMLCompletion>& completion,
                                                                bool alternate) override;
    void completionsWindowControllerAppliedFilter(QVCompletionsWindowController& window,
                                                  const QString& filter) override;
    // DTD items answer at once; a schema item's text is built on the specification's
    // documentation queue and delivered to the pop-up when ready (none until then).
    std::optional<platform::AttributedString> documentationForCompletionsWindowController(
        QVCompletionsWindowController& window) override;
    void completionsWindowControllerCancelledSelection(QVCompletionsWindowController& window) override;

private:
    // Replaces `range` by `text` through the view; on success lays `attributes` over the new
    // characters. False when the view refused.
    bool replace(platform::Range range, const QString& text, const platform::TextAttributes& attributes);
    // Drops the pop-up and lets the window look like itself again.
    void dropWindow();

    QVTextView& m_textView;
    QPointer<QVCompletionsWindowController> m_window;
    QString m_carryOverNamespacesAndAttributes;
};
