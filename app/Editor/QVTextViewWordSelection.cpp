// QVTextView: selecting the word at the caret (the window's select-word command).
#include "app/Editor/QVTextView.h"

using platform::Range;

namespace {

// Letters, digits, marks and the underscore make words (a hyphen or a dot separates them).
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

}  // namespace

void QVTextView::selectWord()
{
    breakUndoCoalescing();
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return;
    const quint64 length = m_textStorage->length();
    quint64 start = selection.location;
    quint64 end = selection.end();
    while (start > 0 && isWordCharacter(characterAt(start - 1)))
        --start;
    while (end < length && isWordCharacter(characterAt(end)))
        ++end;
    // Between words the character at the caret is the "word".
    if (start == end && end < length)
        ++end;
    setSelectedRange(Range{start, end - start});
}
