#include "app/Editor/QVTextViewLayout.h"

#include <QTextBlock>
#include <QTextDocument>

void QVTextViewLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // New text inside one block holds no line end, so whatever was removed lay in that block
    // too (or the block count changed, which the base sees on its own): laying out that block
    // is all it needs, which the base does for a change that ends inside the block it starts in.
    if (charsRemoved > 0 && charsAdded > 0) {
        const QTextBlock block = document()->findBlock(from);
        if (block.isValid() && from + charsAdded <= block.position() + block.length()) {
            QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
