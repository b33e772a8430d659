// QVTextView: changes of many ranges at once (re-indenting, replacing all, formatting) as one
// change and one undo step, without a document edit per range (TextChangePoint's bulk path).
//
// The undo step holds the span's old text and replaces the span's new text with it: one
// replacement, which the change point shows by reading the document again from the span on.
#include "app/Editor/QVTextView.h"

using platform::Range;

bool QVTextView::changeTextInRangesInBulk(const std::vector<Range>& ranges, const QStringList& strings)
{
    return m_changePoint->changeTextInRangesInBulk(ranges, strings);
}

bool QVTextView::shouldChangeTextInSpanToLength(Range span, quint64 newLength)
{
    if (isReadOnly())
        return false;
    const std::vector<Range> selection = selectedRanges();
    const QString old = m_textStorage->string().substring(span);
    const Range inserted{span.location, newLength};
    QVTextViewUndoManager* undo = textViewUndoManager();
    undo->prepareWithMultiStepInvocationTarget(this).forwardInvocation(
        [this, selection] { setSelectedRanges(selection); });
    undo->prepareWithMultiStepInvocationTarget(this).forwardInvocation(
        [this, inserted, old] { undoableReplaceCharactersInRangeWithString(inserted, old); });
    invalidateLineNumberCacheForSortedRanges({span});
    return true;
}
