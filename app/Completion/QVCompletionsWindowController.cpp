/*
 * Connects the completion list, which handles keys and the filter, with a delegate that acts on
 * the text. While a delegate is held, a selection change is reported to it first, then it is asked
 * for documentation to put in the lower pane; a filter change resizes the open pop-up before being
 * reported. Commit, cancel and silent dismissal all pass through finish(), which hides the window
 * and gives up the delegate pointer, so at most one ending is reported. A hide from elsewhere
 * reaches finish() later, through a zero timer started in hideEvent.
 */
#include "app/Completion/QVCompletionsWindowController.h"

#include "QVXML/QVXMLConstants.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/Range.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The documentation as rich text in the pane's document: each run's font and colour.
void fillDocumentation(QTextBrowser& view, const platform::AttributedString& text)
{
    view.clear();
    QTextCursor cursor(view.document());
    text.enumerateAttributesInRange(platform::Range{0, text.length()},
                                    [&](platform::Range range, const platform::TextAttributes& attributes) {
                                        // A fresh format for each run keeps one run's font or
                                        // colour from carrying over to the next; a run without
                                        // either attribute falls back to the document's default.
                                        QTextCharFormat format;
                                        const QVariant font = attributes.value(platform::FontAttributeName);
                                        if (font.canConvert<platform::Font>())
                                            format.setFont(font.value<platform::Font>().toQFont());
                                        const QVariant colour =
                                            attributes.value(platform::ForegroundColourAttributeName);
                                        if (colour.canConvert<platform::Colour>())
                                            format.setForeground(colour.value<platform::Colour>().toQColor());
                                        cursor.insertText(text.string().mid(qsizetype(range.location),
                                                                            qsizetype(range.length)),
                                                          format);
                                    });
    // Back to the top, so that a long text opens at its beginning.
    view.moveCursor(QTextCursor::Start);
}

}  // namespace

QVCompletionsWindowController::QVCompletionsWindowController(const QVXMLCompletionArray& completions,
                                                             const QString& filter,
                                                             QVCompletionsWindowControllerDelegate* delegate,
                                                             QPoint point, QWidget* boundWidget,
                                                             quint64 selectingIndex)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_delegate(delegate), m_boundWidget(boundWidget), m_point(point)
{
    // Closing only hides the window. As it has no parent either, its lifetime stays with whoever
    // created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowOpacity(0.9);
    setFrameShape(QFrame::StyledPanel);
    const QColor background = QVXMLConstants::backgroundColour().toQColor();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
    setAutoFillBackground(true);

    m_splitView = new QSplitter(Qt::Vertical, this);
    m_splitView->setHandleWidth(1);
    m_splitView->setChildrenCollapsible(false);
    // The table reports only once it is stored: its first filtering is the opening one.
    auto* table = new QVCompletionsTableView(completions, filter, this, m_splitView,
                                             selectingIndex == platform::NotFound ? 0 : selectingIndex);
    m_documentation = new QTextBrowser(m_splitView);
    m_documentation->setReadOnly(true);
    // A clicked link must not replace the documentation with the link's target.
    m_documentation->setOpenLinks(false);
    m_documentation->setFrameShape(QFrame::NoFrame);
    // Clicking or scrolling the documentation leaves the keyboard with the list.
    m_documentation->setFocusPolicy(Qt::NoFocus);
    m_documentation->setPalette(colours);
    m_documentation->document()->setDocumentMargin(2);
    // The panes take the sizes sizeToFit gives them, however small.
    table->setMinimumSize(1, 1);
    m_documentation->setMinimumSize(1, 1);
    m_splitView->addWidget(table);
    m_splitView->addWidget(m_documentation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    setFocusProxy(table);

    m_table = table;
    m_handleWindowWillCloseNotification = true;
    // Makes up for the reports dropped while m_table was null: the delegate learns the opening
    // selection and the pane is filled. This runs inside the constructor, so the delegate must use
    // the reference it is passed; its own pointer to the pop-up cannot be assigned yet.
    completionsTableViewSelectionDidChange();
}

// Destroying an open pop-up reports nothing: when the base class hides the window, this class's
// hideEvent is no longer reached, and a pending timer is dropped with its context object.
QVCompletionsWindowController::~QVCompletionsWindowController() = default;

void QVCompletionsWindowController::showWindow()
{
    // Sized before it is shown, because the selection and filter callbacks skip sizing while the
    // pop-up is hidden.
    sizeToFit();
    show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::PopupFocusReason);
}

void QVCompletionsWindowController::completionKeyDown(QKeyEvent* event)
{
    m_table->keyPressEvent(event);
    // The key may have committed or cancelled, which hides the pop-up.
    if (isVisible())
        repaint();
}

void QVCompletionsWindowController::showDocumentationForCompletion(
    const void* completion, const std::optional<platform::AttributedString>& documentation)
{
    // The pointer serves only as an identity and is never dereferenced, so documentation arriving
    // late for an item no longer highlighted is dropped. With nothing selected, null matches null
    // and the text is shown.
    if (!m_table || completion != m_table->selectedCompletion().get())
        return;
    if (documentation) {
        fillDocumentation(*m_documentation, *documentation);
        return;
    }
    platform::TextAttributes attributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(QVXMLConstants::validXMLColour())}};
    if (const auto font = QVXMLConstants::UIFont())
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
    fillDocumentation(*m_documentation, platform::AttributedString(NoDocumentationText, attributes));
}

QRect QVCompletionsWindowController::bound() const
{
    // Without a window (or with one too small to hold anything) the screen's available area
    // bounds the pop-up: an empty frame inset by 10 would give a negative width.
    QWidget* window = m_boundWidget ? m_boundWidget->window() : nullptr;
    if (window && window->isVisible()) {
        // A window 20 wide or less leaves no width after the inset and falls through to the
        // screen.
        const QRect frame = window->frameGeometry().adjusted(BoundInset, BoundInset, -BoundInset, -BoundInset);
        if (frame.width() > 0 && frame.height() > 0)
            return frame;
    }
    QScreen* screen = QGuiApplication::screenAt(m_point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void QVCompletionsWindowController::sizeToFit()
{
    const QRect b = bound();
    const int rows = int(std::min<size_t>(m_table->visibleCompletions().size(), QVCompletionsTableView::MaximumVisibleRows));
    const int listHeight = m_table->rowHeight() * rows;
    const bool scroller = m_table->visibleCompletions().size() > size_t(QVCompletionsTableView::MaximumVisibleRows);
    m_table->setVerticalScrollBarPolicy(scroller ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The cap applies to the items alone; the scroll bar and the 2 extra pixels are added
    // afterwards.
    int listWidth = std::min(m_table->preferredSize().width(), int(std::floor(0.95f * float(b.width()))));
    if (scroller)
        listWidth += m_table->verticalScrollBar()->sizeHint().width();
    listWidth += 2;
    // The pop-up's own frame and the divider come on top of the two panes.
    const int chrome = 2 * frameWidth();
    const int width = std::max(listWidth, MinimumWidth) + chrome;
    // With 7 rows of 18 the list is 126 high and 0.3 of it is 37, so the pane gets 250. The share
    // takes over only for lists more than about 833 high.
    const int documentationHeight = std::max(int(0.3 * listHeight), MinimumDocumentationHeight);
    const int height = listHeight + documentationHeight + chrome + m_splitView->handleWidth();

    // Below the caret, the item's text under the caret; on the screen, then inside the bound.
    QRect frame(m_point.x() - 3, m_point.y(), width, height);
    if (QScreen* screen = QGuiApplication::screenAt(m_point)) {
        const QRect visible = screen->availableGeometry();
        if (frame.left() < visible.left())
            frame.moveLeft(visible.left());
        if (frame.bottom() > visible.bottom())
            frame.moveBottom(visible.bottom());
    }
    // Applied after the screen limits, so the bound wins where they disagree. A right edge at 1210
    // against a bound of 1200 moves the frame 10 to the left; the width stays the same.
    if (frame.right() >= b.right())
        frame.moveLeft(frame.left() - (frame.right() - b.right()));
    if (frame.top() <= b.top())
        frame.moveTop(frame.top() + (b.top() - frame.top()));
    setGeometry(frame);
    // Set after the geometry, since resizing the splitter would share out the heights anew.
    m_splitView->setSizes({listHeight, documentationHeight});
}

void QVCompletionsWindowController::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!m_handleWindowWillCloseNotification || !m_delegate)
        return;
    // Closed by a click elsewhere: the delegate cancels on the next turn of the event loop.
    QPointer<QVCompletionsWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again because a commit, cancel or dismissal may have come between the hide and
        // this turn.
        if (self && self->m_handleWindowWillCloseNotification)
            if (QVCompletionsWindowControllerDelegate* delegate = self->finish())
                delegate->completionsWindowControllerCancelledSelection(*self);
    });
}

QVCompletionsWindowControllerDelegate* QVCompletionsWindowController::finish()
{
    // Cleared before hide(), which delivers hideEvent at once and would otherwise schedule a
    // second ending.
    m_handleWindowWillCloseNotification = false;
    hide();
    // Later calls return null, which is why callers test the result before reporting.
    return std::exchange(m_delegate, nullptr);
}

void QVCompletionsWindowController::completionsTableViewSelectionDidChange()
{
    if (!m_table || !m_delegate)
        return;
    m_delegate->completionsWindowControllerSelectionDidChange(*this);
    // The delegate may have dismissed the pop-up during the call above, leaving the pointer null.
    if (!m_delegate)
        return;
    showDocumentationForCompletion(m_table->selectedCompletion().get(),
                                   m_delegate->documentationForCompletionsWindowController(*this));
    if (isVisible())
        sizeToFit();
}

void QVCompletionsWindowController::completionsTableViewAppliedFilter(const QString& filter)
{
    if (!m_table || !m_delegate)
        return;
    if (isVisible())
        sizeToFit();
    // Comes last, since the delegate may end the pop-up from here.
    m_delegate->completionsWindowControllerAppliedFilter(*this, filter);
}

void QVCompletionsWindowController::completionsTableViewSelectedRowSelectedCompletionAlternate(
    quint64, const std::shared_ptr<QVXMLCompletion>& completion, bool alternate)
{
    // The pop-up is already hidden and detached when the delegate hears of the commit. A null
    // completion is passed on as it is, so the delegate has to expect one.
    if (QVCompletionsWindowControllerDelegate* delegate = finish())
        delegate->completionsWindowControllerSelectedCompletionAlternate(*this, completion, alternate);
}

void QVCompletionsWindowController::completionsTableViewCancelledSelection()
{
    if (QVCompletionsWindowControllerDelegate* delegate = finish())
        delegate->completionsWindowControllerCancelledSelection(*this);
}
