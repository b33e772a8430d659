// QVTextView: typed keys, input-method commits, pastes and drops become model changes through
// the change point before Qt's document sees them, with Qt's own rules for what each editing
// key removes. Keys that change no text (moving, selecting, copying) stay with Qt.
//
// Undo groups: typing and the deleting keys join the open group; a caret move (a key that
// changes no text, a click) ends it, and a paste, cut or drop is an undo step of its own.
#include "app/Editor/QVTextView.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QTextBlock>

using platform::Range;

Range QVTextView::modelRangeForViewCursor(const QTextCursor& cursor) const
{
    const int start = cursor.selectionStart();
    return m_textStorage->positionMap().modelRangeForViewRange(
        Range{quint64(start), quint64(cursor.selectionEnd() - start)});
}

bool QVTextView::replaceViewRange(int from, int to, const QString& text)
{
    const Range range = m_textStorage->positionMap().modelRangeForViewRange(
        Range{quint64(from), quint64(std::max(to - from, 0))});
    // Typed and pasted text takes the typing attributes, as the platform's views do.
    const platform::TextAttributes attributes = m_typingAttributes;
    if (!m_changePoint->changeTextInRangesReplacementStrings({range}, QStringList{text}, &attributes))
        return false;
    setSelectedRange(Range{range.location + quint64(text.size()), 0});
    ensureCursorVisible();
    return true;
}

bool QVTextView::deleteViewRange(int from, int to)
{
    return from < to && replaceViewRange(from, to, QString());
}

bool QVTextView::isAcceptableTextInput(const QKeyEvent* event) const
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Control chords are commands, unless Alt makes them AltGr characters.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return false;
    const QChar c = text.at(0);
    return c.isPrint() || c == u'\t' || c.isSurrogate() || c.category() == QChar::Other_PrivateUse
           || c.category() == QChar::Other_Format;
}

bool QVTextView::handleEditingKey(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    const bool selection = cursor.hasSelection();
    if (event == QKeySequence::Undo) {
        textViewUndoManager()->undo();
        return true;
    }
    if (event == QKeySequence::Redo) {
        textViewUndoManager()->redo();
        return true;
    }
    if (event == QKeySequence::InsertParagraphSeparator || event == QKeySequence::InsertLineSeparator) {
        // A new line is an LF, whatever the document's other lines end with.
        replaceViewRange(cursor.selectionStart(), cursor.selectionEnd(), QStringLiteral("\n"));
        return true;
    }
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if (backspace || event == QKeySequence::Delete || event == QKeySequence::DeleteStartOfWord
        || event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteEndOfLine
        || event == QKeySequence::DeleteCompleteLine) {
        if (!selection) {
            const int position = cursor.position();
            if (backspace) {
                // One code point back, a surrogate pair whole.
                int start = position - 1;
                if (start > 0 && document()->characterAt(start).isLowSurrogate()
                    && document()->characterAt(start - 1).isHighSurrogate())
                    --start;
                cursor.setPosition(std::max(start, 0), QTextCursor::KeepAnchor);
            } else if (event == QKeySequence::Delete) {
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            } else if (event == QKeySequence::DeleteStartOfWord) {
                cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            } else if (event == QKeySequence::DeleteEndOfWord) {
                cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            } else if (event == QKeySequence::DeleteEndOfLine) {
                const QTextBlock block = cursor.block();
                if (position == block.position() + block.length() - 1)
                    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                else
                    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            } else {
                cursor.movePosition(QTextCursor::StartOfBlock);
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            }
        }
        deleteViewRange(cursor.selectionStart(), cursor.selectionEnd());
        return true;
    }
    if (isAcceptableTextInput(event)) {
        int end = cursor.selectionEnd();
        if (overwriteMode() && !selection && !cursor.atBlockEnd()) {
            QTextCursor next = cursor;
            next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            end = next.selectionEnd();
        }
        replaceViewRange(cursor.selectionStart(), end, event->text());
        return true;
    }
    return false;
}

void QVTextView::keyPressEvent(QKeyEvent* event)
{
    m_changePoint->flushPendingViewEdits();
    // Modifier keys show and hide links and end an Alt-hover selection; a command key first
    // clears those highlights (QVTextViewLinks.cpp).
    if (isModifierKey(event->key())) {
        const Qt::KeyboardModifiers held = event->modifiers();
        flagsChanged(event->key() == Qt::Key_Control ? held | Qt::ControlModifier
                     : event->key() == Qt::Key_Alt   ? held | Qt::AltModifier
                     : event->key() == Qt::Key_Shift ? held | Qt::ShiftModifier
                     : event->key() == Qt::Key_Meta  ? held | Qt::MetaModifier
                                                     : held);
    } else if (event->text().isEmpty() || !event->text().at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        clearHighlighting();
    }
    keyDown(event);  // the typing aids around interpretKeyEvent (QVTextViewTyping.cpp)
}

void QVTextView::interpretKeyEvent(QKeyEvent* event)
{
    // Copy, cut and the moves with their own rules (QVTextViewClipboard.cpp,
    // QVTextViewMovement.cpp) come before Qt's handling.
    if (performClipboardKey(event) || performMovementKey(event)) {
        event->accept();
        return;
    }
    if (!isReadOnly() && handleEditingKey(event)) {
        event->accept();
        return;
    }
    if (!isModifierKey(event->key()))
        breakUndoCoalescing();
    QPlainTextEdit::keyPressEvent(event);
}

bool QVTextView::isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

void QVTextView::mousePressEvent(QMouseEvent* event)
{
    breakUndoCoalescing();
    if (mouseDownOnNodeOrLink(event))  // Alt- and Ctrl-clicks (QVTextViewLinks.cpp)
        return;
    QPlainTextEdit::mousePressEvent(event);
}

void QVTextView::inputMethodEvent(QInputMethodEvent* event)
{
    m_changePoint->flushPendingViewEdits();
    // Composing text is held by Qt, never by the document: markups wait while it is there.
    m_hasMarkedText = !event->preeditString().isEmpty();
    if (isReadOnly() || (event->commitString().isEmpty() && event->replacementLength() == 0)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The commit replaces the selection, or the range given relative to the caret, as one
    // change. The preedit stays with Qt (it is never part of the document).
    const QTextCursor cursor = textCursor();
    int from = cursor.selectionStart();
    int to = cursor.selectionEnd();
    if (!cursor.hasSelection()) {
        from = std::clamp(cursor.position() + event->replacementStart(), 0, document()->characterCount() - 1);
        to = std::clamp(from + event->replacementLength(), from, document()->characterCount() - 1);
    }
    replaceViewRange(from, to, event->commitString());
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&preedit);
    event->accept();
}

void QVTextView::insertFromMimeData(const QMimeData* source)
{
    m_changePoint->flushPendingViewEdits();
    if (isReadOnly() || !source || !source->hasText())
        return;
    // The pasted text as it is, line ends included.
    const QTextCursor cursor = textCursor();
    breakUndoCoalescing();
    replaceViewRange(cursor.selectionStart(), cursor.selectionEnd(), source->text());
    breakUndoCoalescing();
}

void QVTextView::dropEvent(QDropEvent* event)
{
    m_changePoint->flushPendingViewEdits();
    const QTextCursor selection = textCursor();
    const bool movingOwnText = event->source() == viewport() || event->source() == this;
    if (isReadOnly() || !movingOwnText || event->dropAction() != Qt::MoveAction || !selection.hasSelection()
        || !event->mimeData()->hasText()) {
        QPlainTextEdit::dropEvent(event);  // inserts through insertFromMimeData
        return;
    }
    // A move inside the view is one change of two ranges; the drop is then reported as a
    // copy, so that the drag's source does not remove the text a second time.
    const int target = cursorForPosition(event->position().toPoint()).position();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (target >= selection.selectionStart() && target <= selection.selectionEnd())
        return;
    const Range source = modelRangeForViewCursor(selection);
    const quint64 at = m_textStorage->positionMap().modelPositionForViewPosition(quint64(target));
    const QString text = m_textStorage->string().substring(source);
    breakUndoCoalescing();
    const bool moved =
        m_changePoint->changeTextInRangesReplacementStrings({source, Range{at, 0}}, QStringList{QString(), text});
    breakUndoCoalescing();
    if (!moved)
        return;
    const quint64 start = at > source.location ? at - source.length : at;
    setSelectedRange(Range{start, quint64(text.size())});
}
