// The plain-text layout of the text view's document, with one difference: a change whose new
// text lies in one block lays out and repaints that block only. Qt reports a block whose
// formats changed (the highlighter's setFormats, markContentsDirty) as the block's length
// removed and added again, also when merged with the keystroke that changed the block, and
// its plain-text layout repaints a single block only when both ends of the reported range lie
// in it, so every re-coloured block would otherwise lay out the blocks after it and repaint
// the whole view.
//
// Threads: the main thread, with its document.
#pragma once

#include <QPlainTextDocumentLayout>

class QVTextViewLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit QVTextViewLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    // The removed length Qt's layout is told of: none when the new text lies in the block the
    // change starts in (it holds no line end, so whatever was removed lay there too, or the
    // block count changed, which the layout sees on its own).
    int reportedRemovedLength(int from, int charsRemoved, int charsAdded) const;
};
