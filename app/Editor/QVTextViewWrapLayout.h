// The text view's document layout while lines wrap: each block is laid out alone, without
// Qt's widest-line bookkeeping.
//
// Qt's plain-text layout remembers its widest block and, when that block is laid out narrower
// than the width on record, measures every block of the document again (and gives each one a
// QTextLayout of its own on the way). With wrapped lines the width on record is the view's
// width, so after any resize the first layout of the remembered block costs a pass over the
// whole text: on a large document the first jump far away (a search step) waited for it.
// Wrapped lines never need a widest line (the document is as wide as the view), so while the
// document's text option wraps, blocks are laid out here as Qt lays them out, line by line at
// the view's width, and the widest-line record is left alone. Without wrapping, Qt's layout
// runs as before (the horizontal scroll range needs the widest line).
//
// Threads: the main thread, with its document.
#pragma once

#include "app/Editor/QVTextViewLayout.h"

class QVTextViewWrapLayout : public QVTextViewLayout {
    Q_OBJECT
public:
    explicit QVTextViewWrapLayout(QTextDocument* document) : QVTextViewLayout(document) {}

    // A block not laid out yet is laid out first (by this class while lines wrap).
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    // A change inside one block with the block count unchanged lays that block out again
    // here, and repaints it (or the view when its height changed), as Qt's layout does.
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool wraps() const;
    // Lines at the view's width as Qt's plain-text layout makes them; the document's line
    // count and size follow.
    void layoutWrappedBlock(const QTextBlock& block);

    int m_blockCount = 1;  // the document's block count after the last change seen
};
