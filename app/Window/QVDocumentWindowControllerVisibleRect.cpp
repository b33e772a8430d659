// QVDocumentWindowController: the scrolled-to part of the text restored on reopening.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

void scrollTo(QVTextView& view, const platform::Rect& rect)
{
    const double spacing = view.fontMetrics().lineSpacing();
    const int line = spacing > 0 ? int(std::clamp(std::round(rect.y / spacing), 0.0, 2147483647.0)) : 0;
    // A line past the part of a large text shown so far needs the rest first.
    if (line >= view.document()->blockCount())
        view.finishLoadingText();
    view.verticalScrollBar()->setValue(line);
    view.horizontalScrollBar()->setValue(int(std::clamp(rect.x, 0.0, 2147483647.0)));
}

}  // namespace

void QVDocumentWindowController::scrollTextToVisibleRect(const platform::Rect& rect)
{
    if (!m_text)
        return;
    scrollTo(*m_text, rect);
    // The scroll bars' ranges follow the first layout of a window being opened.
    QPointer<QVTextView> view = m_text;
    QTimer::singleShot(0, m_text, [view, rect] {
        if (view)
            scrollTo(*view, rect);
    });
}
