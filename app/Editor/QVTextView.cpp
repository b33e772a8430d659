/*
 * Keeps the editor's text in a text storage (the model) and shows it through a QTextDocument (the
 * view), with a change point between the two. An undoable edit goes to the change point, whose
 * gate is this view: the should-change methods record the reversing steps while the old text is
 * still there. Ranges passed to and from the methods are in model units, and the storage's
 * position map turns them into view units where a Qt cursor is involved. Further selected ranges
 * are kept beside Qt's single cursor and are dropped as soon as the text or the selection changes
 * by another way.
 */
#include "app/Editor/QVTextView.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Editor/QVTextViewWrapLayout.h"
#include "app/Editor/QVTextViewWindowController.h"

#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <numeric>

using platform::NotFound;
using platform::Range;

QVTextView::QVTextView(QWidget* parent, const QString& text) : QPlainTextEdit(parent)
{
    // The initial state of a view made in code and of one loaded from an interface file:
    // current-line highlight and Command-key links on, lines wrapped at any character.
    m_textStorage = std::make_unique<platform::TextStorage>(text);
    // A re-coloured block repaints itself only (QVTextViewLayout); wrapped blocks are laid out
    // without Qt's widest-line pass (QVTextViewWrapLayout); the view owns the document.
    auto* viewDocument = new QTextDocument(this);
    // Has to run before setDocument, while document() still gives the document the widget was
    // created with.
    viewDocument->setDefaultFont(document()->defaultFont());
    // QPlainTextEdit::setDocument turns down a document whose layout is not a plain-text one, so
    // the layout goes in first.
    viewDocument->setDocumentLayout(new QVTextViewWrapLayout(viewDocument));
    setDocument(viewDocument);
    // The change point and the highlighter are bound to the document current at this moment, so
    // they are made after setDocument.
    m_changePoint = std::make_unique<platform::TextChangePoint>(*m_textStorage, *document());
    m_changePoint->setGate(this);
    m_highlighter = std::make_unique<platform::TextHighlighter>(*m_textStorage, *document(), m_changePoint.get());
    m_textStorage->addObserver(this);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // A selection made any other way ends a multiple selection.
    const auto dropExtraRanges = [this] {
        // setSelectedRanges moves the cursor itself, and the signals from that must not count as a
        // selection made another way.
        if (m_settingSelectedRanges || m_extraSelectedRanges.empty())
            return;
        m_extraSelectedRanges.clear();
        showExtraSelectedRanges();
    };
    // Both signals are needed: moving a bare caret changes the position without changing any
    // selection.
    connect(this, &QPlainTextEdit::selectionChanged, this, dropExtraRanges);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, dropExtraRanges);
    // The line highlight follows the caret; links and Alt-hover follow the pointer.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateSelectedLine(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { updateSelectedLine(); });
    // Without tracking, Qt delivers mouse moves only while a button is held down.
    viewport()->setMouseTracking(true);

    installLoadingGuard();
}

QVTextView::~QVTextView()
{
    // Members are destroyed after this body, so the storage still exists here and can let go of
    // its pointer to the view.
    m_textStorage->removeObserver(this);
}

void QVTextView::setQVDocumentWindowController(QVTextViewWindowController* controller)
{
    m_documentWindowController = controller;
}

void QVTextView::setString(const QString& text)
{
    // Writes straight to the storage, so no undo step is recorded and a read-only view can be
    // filled too.
    m_textStorage->replaceCharacters(Range{0, m_textStorage->length()}, text);
    invalidateLineNumberCacheForSortedRanges({});
    setSelectedRange(Range{0, 0});
}

bool QVTextView::changeTextInRangeReplacementString(Range range, const QString& string)
{
    return m_changePoint->changeTextInRangeReplacementString(range, string);
}

bool QVTextView::changeTextInRangesReplacementStrings(const std::vector<Range>& ranges, const QStringList& strings)
{
    return m_changePoint->changeTextInRangesReplacementStrings(ranges, strings);
}

bool QVTextView::changeTextInRangeReplacementStringRegisterUndoAction(Range range, const QString& string,
                                                                     bool registerUndo)
{
    // Without an undo step of its own the change still passes the should-change call, which
    // refuses it in a read-only view and records its shift in length, so that older steps can find
    // their text again.
    if (registerUndo)
        return changeTextInRangeReplacementString(range, string);
    // Past the change point's gate, which would register an undo of its own.
    if (range.isNotFound() || range.end() > m_textStorage->length()
        || !shouldChangeTextInRangeReplacementStringRegisterUndoAction(range, string, false))
        return false;
    m_changePoint->flushPendingViewEdits();
    m_textStorage->replaceCharacters(range, string);
    didChangeText();
    return true;
}

// --- Selection ------------------------------------------------------------------------------

Range QVTextView::selectedRange() const
{
    // Start and end come ordered whichever way the user dragged, so the direction of the selection
    // is lost.
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    return m_textStorage->positionMap().modelRangeForViewRange(
        Range{quint64(start), quint64(cursor.selectionEnd() - start)});
}

void QVTextView::setSelectedRange(Range range)
{
    if (range.isNotFound())
        return;
    // The location is limited first, because the room left for the length depends on it; the
    // subtraction then cannot wrap below zero.
    const quint64 length = m_textStorage->length();
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    const Range view = m_textStorage->positionMap().viewRangeForModelRange(range);
    // Must come before the cursor is placed: QTextCursor::setPosition refuses a position past the
    // document's end and leaves the cursor where it was.
    finishLoadingTextForViewEnd(view.end());
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(view.location));
    cursor.setPosition(int(view.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

std::vector<Range> QVTextView::selectedRanges() const
{
    // The cursor's own range comes first, the order setSelectedRanges expects, so the result can
    // be handed back to it as the undo steps do.
    std::vector<Range> ranges{selectedRange()};
    ranges.insert(ranges.end(), m_extraSelectedRanges.begin(), m_extraSelectedRanges.end());
    return ranges;
}

void QVTextView::setSelectedRanges(const std::vector<Range>& ranges)
{
    if (ranges.empty())
        return;
    m_settingSelectedRanges = true;
    m_extraSelectedRanges.clear();
    // The first range becomes Qt's real selection. If it is NotFound, setSelectedRange returns at
    // once and the present selection stays the main one.
    setSelectedRange(ranges.front());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (!ranges[i].isNotFound())
            m_extraSelectedRanges.push_back(sanitiseRange(ranges[i]));
    m_settingSelectedRanges = false;
    showExtraSelectedRanges();
}

void QVTextView::textStorageDidReplaceCharacters(platform::TextStorage&, const platform::TextStorageReplacement&)
{
    // The further ranges named the text before the change.
    if (m_extraSelectedRanges.empty())
        return;
    m_extraSelectedRanges.clear();
    showExtraSelectedRanges();
}

void QVTextView::showExtraSelectedRanges()
{
    QList<QTextEdit::ExtraSelection> selections;
    for (const Range& range : m_extraSelectedRanges) {
        const Range view = m_textStorage->positionMap().viewRangeForModelRange(range);
        finishLoadingTextForViewEnd(view.end());
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(int(view.location));
        selection.cursor.setPosition(int(view.end()), QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    // Replaces the whole list, so with no further ranges this call erases those drawn before.
    setExtraSelections(selections);
}

// --- Undoable edits -------------------------------------------------------------------------

bool QVTextView::shouldChangeTextInRangesReplacementStrings(const std::vector<Range>& ranges,
                                                            const QStringList& strings)
{
    return shouldChangeTextInRangesReplacementStringsRegisterUndoAction(ranges, strings, true);
}

bool QVTextView::shouldChangeTextInRangeReplacementString(Range range, const QString& string)
{
    return shouldChangeTextInRangesReplacementStringsRegisterUndoAction({range}, QStringList{string}, true);
}

bool QVTextView::shouldChangeTextInRangeReplacementStringRegisterUndoAction(Range range, const QString& string,
                                                                            bool registerUndo)
{
    return shouldChangeTextInRangesReplacementStringsRegisterUndoAction({range}, QStringList{string}, registerUndo);
}

// Called before the text changes, since it reads what each range holds now. Steps are recorded
// from the highest location down and undone last first, so undo runs from the lowest up, and each
// range is valid once those below it are restored. Example: in "abcdef", {1,1} becomes "XX" and
// {4,1} becomes "Y", giving "aXXcdYf". Undo puts "b" at {1,2}, giving "abcdYf", then "e" at {4,1},
// giving "abcdef".
bool QVTextView::shouldChangeTextInRangesReplacementStringsRegisterUndoAction(const std::vector<Range>& ranges,
                                                                              const QStringList& strings,
                                                                              bool registerUndo)
{
    if (isReadOnly())
        return false;
    // Ascending location, NotFound last; each range keeps the string of its index.
    std::vector<size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ranges[a].location < ranges[b].location; });
    // Taken before the change, so that undo brings back the selection the user had then.
    const std::vector<Range> selection = selectedRanges();
    QVTextViewUndoManager* undo = textViewUndoManager();
    for (auto i = order.rbegin(); i != order.rend(); ++i) {
        const Range range = ranges[*i];
        // A range without a place or without a string of its own gets no undo step.
        if (range.isNotFound() || *i >= size_t(strings.size()))
            continue;
        const QString old = m_textStorage->string().substring(range);
        // Where the new text will stand, which is the range undo has to replace by the old text.
        const Range inserted{range.location, quint64(strings[qsizetype(*i)].size())};
        if (registerUndo) {
            // Recorded before the replacement and therefore undone after it: the selection can
            // only be set once the text it refers to is back.
            undo->prepareWithMultiStepInvocationTarget(this).forwardInvocation(
                [this, selection] { setSelectedRanges(selection); });
            undo->prepareWithMultiStepInvocationTarget(this).forwardInvocation(
                [this, inserted, old] { undoableReplaceCharactersInRangeWithString(inserted, old); });
        } else {
            // Undoing this step leaves the text alone and only notes how far it had shifted.
            undo->prepareWithMultiStepInvocationTarget(this).forwardInvocation(
                [this, inserted, old] { undoableRegisterReplacementOfCharactersInRangeWithString(inserted, old); });
        }
    }
    std::vector<Range> sorted;
    for (const size_t i : order)
        sorted.push_back(ranges[i]);
    invalidateLineNumberCacheForSortedRanges(sorted);
    return true;
}

void QVTextView::didChangeText()
{
    ensureCursorVisible();
}

void QVTextView::undoableReplaceCharactersInRangeWithString(Range range, const QString& string)
{
    // The recorded range may be out of date if changes without undo were made after it. Their
    // steps, undone just before this one, have left adjustments that map the range to where its
    // text stands now.
    QVRange mapped = QVRangeFromNSRange(range);
    if (m_rangeAdjustments && m_rangeAdjustments->count() > 0) {
        mapped.firstAdjustment = m_rangeAdjustments->recordAtIndex(0).firstAdjustment;
        mapped = m_rangeAdjustments->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(mapped, false, false);
        mapped.firstAdjustment = -1;
    }
    clearRangeAdjustments();
    if (mapped.length < 0)
        return;  // the text the step referred to is gone
    // Goes through the change point again, so the gate records the reverse of this replacement,
    // which serves as the redo.
    changeTextInRangeReplacementString(NSRangeFromQVRange(mapped), string);
}

void QVTextView::undoableRegisterReplacementOfCharactersInRangeWithString(Range range, const QString& string)
{
    // `range` is where the new text stood and `string` is the text it replaced. Five characters
    // put in place of two give a shift of 3; a deletion gives a negative one.
    const qint64 shift = qint64(range.length) - qint64(string.size());
    addRangeAdjustment(QVMakeRange(range.location, qint32(shift)));
}

void QVTextView::addRangeAdjustment(const QVRange& adjustment)
{
    // A change that kept the length moves nothing, so it needs no record.
    if (adjustment.length == 0)
        return;
    if (!m_rangeAdjustments)
        m_rangeAdjustments = std::make_unique<QVRangeAdjustments>();
    m_rangeAdjustments->addRangeAdjustment(adjustment);
}

void QVTextView::clearRangeAdjustments()
{
    m_rangeAdjustments.reset();
}

QVRange QVTextView::adjustedRangeForRange(const QVRange& range) const
{
    // No list exists until a first shift is noted, and until then ranges stand as they are.
    if (!m_rangeAdjustments)
        return range;
    return m_rangeAdjustments->adjustedRangeForRangeMergeOnOverlapAtStartMergeOnOverlapAtEnd(range, false, false);
}

QVTextViewUndoManager* QVTextView::textViewUndoManager()
{
    // Made on first use, and made anew, with no steps, when asked for after
    // removeTextViewUndoManager.
    if (!m_undoManager)
        m_undoManager = std::make_unique<QVTextViewUndoManager>();
    return m_undoManager.get();
}

void QVTextView::removeTextViewUndoManager()
{
    // The view owns the manager, so pointers obtained from textViewUndoManager earlier are no
    // longer valid after this.
    m_undoManager.reset();
}

void QVTextView::breakUndoCoalescing()
{
    textViewUndoManager()->endActiveUndoGroup();
}

void QVTextView::textStorageDidChangeAttributes(platform::TextStorage& storage, Range range)
{
    // Colours are shown as the visible blocks are painted: only the visible blocks the change
    // touched need a paint (a keystroke's fragment is a line or two, not the screen).
    viewport()->update(visibleRectOfModelRange(storage, range));
}

// --- Node lookups ---------------------------------------------------------------------------

QVXMLRef<QVXMLNode> QVTextView::nodeAt(quint64 location) const
{
    // An empty text has no character to carry the node attribute, so the typing attributes are
    // asked instead; without a value there the result is null.
    if (m_textStorage->isEmpty()) {
        const auto value = m_typingAttributes.value(QVXMLNodeAttributeName).value<std::shared_ptr<QVXMLStringAttribute>>();
        return value ? value->node() : nullptr;
    }
    return QVAttributedStringExtensions::nodeAt(*m_textStorage, location);
}

QVXMLRef<QVXMLNode> QVTextView::nodeForCharacterAt(quint64 location) const
{
    if (m_textStorage->isEmpty())
        return nodeAt(location);
    return QVAttributedStringExtensions::nodeForCharacterAt(*m_textStorage, location);
}

QVXMLRef<QVXMLNode> QVTextView::nodeAtCursor() const
{
    return nodeAtCursor(selectedRange());
}

QVXMLRef<QVXMLNode> QVTextView::nodeAtCursor(Range range) const
{
    if (m_textStorage->isEmpty())
        return nodeAt(range.location);
    return QVAttributedStringExtensions::nodeAtCursor(*m_textStorage, range);
}

QVXMLRef<QVXMLElement> QVTextView::elementAt(quint64 location) const
{
    // The element lookups go straight to the storage and, unlike nodeAt, do not turn to the typing
    // attributes when the text is empty.
    return QVAttributedStringExtensions::elementAt(*m_textStorage, location);
}

QVXMLRef<QVXMLElement> QVTextView::elementForCharacterAt(quint64 location) const
{
    return QVAttributedStringExtensions::elementForCharacterAt(*m_textStorage, location);
}

QVXMLRef<QVXMLElement> QVTextView::elementAtCursor() const
{
    return QVAttributedStringExtensions::elementAtCursor(*m_textStorage, selectedRange());
}

QVXMLRef<QVXMLNode> QVTextView::CDATANodeAt(quint64 location) const
{
    if (location == NotFound)
        return nullptr;
    const QVXMLRef<QVXMLNode> node = nodeAt(location);
    if (!node || node->kind() != QVXMLNodeKind::Text)
        return nullptr;
    const Range range = node->range();
    if (range.isNotFound())
        return nullptr;
    // A CDATA section has the kind Text like ordinary text, so it is told apart by the nine
    // characters its source begins with.
    return m_textStorage->string().substring(Range{range.location, 9}) == QLatin1String("<![CDATA[") ? node : nullptr;
}

QVXMLRef<QVXMLNode> QVTextView::nodeAtPoint(const QPointF& point) const
{
    return nodeAt(characterIndexAtPoint(point));
}

bool QVTextView::cursorIsInCDATANode() const
{
    const Range selection = selectedRange();
    return !selection.isNotFound() && locationIsInCDATANodeAt(selection.location);
}

bool QVTextView::cursorIsBetweenOpeningAndClosingTagsOfAnEmptyElement() const
{
    const quint64 caret = selectedRange().location;
    if (caret == NotFound)
        return false;
    const QVXMLRef<QVXMLNode> node = nodeAtCursor();
    if (!node || node->kind() != QVXMLNodeKind::Element)
        return false;
    const Range opening = node->openingTagRange();
    const Range closing = node->closingTagRange();
    // In "<a></a>" the opening tag is {0,3} and the closing tag {3,4}, so only caret 3 satisfies
    // both tests. Any content between the tags pulls the two positions apart, and no caret can
    // match.
    return !opening.isNotFound() && caret == opening.end() && !closing.isNotFound() && caret == closing.location;
}

// --- Refresh --------------------------------------------------------------------------------

void QVTextView::update(QObject*)
{
    // One block covers all the steps: if one throws, the error is reported and those after it are
    // left out of this refresh.
    try {
        updateLineAndColumn();
        // The current-line highlight comes with the view's drawing.
        updateSelectedNode();
        updateTypingAttributes();
    } catch (...) {
        QVReportCaughtException();
    }
}

void QVTextView::updateSelectedNode()
{
    if (!m_documentWindowController)
        return;
    QVXMLRef<QVXMLNode> node = nodeAtCursor();
    // Text is tagged with its nodes as it comes into view: a caret moved out of sight (a search
    // match, go to line) may stand on characters not tagged yet.
    const Range caret = selectedRange();
    if (!node && caret.location != NotFound && !m_textStorage->isEmpty()) {
        constexpr quint64 Reach = 256;
        // The comparison keeps the unsigned subtraction from wrapping near the start. A caret at
        // 1000 gives 744 to 1256, one at 100 gives 0 to 356, cut off at the end of a shorter text.
        const quint64 from = caret.location > Reach ? caret.location - Reach : 0;
        const quint64 to = std::min(m_textStorage->length(), caret.location + caret.length + Reach);
        // The lookup is repeated only when the controller returns true; otherwise the node stays
        // null and is passed on as null.
        if (m_documentWindowController->markupRangeRestoreSelection(Range{from, to - from}, true))
            node = nodeAtCursor();
    }
    // When the caret's node is a document that is itself a DTD, its DTD object is selected in its
    // place.
    if (const auto document = QVXMLNodeAs<QVXMLDocument>(node); document && document->isDTD())
        m_documentWindowController->setSelectedNode(document->DTD());
    else
        m_documentWindowController->setSelectedNode(node);
}

void QVTextView::updateTypingAttributes()
{
    if (m_textStorage->isEmpty()) {
        m_typingAttributes = m_typingAttributes.without(QVXMLNodeAttributeName);
        return;
    }
    const quint64 caret = selectedRange().location;
    // A caret at the very end has no character at its index, so the typing attributes from before
    // are kept.
    if (caret != NotFound && caret < m_textStorage->length())
        m_typingAttributes = m_textStorage->attributesAtIndex(caret);
}

// --- Go to ----------------------------------------------------------------------------------

void QVTextView::gotoCharacter(quint64 location)
{
    // A location at or past the end is ignored and the caret stays, whereas gotoRange would move
    // it to the end.
    if (location < m_textStorage->length())
        gotoRange(Range{location, 0});
}

void QVTextView::gotoLine(quint64 line)
{
    gotoLineColumn(line, 1);
}

void QVTextView::gotoLineColumn(quint64 line, quint64 column)
{
    const platform::TextBuffer& text = m_textStorage->string();
    quint64 start = 0;
    qsizetype lineBreak = text.indexOfAny(LineBreakCharacters, 0, text.size());
    for (quint64 current = 1; current < line && lineBreak >= 0; ++current) {
        start = skipLineBreakAtLocation(text, quint64(lineBreak));
        lineBreak = text.indexOfAny(LineBreakCharacters, qsizetype(start), text.size());
    }
    quint64 target = start;
    if (column != 0) {
        target = start + column - 1;
        if (lineBreak >= 0 && target > quint64(lineBreak))
            target = quint64(lineBreak);
    }
    // The last line has no break to hold the column back, so the text's length does it here.
    gotoRange(Range{std::min(target, text.length()), 0});
}

void QVTextView::gotoRange(Range range)
{
    range = sanitiseRange(range);
    if (!range.isNotFound()) {
        setSelectedRange(range);
        ensureCursorVisible();
    }
    // Runs for a NotFound range too, where the selection has not been touched.
    updateLineAndColumn();
}

Range QVTextView::sanitiseRange(Range range) const
{
    if (range.isNotFound())
        return range;
    // In a text of 10 characters, {12,5} becomes {10,0} and {8,5} becomes {8,2}. Comparing with
    // the remaining length avoids a sum that could overflow for a very large length.
    const quint64 length = m_textStorage->length();
    if (range.location > length)
        return Range{length, 0};
    return Range{range.location, std::min(range.length, length - range.location)};
}

// --- Links ----------------------------------------------------------------------------------

bool QVTextView::isLinkTerminator(char32_t character)
{
    // Built once: a link runs over letters, marks and digits and the URL punctuation below;
    // quotes and angle brackets end it although URLs may hold them.
    static const QString urlCharacters = QStringLiteral("$-_.+;/?:@&=!*'(),{}|\\^~[]<>#%`\"");
    static const QString terminatorsAnyway = QStringLiteral("\"'<>");
    const auto category = QChar::category(character);
    // Combining marks count as part of a word, so a letter written as base and accent does not cut
    // a link short.
    const bool alphanumeric = QChar::isLetterOrNumber(character) || category == QChar::Mark_NonSpacing
                              || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
    if (alphanumeric)
        return false;
    // Has to precede the narrowing to 16 bits below, which would turn the character into another
    // one. Symbols up here, such as emoji, end a link; letters have already returned.
    if (character > 0xFFFF)
        return true;
    const QChar c{char16_t(character)};
    // A comma is in the first list only and carries the link on, "<" is in both and ends it, and a
    // space is in neither and ends it too.
    return !urlCharacters.contains(c) || terminatorsAnyway.contains(c);
}
