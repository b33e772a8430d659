// QVTextView: what a change of attributes repaints. Colours reach the screen as the visible
// blocks are painted (highlightVisibleBlocks), so a change asks for a paint of the visible
// blocks it touches only: a keystroke's fragment is a line or two, never the whole screen.
#include "app/Editor/QVTextView.h"

#include <QTextBlock>

using platform::Range;

QRect QVTextView::visibleRectOfModelRange(const platform::TextStorage& storage, Range range) const
{
    if (range.isNotFound())
        return viewport()->rect();
    const Range view = storage.positionMap().viewRangeForModelRange(range);
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    QRectF touched;
    // From the first visible block (or the change's first block, if later) down to the end
    // of the change or of the viewport, whichever comes first.
    QTextBlock block = firstVisibleBlock();
    if (const QTextBlock first = document()->findBlock(int(view.location));
        first.isValid() && block.isValid() && first.blockNumber() > block.blockNumber())
        block = first;
    for (; block.isValid() && quint64(block.position()) <= view.end(); block = block.next()) {
        const QRectF rect = blockBoundingGeometry(block).translated(offset);
        if (rect.top() > bottom)
            break;
        if (quint64(block.position() + block.length()) > view.location)
            touched = touched.united(QRectF(0, rect.top(), viewport()->width(), rect.height()));
    }
    return touched.toAlignedRect().intersected(viewport()->rect());
}
