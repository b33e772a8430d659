/*
 * While lines wrap, lays out one block at a time at the frame's width; everything else goes to the
 * base layout. A block gets its lines either when its rectangle is first asked for or right after
 * an edit confined to it. Both paths end in layoutWrappedBlock, which also keeps the document's
 * line count current.
 */
#include "app/Editor/QVTextViewWrapLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

bool QVTextViewWrapLayout::wraps() const
{
    const QTextOption::WrapMode mode = document()->defaultTextOption().wrapMode();
    return mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
}

QRectF QVTextViewWrapLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid() && wraps() && block.layout()->lineCount() == 0)
        const_cast<QVTextViewWrapLayout*>(this)->layoutWrappedBlock(block);
    return QVTextViewLayout::blockBoundingRect(block);
}

void QVTextViewWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    // The stored count is replaced on every change, wrapping or not, so the next call compares
    // with the change just before it.
    const bool sameBlockCount = std::exchange(m_blockCount, blockCount) == blockCount;
    if (sameBlockCount && wraps()) {
        // The range the base layout would look at.
        const int changed = reportedRemovedLength(from, charsRemoved, charsAdded) + charsAdded;
        const QTextBlock block = doc->findBlock(from);
        // The first and last touched positions must share a block: from 10 with 3 changed checks
        // 10 and 12. The max keeps an empty change at 0 from asking for -1.
        if (block.isValid() && block.length() > 0 && block == doc->findBlock(std::max(0, from + changed - 1))) {
            // Read before the lines are replaced; an equal height means the blocks below stay put.
            const qreal oldHeight = blockBoundingRect(block).height();
            layoutWrappedBlock(block);
            if (blockBoundingRect(block).height() == oldHeight)
                emit updateBlock(block);
            else
                emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    QVTextViewLayout::documentChanged(from, charsRemoved, charsAdded);
}

void QVTextViewWrapLayout::layoutWrappedBlock(const QTextBlock& block)
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);
    int extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin += QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    // The frame is as wide as the text width Qt's view set (the widest line never exceeds it
    // while lines wrap); none set yet: no limit, as in Qt's layout.
    qreal availableWidth = frameBoundingRect(nullptr).width();
    if (availableWidth <= 0)
        availableWidth = qreal(INT_MAX);
    // A frame 600 wide with margin 4 and extra 10 leaves 582 for text.
    availableWidth -= 2 * margin + extraMargin;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(availableWidth);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        // Negative leading pulls the next line up: -2.5 rounds to -2.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    // Taken before setLineCount, which alters the document's total; a hidden block counts as 0
    // lines.
    const int lineCount = doc->lineCount();
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != lineCount)
        emit documentSizeChanged(documentSize());
}
