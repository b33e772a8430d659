// The completion pop-up: a frameless, translucent (0.9) pop-up window below the caret with
// the list of completions on top and the documentation of the highlighted one below, split
// by a one-pixel divider. It has the keyboard while open (the list takes every key) and
// reports to its delegate, which previews, commits or cancels in the text.
//
// It ends in one of three ways: a commit (Return, Enter, Tab, a double click), a cancel
// (Escape, Backspace on an empty filter), or closing for another reason (a click elsewhere),
// which the delegate gets as a cancel on the next turn of the event loop. After the first
// the delegate hears nothing more.
//
// Size: the list is as wide as its widest item (at most 0.95 of the bound) and at most 7
// rows high; the pop-up at least 500 wide, the documentation pane the larger of 250 and 0.3
// of the list's height. The bound is the text view's window's frame inset by 10 on every side,
// or the screen's available area when there is no window. Points are Qt's global
// coordinates (y down). Main thread only.
#pragma once

#include "app/Completion/QVCompletionsTableView.h"
#include "app/Completion/QVCompletionsWindowControllerDelegate.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QSplitter;
class QTextBrowser;

class QVCompletionsWindowController : public QFrame, private QVCompletionsTableViewDelegate {
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 500;
    static constexpr int MinimumDocumentationHeight = 250;
    static constexpr int BoundInset = 10;
    static inline const QString NoDocumentationText =
        QStringLiteral("No documentation is available for this completion.");

    // `delegate` is not owned; it must stay alive until the pop-up has reported a commit or
    // a cancel, or is destroyed. `point`: the global point of the pop-up's top-left corner.
    // `boundWidget`: whose window bounds the pop-up (null: the screen's available area).
    QVCompletionsWindowController(const QVXMLCompletionArray& completions, const QString& filter,
                                  QVCompletionsWindowControllerDelegate* delegate, QPoint point,
                                  QWidget* boundWidget = nullptr, quint64 selectingIndex = 0);
    ~QVCompletionsWindowController() override;

    QVCompletionsTableView* tableView() const { return m_table; }
    QTextBrowser* documentationView() const { return m_documentation; }
    QSplitter* splitView() const { return m_splitView; }
    std::shared_ptr<QVXMLCompletion> selectedCompletion() const { return m_table->selectedCompletion(); }
    void selectCurrentCompletion() { m_table->selectCurrentCompletion(); }
    void applyFilter(const QString& filter) { m_table->applyFilter(filter); }
    const QString& filter() const { return m_table->filter(); }
    bool showingAlternatives() const { return m_table->showingAlternatives(); }
    void cancelOperation() { m_table->cancelOperation(); }
    // Hands a key to the list (as if typed into the pop-up) and repaints at once.
    void completionKeyDown(QKeyEvent* event);

    // Shows the pop-up with the keyboard.
    void showWindow();
    // Hides the pop-up without a word to its delegate, which is going away.
    void dismissSilently() { finish(); }
    // The documentation of the item at `completion`, when it is still the highlighted one:
    // none shows the "no documentation" text, an empty text an empty pane (still coming).
    void showDocumentationForCompletion(const void* completion,
                                        const std::optional<platform::AttributedString>& documentation);
    // Sizes and places the pop-up (see the banner).
    void sizeToFit();
    // The rectangle that bounds the pop-up.
    QRect bound() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void completionsTableViewSelectionDidChange() override;
    void completionsTableViewAppliedFilter(const QString& filter) override;
    void completionsTableViewSelectedRowSelectedCompletionAlternate(
        quint64 row, const std::shared_ptr<QVXMLCompletion>& completion, bool alternate) override;
    void completionsTableViewCancelledSelection() override;
    // Closes without the deferred cancel and takes the delegate away.
    QVCompletionsWindowControllerDelegate* finish();

    QVCompletionsWindowControllerDelegate* m_delegate;  // not owned; null once finished
    QSplitter* m_splitView = nullptr;
    QVCompletionsTableView* m_table = nullptr;
    QTextBrowser* m_documentation = nullptr;
    QPointer<QWidget> m_boundWidget;
    QPoint m_point;
    bool m_handleWindowWillCloseNotification = false;
};
