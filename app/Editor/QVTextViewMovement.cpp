// QVTextView: caret movement and deleting backwards. Every move and every Backspace ends the
// open undo group, so that typing after a move is an undo step of its own. Moving over a
// bracket flashes its partner; Home and End go to the ends of the logical line (never of a
// wrapped row); Backspace between the two characters of an empty pair removes both, in one step.
#include "app/Editor/QVTextView.h"

#include "app/Editor/QVFindReplacePanel.h"
#include "app/Editor/QVTextViewWindowController.h"

#include <QKeyEvent>
#include <QTextBlock>

using platform::NotFound;
using platform::Range;

namespace {

// The order counts: `open` is the character before the caret and `close` the one after it, so ")"
// before "(" is no pair. A quote pairs with the same quote.
bool isEmptyPair(QChar open, QChar close)
{
    // Openers stand at even places, each with its closer right after it. The loop below steps by
    // two for that reason; a step of one would also take ")<" for a pair.
    static const QString pairs = QStringLiteral("()<>[]{}''\"\"");
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == open && pairs[i + 1] == close)
            return true;
    return false;
}

}  // namespace

namespace {

// After a move from `from`: the character passed over flashes its partner.
void flashPassedBracket(QVTextView& view, quint64 from, bool left)
{
    // The view has moved already, so its selection gives the new place, while `from` was read
    // before the move.
    const quint64 to = view.selectedRange().location;
    // An equal location means that no character was passed: the caret was at an end of the text,
    // or moveLeft put it at the start of a selection, where `from` was too.
    if (to == from || to == NotFound || from == NotFound)
        return;
    // A caret stands before the character of its own index. Moving left from 5 to 4 and moving
    // right from 4 to 5 both pass character 4, which is the smaller of the two locations.
    const quint64 location = left ? to : from;
    const platform::TextBuffer& text = view.textStorage().string();
    if (location >= text.length())
        return;
    // Openers look forward for their partner and closers look back. Quotes have no case here,
    // since the same character opens and closes.
    switch (text.at(qsizetype(location)).unicode()) {
    case u'(': view.flashMatchingClosingParenthesisForOpeningParenthesisAtAutoInsertClosingParenthesis(location, false); break;
    case u'<': view.flashMatchingClosingBracketForOpeningBracketAtAutoInsertClosingBracket(location, false); break;
    case u'[':
        view.flashMatchingClosingSquareBracketForOpeningSquareBracketAtAutoInsertClosingSquareBracket(location, false);
        break;
    case u'{':
        view.flashMatchingClosingCurlyBracketForOpeningCurlyBracketAtAutoInsertClosingCurlyBracket(location, false);
        break;
    case u')': view.flashMatchingOpeningParenthesisForClosingParenthesisAt(location); break;
    case u'>': view.flashMatchingOpeningBracketForClosingBracketAt(location); break;
    case u']': view.flashMatchingOpeningSquareBracketForClosingSquareBracketAt(location); break;
    case u'}': view.flashMatchingOpeningCurlyBracketForClosingCurlyBracketAt(location); break;
    default: break;
    }
}

}  // namespace

// With a selection the caret goes to its start and no further: 3 to 7 selected gives 3. Without
// one it steps back by one character.
void QVTextView::moveLeft()
{
    breakUndoCoalescing();
    // Read before the cursor moves, as flashPassedBracket compares it with the place after the
    // move.
    const quint64 from = selectedRange().location;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.setPosition(cursor.selectionStart());
    else
        cursor.movePosition(QTextCursor::PreviousCharacter);
    // textCursor() hands out a copy, so the view's caret stays where it was until the copy is set
    // back.
    setTextCursor(cursor);
    flashPassedBracket(*this, from, true);
}

// The mirror of moveLeft: a selection from 3 to 7 collapses to 7.
void QVTextView::moveRight()
{
    breakUndoCoalescing();
    const quint64 from = selectedRange().location;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.setPosition(cursor.selectionEnd());
    else
        cursor.movePosition(QTextCursor::NextCharacter);
    setTextCursor(cursor);
    flashPassedBracket(*this, from, false);
}

namespace {

// Shared by the four Home and End commands. `mode` decides about the selection: MoveAnchor drops
// it, KeepAnchor leaves the anchor in place and so extends or shrinks it.
void moveInBlock(QVTextView& view, QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode)
{
    view.breakUndoCoalescing();
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(operation, mode);
    view.setTextCursor(cursor);
}

}  // namespace

void QVTextView::moveToBeginningOfLine()
{
    moveInBlock(*this, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor);
}

void QVTextView::moveToEndOfLine()
{
    moveInBlock(*this, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor);
}

void QVTextView::moveToBeginningOfLineAndModifySelection()
{
    moveInBlock(*this, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
}

void QVTextView::moveToEndOfLineAndModifySelection()
{
    moveInBlock(*this, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
}

// Selects every line the selection touches, line ends included, so that deleting the result leaves
// no empty line behind unless it was the last.
void QVTextView::selectLine()
{
    breakUndoCoalescing();
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return;
    const platform::TextBuffer& text = m_textStorage->string();
    const quint64 start = startOfCurrentLineFromLocation(text, selection.location);
    // The last selected character counts, not the position after it. In "abcd\nef" a selection
    // from 0 to 5 ends at the start of the second line; 5 - 1 = 4 is the line break, so the second
    // line stays out.
    const quint64 last = selection.length > 0 ? selection.end() - 1 : selection.location;
    const quint64 next = startOfNextLineFromLocation(text, last);
    // No next line means that the selection reaches the last one, which then runs to the end of
    // the text.
    const quint64 end = next == NotFound ? text.length() : next;
    setSelectedRange(Range{start, end - start});
}

void QVTextView::deleteBackward()
{
    // Deleting backwards is a step of its own: it ends the open undo group, as a move does.
    breakUndoCoalescing();
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return;
    // A selection is removed as it is; the rules for pairs and for two-unit characters below
    // concern a bare caret.
    if (selection.length > 0) {
        changeTextInRangeReplacementString(selection, QString());
        return;
    }
    const quint64 caret = selection.location;
    if (caret == 0)
        return;
    const platform::TextBuffer& text = m_textStorage->string();
    // One unit before the caret by default; the branches below widen this where one unit would
    // split a character or a line end.
    Range removed{caret - 1, 1};
    // With the caret at 1 in "()", the closer at 1 goes first and then `removed`, which is {0, 1}.
    // Removing the later character first keeps the earlier index right. If the first change is
    // refused, the opener stays too.
    if (caret < text.length() && isEmptyPair(text.at(qsizetype(caret - 1)), text.at(qsizetype(caret)))) {
        // The closing character first, then the opening one: two changes of one undo step,
        // each of one character, as the edit engine meets any typed deletion.
        if (!changeTextInRangeReplacementString(Range{caret, 1}, QString()))
            return;
    } else if (caret >= 2 && text.at(qsizetype(caret - 1)).isLowSurrogate()
               && text.at(qsizetype(caret - 2)).isHighSurrogate()) {
        // A character beyond the basic plane takes two UTF-16 units. Removing the low one alone
        // would leave half a character in the text.
        removed = Range{caret - 2, 2};
    } else if (caret >= 2 && text.at(qsizetype(caret - 1)) == u'\n' && text.at(qsizetype(caret - 2)) == u'\r') {
        removed = Range{caret - 2, 2};  // a CR LF is one line end
    }
    // The caret is set only after a change that went through, at the place where the removed text
    // began.
    if (changeTextInRangeReplacementString(removed, QString()))
        setSelectedRange(Range{removed.location, 0});
}

// Answers whether the key was used up; false leaves it to the caller. Backspace counts with no
// modifier but Shift, and in a read-only view it falls through. A Backspace at the start of the
// text changes nothing but still answers true.
bool QVTextView::performMovementKey(QKeyEvent* event)
{
    if (event == QKeySequence::MoveToPreviousChar)
        moveLeft();
    else if (event == QKeySequence::MoveToNextChar)
        moveRight();
    else if (event == QKeySequence::MoveToStartOfLine)
        moveToBeginningOfLine();
    else if (event == QKeySequence::MoveToEndOfLine)
        moveToEndOfLine();
    else if (event == QKeySequence::SelectStartOfLine)
        moveToBeginningOfLineAndModifySelection();
    else if (event == QKeySequence::SelectEndOfLine)
        moveToEndOfLineAndModifySelection();
    else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier) && !isReadOnly())
        deleteBackward();
    else
        return false;
    ensureCursorVisible();
    return true;
}

// --- Find panel -----------------------------------------------------------------------------

QVFindReplacePanel* QVTextView::findPanel()
{
    // Made at the first request and then kept, so that later actions meet the same panel.
    if (!m_findPanel)
        m_findPanel = new QVFindReplacePanel(this);
    return m_findPanel;
}

// Replacing all is framed by calls to the window controller: automatic markup is off and the
// activity label is up while the panel works. Other tags go straight to the panel.
void QVTextView::performFindPanelAction(int tag)
{
    QVFindReplacePanel* panel = findPanel();
    const bool replacingAll = tag == QVFindReplacePanel::ReplaceAll || tag == QVFindReplacePanel::ReplaceAllInSelection;
    // A view without a controller still replaces, just without the label and the markup pause.
    if (replacingAll && m_documentWindowController) {
        m_documentWindowController->disableAutomaticMarkup();
        m_documentWindowController->setSynchronousActivityLabel(QStringLiteral("Replacing..."));
        m_documentWindowController->synchronousActivityDidProgressToStageOf(-1, -1);
    }
    // Keeps the replacements out of an undo group that typing left open.
    if (replacingAll)
        breakUndoCoalescing();
    panel->performAction(tag);
    // The same test as before the action, so that each disableAutomaticMarkup is met by an
    // enableAutomaticMarkup.
    if (replacingAll && m_documentWindowController) {
        m_documentWindowController->enableAutomaticMarkup(true);
        m_documentWindowController->synchronousActivityDidProgressToStageOf(0, 0);
    }
}
