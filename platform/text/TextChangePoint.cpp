#include "platform/text/TextChangePoint.h"

#include "platform/text/TextChangeGate.h"
#include "platform/text/TextBuffer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/ViewText.h"

#include <QTextDocument>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace platform {

TextChangePoint::TextChangePoint(TextStorage& storage, QTextDocument& view)
    : m_storage(storage), m_view(view), m_blockCursor(&view)
{
    m_view.setUndoRedoEnabled(false);
    // A document signals its changes only once it has a layout.
    m_view.documentLayout();
    loadView();
    m_storage.addObserver(this);
    QObject::connect(&m_view, &QTextDocument::contentsChange, &m_context,
                     [this](int from, int removed, int added) { viewContentsChanged(from, removed, added); });
}

namespace {

// A text longer than this, set at once, goes into the document lazily, starting with a head
// of HeadLength code units: more than a screen of ordinary lines, and a few hundred wrapped
// lines of one long line.
constexpr quint64 LazyLength = 256 * 1024;
constexpr quint64 HeadLength = 64 * 1024;
// Each slice appends pieces of this size until its time is up.
constexpr quint64 PieceLength = 256 * 1024;
constexpr qint64 SliceMilliseconds = 8;

// `at` moved on so that the text is not cut inside a CR LF pair (the view text of a piece
// must not split one) or a surrogate pair (the head is drawn on its own).
quint64 cutAfter(const TextBuffer& text, quint64 at)
{
    const quint64 length = text.length();
    if (at == 0 || at >= length)
        return std::min(at, length);
    const QChar before = text.at(qsizetype(at) - 1);
    const QChar after = text.at(qsizetype(at));
    if ((before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate()))
        ++at;
    return at;
}

}  // namespace

void TextChangePoint::loadView()
{
    // One edit block, so the document signals and lays out once.
    ++m_mirroring;
    QTextCursor cursor(&m_view);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_heldModel = 0;
    m_viewComplete = false;
    const quint64 length = m_storage.length();
    appendToView(length > LazyLength ? cutAfter(m_storage.string(), HeadLength) : length);
    cursor.endEditBlock();
    --m_mirroring;
    if (!m_viewComplete)
        scheduleSlice();
}

void TextChangePoint::appendToView(quint64 to)
{
    // Piece by piece, so that no folded copy of a whole large text is made.
    const TextBuffer& text = m_storage.string();
    ++m_mirroring;
    QTextCursor cursor(&m_view);
    cursor.movePosition(QTextCursor::End);
    while (m_heldModel < to) {
        const quint64 end = cutAfter(text, std::min(m_heldModel + PieceLength, to));
        cursor.insertText(viewTextForModelText(text, Range{m_heldModel, end - m_heldModel}), QTextCharFormat());
        m_heldModel = end;
    }
    --m_mirroring;
    m_viewComplete = m_heldModel >= text.length();
}

void TextChangePoint::scheduleSlice()
{
    if (m_sliceScheduled)
        return;
    m_sliceScheduled = true;
    const int gap = m_slicePacing && m_slicePacing() ? PacedSliceGapMilliseconds : 0;
    QTimer::singleShot(gap, &m_context, [this] {
        m_sliceScheduled = false;
        appendSlice();
    });
}

void TextChangePoint::appendSlice()
{
    if (m_viewComplete)
        return;
    QElapsedTimer clock;
    clock.start();
    ++m_mirroring;
    QTextCursor block(&m_view);
    block.beginEditBlock();
    const quint64 length = m_storage.length();
    while (m_heldModel < length && clock.elapsed() < SliceMilliseconds)
        appendToView(cutAfter(m_storage.string(), std::min(m_heldModel + PieceLength, length)));
    block.endEditBlock();
    --m_mirroring;
    if (!m_viewComplete)
        scheduleSlice();
}

quint64 TextChangePoint::heldViewLength() const
{
    // The document counts a final paragraph separator that the view text does not hold.
    return quint64(std::max(m_view.characterCount() - 1, 0));
}

void TextChangePoint::completeView()
{
    if (m_viewComplete)
        return;
    ++m_mirroring;
    QTextCursor block(&m_view);
    block.beginEditBlock();
    appendToView(m_storage.length());
    block.endEditBlock();
    --m_mirroring;
}

void TextChangePoint::completeViewAround(const TextStorageReplacement& replacement)
{
    // The document's text before the start of the replacement's view edit is unchanged (the
    // storage widens that edit over any line end the change touches), and so is the map there.
    const quint64 held = heldViewLength();
    const quint64 cut = std::min(replacement.viewRange.location, held);
    ++m_mirroring;
    QTextCursor cursor(&m_view);
    cursor.setPosition(int(cut));
    cursor.setPosition(int(held), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_heldModel = m_storage.positionMap().modelPositionForViewPosition(cut);
    appendToView(m_storage.length());
    --m_mirroring;
}

void TextChangePoint::reloadViewFrom(quint64 viewLocation)
{
    // The document's text before the window of the change is unchanged, and so is the map
    // there; a lagging document is cut where it ends.
    const quint64 cut = std::min(viewLocation, heldViewLength());
    ++m_mirroring;
    QTextCursor cursor(&m_view);
    cursor.setPosition(int(cut));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_heldModel = m_storage.positionMap().modelPositionForViewPosition(cut);
    m_viewComplete = false;
    const quint64 length = m_storage.length();
    appendToView(length - m_heldModel > LazyLength ? cutAfter(m_storage.string(), m_heldModel + HeadLength) : length);
    --m_mirroring;
    if (!m_viewComplete)
        scheduleSlice();
}

TextChangePoint::~TextChangePoint()
{
    m_storage.removeObserver(this);
}

bool TextChangePoint::changeTextInRangeReplacementString(Range range, const QString& string,
                                                         const TextAttributes* attributes)
{
    return changeTextInRangesReplacementStrings({range}, QStringList{string}, attributes);
}

bool TextChangePoint::changeTextInRangesReplacementStrings(const std::vector<Range>& ranges,
                                                           const QStringList& strings,
                                                           const TextAttributes* attributes)
{
    flushPendingViewEdits();
    if (ranges.empty() || qsizetype(ranges.size()) != strings.size())
        return false;
    for (const Range& range : ranges) {
        if (range.isNotFound() || range.end() > m_storage.length())
            return false;
    }
    if (m_gate && !m_gate->shouldChangeTextInRangesReplacementStrings(ranges, strings))
        return false;
    // Last range first, so the ranges before it keep their positions.
    std::vector<size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranges[a].location > ranges[b].location; });
    m_storage.beginEditing();
    for (const size_t i : order) {
        if (attributes)
            m_storage.replaceCharacters(ranges[i], strings[qsizetype(i)], *attributes);
        else
            m_storage.replaceCharacters(ranges[i], strings[qsizetype(i)]);
    }
    m_storage.endEditing();
    if (m_gate)
        m_gate->didChangeText();
    return true;
}

bool TextChangePoint::changeTextInRangesInBulk(const std::vector<Range>& ranges, const QStringList& strings,
                                               const TextAttributes* attributes)
{
    flushPendingViewEdits();
    const qint64 newLength = m_storage.bulkSpanLength(ranges, strings);
    if (newLength < 0)
        return false;
    const Range span{ranges.front().location, ranges.back().end() - ranges.front().location};
    if (m_gate && !m_gate->shouldChangeTextInSpanToLength(span, quint64(newLength)))
        return false;
    m_storage.replaceCharactersInRanges(ranges, strings, attributes);
    if (m_gate)
        m_gate->didChangeText();
    return true;
}

void TextChangePoint::textStorageDidReplaceCharacters(TextStorage&, const TextStorageReplacement& replacement)
{
    if (m_viewHoldsNextReplacement) {
        m_viewHoldsNextReplacement = false;
        if (!m_viewComplete)
            m_heldModel = m_heldModel + replacement.insertedLength - replacement.range.length;
        return;
    }
    // A lagging document is completed even then: its end may have become the CR of a pair.
    if (replacement.viewRange.length == 0 && replacement.viewText.isEmpty() && !replacement.viewTextOmitted
        && m_viewComplete)
        return;
    if (m_inViewChange) {
        putOff(replacement);
        return;
    }
    const bool wholeText = replacement.range.location == 0 && replacement.insertedLength == m_storage.length()
        && m_storage.length() > LazyLength;
    if (wholeText && !m_blockOpen && m_pending.empty()) {
        // The old text goes at once (a format, its undo): removing a large document's blocks
        // through a cursor costs a second, clearing it a few milliseconds. Fonts, margins and
        // the layout stay; no edit block is open yet, so none spans the clearing.
        ++m_mirroring;
        m_view.clear();
        --m_mirroring;
    }
    if (!m_blockOpen) {
        m_blockCursor.beginEditBlock();
        m_blockOpen = true;
    }
    flushPendingViewEdits();
    // A large text set at once is shown from its head first.
    if (wholeText) {
        loadView();
        return;
    }
    applyToView(replacement);
}

void TextChangePoint::textStorageDidEndProcessing(TextStorage&)
{
    if (!m_blockOpen)
        return;
    m_blockOpen = false;
    if (m_beforeLayout && m_pending.empty())
        m_beforeLayout();
    // Closing the block is when Qt signals the change and lays it out.
    ++m_mirroring;
    m_blockCursor.endEditBlock();
    --m_mirroring;
}

void TextChangePoint::applyToView(const TextStorageReplacement& replacement)
{
    if (replacement.viewTextOmitted) {
        reloadViewFrom(replacement.viewRange.location);
        return;
    }
    if (!m_viewComplete) {
        completeViewAround(replacement);
        return;
    }
    ++m_mirroring;
    QTextCursor cursor(&m_view);
    cursor.setPosition(int(replacement.viewRange.location));
    cursor.setPosition(int(replacement.viewRange.end()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement.viewText, QTextCharFormat());
    --m_mirroring;
}

void TextChangePoint::putOff(const TextStorageReplacement& replacement)
{
    m_pending.push_back(replacement);
    QTimer::singleShot(0, &m_context, [this] { flushPendingViewEdits(); });
}

void TextChangePoint::flushPendingViewEdits()
{
    if (m_pending.empty() || m_inViewChange)
        return;
    const std::vector<TextStorageReplacement> edits = std::move(m_pending);
    m_pending.clear();
    ++m_mirroring;
    QTextCursor block(&m_view);
    block.beginEditBlock();
    for (const TextStorageReplacement& edit : edits)
        applyToView(edit);
    block.endEditBlock();
    --m_mirroring;
}

void TextChangePoint::viewContentsChanged(int from, int removed, int added)
{
    if (m_mirroring > 0 || m_inViewChange)
        return;
    // The document counts a final paragraph separator that the view text does not hold. A
    // lagging document held the length it had before Qt's change.
    const quint64 oldLength =
        m_viewComplete ? m_storage.viewLength() : m_storage.positionMap().viewPositionForModelPosition(m_heldModel);
    const quint64 newLength = quint64(std::max(m_view.characterCount() - 1, 0));
    const quint64 start = std::min(quint64(std::max(from, 0)), oldLength);
    const quint64 oldEnd = std::clamp(quint64(std::max(from + removed, 0)), start, oldLength);
    const qint64 newEndSigned = qint64(oldEnd) + qint64(newLength) - qint64(oldLength);
    if (newEndSigned < qint64(start))
        return;
    const quint64 newEnd = quint64(newEndSigned);
    (void)added;

    const PositionMap& map = m_storage.positionMap();
    const QString oldText = viewTextForModelText(m_storage.string(), map.modelRangeForViewRange({start, oldEnd - start}));
    QTextCursor cursor(&m_view);
    cursor.setPosition(int(start));
    cursor.setPosition(int(newEnd), QTextCursor::KeepAnchor);
    const QString newText = cursor.selectedText();
    qsizetype head = 0;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    while (head < shorter && oldText[head] == newText[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && oldText[oldText.size() - 1 - tail] == newText[newText.size() - 1 - tail])
        ++tail;
    if (head == oldText.size() && head == newText.size())
        return;  // formats only

    ++m_capturedViewChanges;
    const Range viewRange{start + quint64(head), quint64(oldText.size() - head - tail)};
    const QString inserted = newText.mid(head, newText.size() - head - tail);
    const Range modelRange = map.modelRangeForViewRange(viewRange);
    const QString modelText = modelTextForViewText(inserted);
    if (m_gate && !m_gate->shouldChangeTextInRangesReplacementStrings({modelRange}, QStringList{modelText})) {
        // Put the view text back once Qt is done with its edit.
        TextStorageReplacement restore;
        restore.viewRange = Range{viewRange.location, quint64(inserted.size())};
        restore.viewText = oldText.mid(head, oldText.size() - head - tail);
        putOff(restore);
        return;
    }
    m_inViewChange = true;
    m_viewHoldsNextReplacement = true;
    m_storage.replaceCharacters(modelRange, modelText);
    m_viewHoldsNextReplacement = false;
    m_inViewChange = false;
    if (m_gate)
        m_gate->didChangeText();
}

}  // namespace platform
