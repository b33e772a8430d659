// QVTextView: the line highlight drawn under the caret's line, and which of the view's
// commands are enabled. The visible text is coloured as it is painted (the highlighter) and
// when the view scrolls (the window's edit hook, on updateRequest); the gutter follows the
// scroll bar itself.
#include "app/Editor/QVTextView.h"

#include "QVXML/Model/QVXMLNode.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using platform::NotFound;
using platform::Range;

void QVTextView::updateSelectedLine()
{
    QRectF rect;
    const Range selection = selectedRange();
    if (!selection.isNotFound()) {
        const int position = textCursor().selectionStart();
        const QTextBlock block = document()->findBlock(position);
        // A block not laid out yet lies out of sight (drawing lays out what it shows, and asks
        // again): laying it out here, before the view has scrolled to it, can make the layout
        // measure every block of a large text.
        if (block.isValid() && block.layout() && block.layout()->lineCount() > 0) {
            const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
            const QRectF blockRect = blockBoundingGeometry(block).translated(contentOffset());
            // The whole width of the view; the line's height (the block's for an empty block
            // that is not laid out yet).
            if (line.isValid())
                rect = QRectF(0, blockRect.top() + line.y(), viewport()->width(), line.height());
            else
                rect = QRectF(0, blockRect.top(), viewport()->width(), blockRect.height());
        }
    }
    if (rect == m_currentLineRect)
        return;
    m_previousLineRect = m_currentLineRect;
    m_currentLineRect = rect;
    viewport()->update(m_previousLineRect.toAlignedRect());
    viewport()->update(m_currentLineRect.toAlignedRect());
}

void QVTextView::drawBackgroundAndCurrentLine(QPaintEvent* event)
{
    const QRectF visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
    if (visible != m_previousVisibleRect) {
        m_previousVisibleRect = visible;
        updateSelectedLine();  // the line moved with the text
    }
    if (!m_highlightCurrentLine)
        return;
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return;
    // A selection that runs past its first line gets no line highlight.
    if (selection.length > 0
        && selection.end() > endOfCurrentLineFromLocation(m_textStorage->string(), selection.location))
        return;
    updateSelectedLine();
    const platform::Colour colour =
        hasFocus() ? m_lineHighlightColourWhenFirstResponder : m_lineHighlightColourWhenNotFirstResponder;
    if (m_currentLineRect.isEmpty() || colour.alpha <= 0 || !event->rect().intersects(m_currentLineRect.toAlignedRect()))
        return;
    QPainter painter(viewport());
    painter.fillRect(m_currentLineRect, colour.toQColor());
}

bool QVTextView::validateUserInterfaceItem(const QString& action) const
{
    static const QStringList needNode{QStringLiteral("copyCurrentXPath"), QStringLiteral("selectCurrentElementName"),
                                      QStringLiteral("selectNextAttributeValue"), QStringLiteral("selectCurrentNode"),
                                      QStringLiteral("complete")};
    if (action == QLatin1String("cut") || action == QLatin1String("copy"))
        return true;
    if (action == QLatin1String("paste"))
        return canPaste();
    if (needNode.contains(action))
        return nodeAtCursor() != nullptr;
    if (action == QLatin1String("selectCurrentAttribute") || action == QLatin1String("selectCurrentAttributeValue")) {
        const QVXMLRef<QVXMLNode> node = nodeAtCursor();
        return node && node->kind() == QVXMLNodeKind::Attribute;
    }
    if (action == QLatin1String("qvGotoURL"))
        return linkAtRange(selectedRange().location, nullptr).has_value();
    if (action == QLatin1String("qvJoinLine") || action == QLatin1String("qvJoinLineRemovingWhitespace")) {
        const Range selection = selectedRange();
        if (selection.isNotFound())
            return false;
        const platform::TextBuffer& text = m_textStorage->string();
        return endOfCurrentLineFromLocation(text, selection.location) < text.length();
    }
    return true;
}
