// The plain-text layout of the text view's document, with one difference: a block whose
// formats changed (the highlighter's setFormats and markContentsDirty) repaints that block
// only. Qt reports such a change as the block's length removed and added again, and its
// plain-text layout repaints a single block only when both ends of that doubled range lie
// in it, so every re-coloured block would otherwise repaint the whole view.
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
};
