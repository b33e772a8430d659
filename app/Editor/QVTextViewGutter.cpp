// QVTextView: the gutter text, the visible range and the colouring of visible blocks.
#include "app/Editor/QVTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextLayout>

using platform::NotFound;
using platform::Range;

namespace {

// The view positions at which the line fragments of `block` start; one fragment at the
// block's start when it is not laid out.
QList<int> fragmentStarts(const QTextBlock& block)
{
    QList<int> starts;
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i)
        starts.append(block.position() + layout->lineAt(i).textStart());
    if (starts.isEmpty())
        starts.append(block.position());
    return starts;
}

}  // namespace

QString QVTextView::lineNumberDocumentForBoundingRectYOffset(const QRectF& rect, float* yOffset)
{
    QString gutter;
    gutter.reserve(2048);
    const platform::TextBuffer& text = m_textStorage->string();
    const platform::PositionMap& map = m_textStorage->positionMap();
    qsizetype lastBreak = text.indexOfAny(LineBreakCharacters, 0, text.size());
    quint64 number = 0;
    bool first = true;
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF blockRect = blockBoundingGeometry(block).translated(offset);
        if (blockRect.top() > rect.bottom())
            break;
        if (blockRect.bottom() < rect.top())
            continue;
        const QTextLayout* layout = block.layout();
        const QList<int> starts = fragmentStarts(block);
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const QRectF lineRect = layout && layout->lineCount() > i ? layout->lineAt(int(i)).rect().translated(blockRect.topLeft())
                                                                     : blockRect;
            if (lineRect.bottom() < rect.top())
                continue;
            if (lineRect.top() > rect.bottom())
                break;
            const quint64 p = map.modelPositionForViewPosition(quint64(starts[i]));
            if (first) {
                // One block per line: the block's number is the line's, without a scan of the
                // text (and without disturbing the caret's line cache, which a scroll would).
                number = quint64(block.blockNumber()) + 1;
                if (yOffset)
                    *yOffset = float(int(rect.top() - lineRect.top()));
            }
            if (first || (lastBreak >= 0 && p > quint64(lastBreak))) {
                gutter += QString::number(number++) + QLatin1Char('\n');
                if (lastBreak >= 0 && p > quint64(lastBreak))
                    lastBreak = text.indexOfAny(LineBreakCharacters, qsizetype(p), text.size());
            } else {
                gutter += QChar(0x2022) + QLatin1Char('\n');
            }
            first = false;
        }
    }
    if (gutter.endsWith(QLatin1Char('\n')))
        gutter.chop(1);
    return gutter;
}

QString QVTextView::lineNumberDocument()
{
    finishLoadingText();
    QString gutter;
    const platform::TextBuffer& text = m_textStorage->string();
    const platform::PositionMap& map = m_textStorage->positionMap();
    qsizetype lastBreak = text.indexOfAny(LineBreakCharacters, 0, text.size());
    int number = 1;
    bool first = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The empty block after a final line end holds no character: it is counted below.
        if (!block.next().isValid() && block.length() <= 1 && block.position() > 0)
            break;
        for (const int start : fragmentStarts(block)) {
            const quint64 p = map.modelPositionForViewPosition(quint64(start));
            if (first || (lastBreak >= 0 && p > quint64(lastBreak))) {
                gutter += QString::number(number++) + QLatin1Char('\n');
                if (lastBreak >= 0 && p > quint64(lastBreak))
                    lastBreak = text.indexOfAny(LineBreakCharacters, qsizetype(p), text.size());
            } else {
                gutter += QChar(0x2022) + QLatin1Char('\n');
            }
            first = false;
        }
    }
    if (!text.isEmpty()) {
        if (platform::isLineEnd(text.at(text.size() - 1).unicode()))
            gutter += QString::number(number) + QLatin1Char('\n');
    }
    if (gutter.endsWith(QLatin1Char('\n')))
        gutter.chop(1);
    return gutter;
}

Range QVTextView::visibleRange() const
{
    const QRect area = viewport()->rect();
    const int from = cursorForPosition(area.topLeft()).position();
    const int to = cursorForPosition(area.bottomRight()).position();
    return m_textStorage->positionMap().modelRangeForViewRange(Range{quint64(from), quint64(std::max(to - from, 0))});
}

quint64 QVTextView::characterIndexAtPoint(const QPointF& point) const
{
    const int position = cursorForPosition(point.toPoint()).position();
    return m_textStorage->positionMap().modelPositionForViewPosition(quint64(position));
}

void QVTextView::highlightVisibleBlocks()
{
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    bool changed = false;
    m_highlightingVisibleBlocks = true;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(offset).top() > bottom)
            break;
        changed = m_highlighter->highlightBlock(block) || changed;
    }
    m_highlightingVisibleBlocks = false;
    if (changed)
        emit visibleBlocksHighlighted();
}

void QVTextView::paintEvent(QPaintEvent* event)
{
    // Formats go to the blocks about to be drawn; a block that changed is laid out again and
    // drawn on the next pass.
    highlightVisibleBlocks();
    drawBackgroundAndCurrentLine(event);  // under the text (QVTextViewDrawing.cpp)
    QPlainTextEdit::paintEvent(event);
}
