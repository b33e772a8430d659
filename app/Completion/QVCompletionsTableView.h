// The list of the completion pop-up: every item it was given, the ones that contain the
// filter (case-insensitive, anywhere in the item's plain text, in their order), or the grey
// placeholder row "No completions found" when none does. The user types into the filter
// while the list has the keyboard; the filter has its own undo (Ctrl+Z takes back every
// filter change since the pop-up opened or since the last undo).
//
// Keys: Return, Enter and Tab commit; Escape cancels; Backspace shortens the filter and
// cancels on an empty one; Home, End, Page Up and Page Down move; a printable character
// without Ctrl or Meta extends the filter; Ctrl+V pastes into the filter; each press of Alt
// toggles the items' alternative form; anything else (the arrows) is the list's own.
//
// Rows count the visible items from 0; NotFound for none. Main thread only.
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"

#include <QListView>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QVCompletionsListModel;

class QVCompletionsTableViewDelegate {
public:
    virtual ~QVCompletionsTableViewDelegate() = default;
    virtual void completionsTableViewSelectionDidChange() = 0;
    virtual void completionsTableViewAppliedFilter(const QString& filter) = 0;
    // row NotFound and a null completion when nothing valid is selected.
    virtual void completionsTableViewSelectedRowSelectedCompletionAlternate(
        quint64 row, const std::shared_ptr<QVXMLCompletion>& completion, bool alternate) = 0;
    virtual void completionsTableViewCancelledSelection() = 0;
};

class QVCompletionsTableView : public QListView {
    Q_OBJECT

public:
    // The rows the list shows before it scrolls.
    static constexpr int MaximumVisibleRows = 7;

    // `delegate` is not owned and must outlive the table; the filter is applied at once and
    // `preferredRow` selected (see setPreferredRow).
    QVCompletionsTableView(const QVXMLCompletionArray& completions, const QString& filter,
                           QVCompletionsTableViewDelegate* delegate, QWidget* parent = nullptr,
                           quint64 preferredRow = 0);
    ~QVCompletionsTableView() override;

    // The row selected after each filtering (clamped to the list; 0 by default).
    void setPreferredRow(quint64 row) { m_preferredRow = row; }

    void setAllCompletions(const QVXMLCompletionArray& completions);
    void setVisibleCompletions(const QVXMLCompletionArray& completions);
    const QVXMLCompletionArray& visibleCompletions() const { return m_visibleCompletions; }
    // Whether the list shows only the placeholder.
    bool showsPlaceholder() const;
    // Width: the widest item plus the margins; height: one row.
    QSize preferredSize() const { return m_preferredSize; }
    int rowHeight() const { return m_rowHeight; }
    const QString& filter() const { return m_filter; }
    bool showingAlternatives() const { return m_showAlternativeCompletions; }

    std::shared_ptr<QVXMLCompletion> completionAtRow(quint64 row) const;
    bool completionAtRowIsValid(quint64 row) const;
    std::shared_ptr<QVXMLCompletion> selectedCompletion() const;
    bool selectedCompletionIsValid() const;
    quint64 selectedRow() const;
    void selectRow(quint64 row);

    // Records the present filter for undo, then filters with `filter` (null: empty).
    void applyFilter(const QString& filter);
    // Filters again with the present filter.
    void applyFilter();

    void selectCurrentCompletion();
    void cancelOperation();
    void home();
    void end();
    void pageUp();
    void pageDown();
    void paste();
    void undo();
    void redo();
    void setShowAlternatives(bool show);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

protected:
    // Tab commits instead of moving the focus.
    bool event(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void measure();
    void movePage(int direction);

    QVCompletionsTableViewDelegate* m_delegate;  // not owned
    QVCompletionsListModel* m_model;             // owned by the view (QObject child)
    QVXMLCompletionArray m_allCompletions;
    QVXMLCompletionArray m_visibleCompletions;
    // Plain texts of m_allCompletions (and their alternatives), computed once: the filter
    // compares these on every keystroke.
    std::vector<QString> m_strings;
    std::vector<QString> m_alternativeStrings;
    std::vector<int> m_widths;
    std::vector<int> m_alternativeWidths;
    QString m_filter;
    bool m_alternateKeyPressed = false;
    bool m_showAlternativeCompletions = false;
    QSize m_preferredSize;
    int m_rowHeight = 0;
    quint64 m_preferredRow = 0;
    // Filter undo: the filter when the open group began; the filter an undo replaced.
    QString m_undoGroupStartFilter;
    std::optional<QString> m_redoFilter;
    bool m_undoing = false;
};
