// QVTextView: turning selections and lines into comments and back, joining a line with the
// next, splitting the current element in two at the caret, duplicating, and the tab that
// bypasses the view's indentation. Line ends are whatever the text holds (CR LF stays two
// characters); a line's range here never includes its line end.
#include "app/Editor/QVTextView.h"

#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Window/QVBeep.h"

#include <QScrollBar>

using platform::NotFound;
using platform::Range;

namespace QVTextViewCommenting {

// What the range methods here answer on failure; callers test it with isNotFound().
constexpr Range NoRange{NotFound, 0};

// Line breaks are left out on purpose: trimming must not reach into another line, and joining
// tests for them separately.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Answers a view into the caller's text, so that text must outlive it. "  ab\t" gives from 2 and
// to 4, hence "ab"; a text of blanks alone gives an empty view.
QStringView trimmedBlanks(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The start of the line that holds `location` (a location inside a CR LF pair, or at the
// end of the text, included).
quint64 lineStart(const platform::TextBuffer& text, quint64 location)
{
    // A location past the end counts as the end, which keeps the reads below in range.
    location = std::min(location, text.length());
    // Between CR and LF the search below would meet the CR and take the LF for the start of a
    // line. In "a\r\nb", location 2 steps back to 1, and the line start is 0.
    if (location > 0 && location < text.length() && text.at(qsizetype(location)) == u'\n'
        && text.at(qsizetype(location) - 1) == u'\r')
        --location;
    // The line starts after the nearest earlier break. With none found, -1 + 1 gives 0, the start
    // of the text.
    return quint64(text.lastIndexOfAny(QVTextView::LineBreakCharacters, qsizetype(location)) + 1);
}

// The search begins at the line's start, not at `location`, so that a location on the LF of a CR
// LF still gives the place of the CR: 1 for location 2 in "a\r\nb".
quint64 lineEnd(const platform::TextBuffer& text, quint64 location)
{
    const qsizetype lineBreak =
        text.indexOfAny(QVTextView::LineBreakCharacters, qsizetype(lineStart(text, location)), text.size());
    return lineBreak < 0 ? text.length() : quint64(lineBreak);
}

// The line end of the text ("\n" when it has none), for a line added at its end.
QString firstLineEnd(const platform::TextBuffer& text)
{
    const qsizetype at = text.indexOfAny(QVTextView::LineBreakCharacters, 0, text.size());
    if (at < 0)
        return QStringLiteral("\n");
    // Copies the break as it stands, both characters of a CR LF: in "a\r\nb" it starts at 1 and
    // the skip answers 3, so two characters are taken.
    return text.mid(at, qsizetype(QVTextView::skipLineBreakAtLocation(text, quint64(at))) - at);
}

}  // namespace QVTextViewCommenting

namespace commenting = QVTextViewCommenting;

// A range over several lines gives one range from the start of the first to the end of the last,
// inner line breaks included.
Range QVTextView::lineRangeWithoutEOLForRange(Range range) const
{
    if (range.isNotFound())
        return commenting::NoRange;
    const platform::TextBuffer& text = m_textStorage->string();
    const quint64 start = commenting::lineStart(text, range.location);
    // The last character decides, so a selection that ends just after a line break does not take
    // in the next line. In "ab\ncd", {0, 3} has its last character at 2 and gives {0, 2}.
    const quint64 last = range.length > 0 ? range.end() - 1 : range.location;
    return Range{start, std::max(commenting::lineEnd(text, last), start) - start};
}

// --- Comments ------------------------------------------------------------------------------------

Range QVTextView::commentRangeBreakUndoCoalescing(Range range, bool breakUndo)
{
    if (range.isNotFound()) {
        qvBeep();
        return commenting::NoRange;
    }
    // The text is read and replaced through the same sanitised range, so that `old` is exactly
    // what the change replaces.
    range = sanitiseRange(range);
    const QString old = m_textStorage->string().substring(range);
    QString text = old;
    // Each marker is tested by itself, past blanks at the edges, so "<!-- a" gets just the end,
    // while "a" becomes "<!-- a -->".
    if (!commenting::trimmedBlanks(text).startsWith(QLatin1String("<!--")))
        text.prepend(QStringLiteral("<!-- "));
    if (!commenting::trimmedBlanks(text).endsWith(QLatin1String("-->")))
        text.append(QStringLiteral(" -->"));
    // Walks over several lines pass false, so that all their lines share one undo step.
    if (breakUndo)
        breakUndoCoalescing();
    // Text that is a comment already stays as it is, without an empty undo step.
    if (text != old && !changeTextInRangeReplacementString(range, text))
        return commenting::NoRange;
    // Five is the length of "<!-- ", so after a newly added opening marker the caret stands before
    // the commented text.
    setSelectedRange(Range{std::min(range.location + 5, m_textStorage->length()), 0});
    // The range of the new text, not the old one; commentEachLineInSelection works out the growth
    // from its length.
    return Range{range.location, quint64(text.size())};
}

void QVTextView::commentSelection()
{
    commentRangeBreakUndoCoalescing(selectedRange(), true);
}

// The location is used as it comes, with no adjustment to the markup around it.
void QVTextView::insertCommentAtBreakUndoCoalescing(quint64 location, bool breakUndo)
{
    if (location == NotFound) {
        qvBeep();
        return;
    }
    if (breakUndo)
        breakUndoCoalescing();
    // The inserted text has two spaces between its markers, and offset 5 is the place between
    // them, ready for typing.
    if (changeTextInRangeReplacementString(Range{location, 0}, QStringLiteral("<!--  -->"))) {
        setSelectedRange(Range{location + 5, 0});
        ensureCursorVisible();
    }
    // Closes the group again, so that what is typed into the comment is undone apart from its
    // insertion.
    if (breakUndo)
        breakUndoCoalescing();
}

void QVTextView::insertComment()
{
    // When no place is found, NotFound passes on and ends in the beep there.
    insertCommentAtBreakUndoCoalescing(nextPotentialCommentLocation(), true);
}

void QVTextView::insertCommentBasedOnSelection()
{
    const Range selection = selectedRange();
    if (!selection.isNotFound() && selection.length > 0)
        commentSelection();
    else
        insertComment();
}

// A marker goes only if the text starts or ends with it, blanks aside, and each is tested
// separately. "<!-- a -->" becomes " a ", and a text without markers is left alone with no undo
// step.
void QVTextView::uncommentRangeBreakUndoCoalescing(Range range, bool breakUndo)
{
    if (range.isNotFound()) {
        qvBeep();
        return;
    }
    range = sanitiseRange(range);
    const QString old = m_textStorage->string().substring(range);
    QString text = old;
    // Only the markers go: the spaces that commenting added stay.
    if (commenting::trimmedBlanks(text).startsWith(QLatin1String("<!--")))
        text.remove(text.indexOf(QLatin1String("<!--")), 4);
    if (commenting::trimmedBlanks(text).endsWith(QLatin1String("-->")))
        text.remove(text.indexOf(QLatin1String("-->")), 3);
    if (breakUndo)
        breakUndoCoalescing();
    if (text != old)
        changeTextInRangeReplacementString(range, text);
    if (breakUndo)
        breakUndoCoalescing();
}

void QVTextView::uncommentAtBreakUndoCoalescing(quint64 location, bool breakUndo)
{
    // NotFound is sorted out before nodeAt is asked, so both a missing location and a missing node
    // end in the beep below.
    const QVXMLNodePtr node = location == NotFound ? nullptr : nodeAt(location);
    if (!node || node->kind() != QVXMLNodeKind::Comment || node->range().isNotFound()) {
        qvBeep();
        return;
    }
    // The node's range covers the markers too, so the caret may stand anywhere inside the comment.
    uncommentRangeBreakUndoCoalescing(node->range(), breakUndo);
}

void QVTextView::uncomment()
{
    uncommentAtBreakUndoCoalescing(selectedRange().location, true);
}

// With a selection the markers are looked for at its edges; with a bare caret the comment node
// around it is looked up.
void QVTextView::uncommentBasedOnSelection()
{
    const Range selection = selectedRange();
    if (selection.isNotFound() || selection.length == 0)
        uncomment();
    else
        uncommentRangeBreakUndoCoalescing(selection, true);
}

// Walks the lines of the selection from the last to the first, so that a changed line never
// moves the lines still to be done; `change` answers the line's new length (NotFound when it
// made none). Answers the sum of the lengths gained (negative: lost).
qint64 QVTextView::forEachLineInSelectionBackwards(const std::function<quint64(Range line)>& change)
{
    // Signed, because uncommenting makes lines shorter.
    qint64 growth = 0;
    const Range selection = selectedRange();
    const Range first = lineRangeWithoutEOLForRange(Range{selection.location, 0});
    // The line that holds the end position counts as well, even when the selection stops right at
    // its start. NotFound is kept as it is, since adding a length to it would give a meaningless
    // location.
    const Range last = lineRangeWithoutEOLForRange(Range{selection.isNotFound() ? NotFound : selection.end(), 0});
    if (first.isNotFound() || last.isNotFound())
        return 0;
    // `first` stays valid for the whole walk, because changes to later lines do not move its
    // start.
    for (Range line = last; line.location >= first.location;) {
        const quint64 length = change(line);
        if (length != NotFound)
            growth += qint64(length) - qint64(line.length);
        // The first line of the text has none before it, and 0 - 1 would wrap round to a huge
        // unsigned location.
        if (line.location == 0)
            break;
        // One before the line's start is the break that ends the previous line, and the line range
        // of that place is the previous line, also when the break is a CR LF.
        line = lineRangeWithoutEOLForRange(Range{line.location - 1, 0});
    }
    return growth;
}

void QVTextView::commentEachLineInSelection()
{
    breakUndoCoalescing();
    const Range selection = selectedRange();
    // Measured before the walk, since commenting each line moves the selection and changes the
    // lengths.
    const Range first = lineRangeWithoutEOLForRange(Range{selection.location, 0});
    const Range last = lineRangeWithoutEOLForRange(Range{selection.isNotFound() ? NotFound : selection.end(), 0});
    if (first.isNotFound() || last.isNotFound()) {
        breakUndoCoalescing();
        return;
    }
    const qint64 growth = forEachLineInSelectionBackwards([this](Range line) {
        // No undo break per line: the breaks around the walk make the whole command one step.
        const Range commented = commentRangeBreakUndoCoalescing(line, false);
        return commented.isNotFound() ? NotFound : commented.length;
    });
    // The old span plus the growth covers the same lines again. For "ab\ncd", each line grows from
    // 2 to 11, so 5 + 18 = 23 characters are selected.
    setSelectedRange(Range{first.location, quint64(qint64(last.end() - first.location) + growth)});
    breakUndoCoalescing();
}

void QVTextView::uncommentEachLineInSelection()
{
    breakUndoCoalescing();
    const Range selection = selectedRange();
    const Range first = lineRangeWithoutEOLForRange(Range{selection.location, 0});
    const Range last = lineRangeWithoutEOLForRange(Range{selection.isNotFound() ? NotFound : selection.end(), 0});
    const qint64 growth = forEachLineInSelectionBackwards([this](Range line) {
        // Uncommenting reports no length, so the change is read off the length of the whole text.
        const quint64 before = m_textStorage->length();
        uncommentRangeBreakUndoCoalescing(line, false);
        // For "<!-- cd -->" in a text of 23 characters, 11 + 16 - 23 = 4, the length of " cd ". An
        // unchanged line answers its own length and adds nothing.
        return quint64(qint64(line.length) + qint64(m_textStorage->length()) - qint64(before));
    });
    // The lines stay selected, as commenting them leaves them.
    if (!first.isNotFound() && !last.isNotFound())
        setSelectedRange(Range{first.location, quint64(qint64(last.end() - first.location) + growth)});
    breakUndoCoalescing();
}

// --- Line operations ---------------------------------------------------------------------------

void QVTextView::joinLineRemovingWhitespace(bool removeWhitespace)
{
    const Range selection = selectedRange();
    if (selection.isNotFound()) {
        qvBeep();
        return;
    }
    const platform::TextBuffer& text = m_textStorage->string();
    const quint64 length = text.length();
    // The caret goes to E only after the change, so that undo brings back the selection.
    const quint64 E = commenting::lineEnd(text, selection.end());
    breakUndoCoalescing();
    if (removeWhitespace) {
        quint64 end = E;
        // Takes blanks and line breaks alike, so empty lines in between vanish too: in "a\n\n  b",
        // E is 1 and `end` reaches 5, which leaves "ab". Blanks before E stay.
        while (
            end < length
            && (commenting::isBlank(text.at(qsizetype(end))) || platform::isLineEnd(text.at(qsizetype(end)).unicode())))
            ++end;
        // Nothing follows the line, so there is nothing to join.
        if (end == E) {
            qvBeep();
            return;
        }
        changeTextInRangeReplacementString(Range{E, end - E}, QString());
    } else {
        // Skipping answers E itself when no break stands there, which is the case on the last
        // line. A CR LF is passed as a whole: 2 becomes 4 in "ab\r\ncd".
        const quint64 afterBreak = skipLineBreakAtLocation(text, E);
        if (afterBreak == E) {
            qvBeep();
            return;
        }
        // Both sides are looked at before the change. A space goes in only where neither has a
        // blank: "a\nb" becomes "a b", and "a \nb" keeps the one blank it has.
        const bool blankBefore = E > 0 && commenting::isBlank(text.at(qsizetype(E) - 1));
        const bool blankAfter = afterBreak < length && commenting::isBlank(text.at(qsizetype(afterBreak)));
        changeTextInRangeReplacementString(Range{E, afterBreak - E},
                                           blankBefore || blankAfter ? QString() : QStringLiteral(" "));
    }
    // E lies before the removed text, so it still marks the join after the change.
    setSelectedRange(Range{E, 0});
    breakUndoCoalescing();
}

void QVTextView::qvSplitCurrentElement()
{
    const Range selection = selectedRange();
    if (selection.isNotFound()) {
        qvBeep();
        return;
    }
    QVXMLNodePtr node = nodeAtCursor(selection);
    if (!node)
        return;
    // A caret in text splits the element around that text.
    if (node->kind() == QVXMLNodeKind::Text)
        node = node->parent();
    const QVXMLElement* element = node ? node->asElement() : nullptr;
    // Inside one of its tags the new pair would land in the middle of markup, so those places are
    // refused, as is an element at level 1.
    if (!element || element->locationIsInOpeningTag(selection.location)
        || element->locationIsInClosingTag(selection.location) || element->level() == 1) {
        qvBeep();
        return;
    }
    const Range opening = element->openingTagRange();
    if (opening.isNotFound() || opening.length == 0) {
        qvBeep();
        return;
    }
    // Both tags are prepared before the first change, while the element and its ranges still
    // describe the text. The opening tag is copied as written, so the second half keeps the
    // attributes.
    const QString closingTag = QStringLiteral("</%1>").arg(element->name());
    const QString openingTag = m_textStorage->string().substring(opening);
    breakUndoCoalescing();
    if (changeTextInRangeReplacementString(Range{selection.location, 0}, closingTag)) {
        // Shifted by the closing tag just inserted. In "<p>ab</p>" with the caret at 4, "</p>"
        // goes in at 4 and "<p>" at 8, which gives "<p>a</p><p>b</p>" with the caret at 11.
        // Selected text ends up between the two elements.
        const quint64 at = selection.end() + quint64(closingTag.size());
        if (changeTextInRangeReplacementString(Range{at, 0}, openingTag))
            setSelectedRange(Range{at + quint64(openingTag.size()), 0});
        ensureCursorVisible();
    }
    breakUndoCoalescing();
}

void QVTextView::qvDuplicate()
{
    const Range selection = selectedRange();
    if (selection.isNotFound())
        return;
    // Kept because setting the selection again may scroll the view.
    const int scrolled = verticalScrollBar()->value();
    const platform::TextBuffer& text = m_textStorage->string();
    Range copied = selection;
    QString copy;
    if (selection.length == 0) {
        // Without a selection the whole line is copied with its line end. In "ab\ncd" with the
        // caret at 4, the line is {3, 2} and the copy becomes "\ncd", since the last line has no
        // end of its own.
        const quint64 start = commenting::lineStart(text, selection.location);
        const quint64 end = skipLineBreakAtLocation(text, commenting::lineEnd(text, selection.location));
        copied = Range{start, end - start};
        copy = text.substring(copied);
        // The last line without a line end gets one, so that the copy is a line of its own.
        if (end == text.length() && !(end > start && platform::isLineEnd(text.at(qsizetype(end) - 1).unicode())))
            copy.prepend(commenting::firstLineEnd(text));
    } else {
        copy = text.substring(selection);
    }
    breakUndoCoalescing();
    // The copy goes in after the original, so the old selection still marks the same text when it
    // is set again below.
    if (changeTextInRangeReplacementString(Range{copied.end(), 0}, copy)) {
        updateSelectedNode();
        setSelectedRange(selection);
        verticalScrollBar()->setValue(scrolled);
    }
    breakUndoCoalescing();
}

// Replaces the selection, or inserts at the caret when it is empty. Unlike qvDuplicate, this
// method does not end the open undo group itself.
void QVTextView::qvInsertTab()
{
    const Range selection = selectedRange();
    if (!selection.isNotFound() && changeTextInRangeReplacementString(selection, QStringLiteral("\t")))
        setSelectedRange(Range{selection.location + 1, 0});
}
