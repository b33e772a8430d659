// The text view's side of loading a large text lazily: Qt edits its document itself on some
// input (typed keys past our handler, input methods, drops, context-menu commands), and the
// change point can only match such an edit against the whole text, so the document is
// completed before any of them reaches Qt. A selection that reaches the end of the loaded
// part (Select All from a menu) completes it too: the selection's end follows the appended
// text, so a copy takes the whole text.
#include "app/Editor/QVTextView.h"

#include <QEvent>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

class LoadingGuard : public QObject {
public:
    explicit LoadingGuard(QVTextView* view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::ContextMenu: m_view->finishLoadingText(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QVTextView* m_view;
};

}  // namespace

void QVTextView::installLoadingGuard()
{
    auto* guard = new LoadingGuard(this);
    installEventFilter(guard);
    viewport()->installEventFilter(guard);
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (isTextLoaded())
            return;
        const QTextCursor cursor = textCursor();
        if (cursor.hasSelection() && quint64(cursor.selectionEnd()) >= m_changePoint->heldViewLength())
            // Not inside Qt's own selection handling.
            QTimer::singleShot(0, this, [this] { finishLoadingText(); });
    });
}

void QVTextView::finishLoadingTextForViewEnd(quint64 viewEnd)
{
    if (!isTextLoaded() && viewEnd > m_changePoint->heldViewLength())
        finishLoadingText();
}

quint64 QVTextView::lineCountEstimate() const
{
    const quint64 blocks = quint64(std::max(document()->blockCount(), 1));
    const quint64 held = m_changePoint->heldViewLength();
    if (isTextLoaded() || held == 0)
        return blocks;
    return quint64(double(blocks) * double(m_textStorage->viewLength()) / double(held));
}
