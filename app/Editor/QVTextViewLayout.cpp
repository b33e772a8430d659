#include "app/Editor/QVTextViewLayout.h"

#include <QTextBlock>
#include <QTextDocument>

void QVTextViewLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // Laying out the one block is all such a change needs, which the base does for a change
    // that ends inside the block it starts in.
    QPlainTextDocumentLayout::documentChanged(from, reportedRemovedLength(from, charsRemoved, charsAdded), charsAdded);
}

int QVTextViewLayout::reportedRemovedLength(int from, int charsRemoved, int charsAdded) const
{
    if (charsRemoved > 0 && charsAdded > 0) {
        const QTextBlock block = document()->findBlock(from);
        if (block.isValid() && from + charsAdded <= block.position() + block.length())
            return 0;
    }
    return charsRemoved;
}
