/*
 * Keeps a text, its attribute runs and its map to view positions in step through an edit, and
 * tells a delegate and observers about it. Character edits go through replace, or through the span
 * rebuild in replaceCharactersInRanges; attribute edits go through changeAttributes. Both paths
 * end in edited, which gathers mask, extent and length change in m_edit until the outermost group
 * closes; processEditing then shows that to the delegate and clears it. Observers hear a character
 * replacement at once, while attribute changes in a group wait in m_pendingAttributeRange, which
 * must be told before characters move because it holds current positions.
 */
#include "platform/text/TextStorage.h"

#include "platform/text/TextStorageDelegate.h"
#include "platform/text/TextStorageObserver.h"
#include "platform/text/ViewText.h"

#include <algorithm>
#include <utility>

namespace platform {

TextStorage::TextStorage(const QString& text, const TextAttributes& attributes) : m_text(text)
{
    m_runs.insert(0, m_text.length(), attributes);
    m_map.reset(m_text);
}

// Cuts a range to the text. With 10 code units, {8, 5} becomes {8, 2} and {12, 3} becomes the
// empty {10, 0}. The length is compared with what is left after the start, so a huge length cannot
// overflow a sum.
Range TextStorage::clipped(Range range) const
{
    const quint64 start = std::min(range.location, length());
    return Range{start, std::min(range.length, length() - start)};
}

TextAttributes TextStorage::attributesAtIndex(quint64 index, Range* effectiveRange) const
{
    return m_runs.runAt(index, effectiveRange);
}

QVariant TextStorage::attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange) const
{
    return m_runs.runAt(index, effectiveRange).value(name);
}

void TextStorage::enumerateAttributesInRange(Range range,
                                             const std::function<void(Range, const TextAttributes&)>& visit) const
{
    m_runs.forEachRun(clipped(range), visit);
}

AttributedString TextStorage::attributedSubstring(Range range) const
{
    range = clipped(range);
    AttributedString result(m_text.substring(range));
    // Runs arrive in positions of the storage and are rebased to the substring: for a range at 5,
    // a run at 7 lands at 2.
    m_runs.forEachRun(range, [&](Range run, const TextAttributes& attributes) {
        result.setAttributes(attributes, Range{run.location - range.location, run.length});
    });
    return result;
}

void TextStorage::beginEditing()
{
    ++m_editingDepth;
}

// Only the call that closes the outermost group acts; a call without a matching beginEditing is
// ignored. Held attribute changes are told before the delegate runs. A group that changed nothing
// leaves the mask at 0 and is not processed, and a group closed by the delegate during processing
// joins the edit already under way.
void TextStorage::endEditing()
{
    if (m_editingDepth > 0 && --m_editingDepth == 0) {
        reportPendingAttributeChange();
        if (m_edit.mask != 0 && !m_processing)
            processEditing();
    }
}

void TextStorage::reportPendingAttributeChange()
{
    // Emptied before the calls, so a change made by an observer starts a new pending range instead
    // of being wiped or told twice.
    const Range range = std::exchange(m_pendingAttributeRange, Range{NotFound, 0});
    if (range.isNotFound())
        return;
    // Walks a copy of the list, since an observer may add or remove observers during the call.
    for (TextStorageObserver* observer : std::vector(m_observers))
        observer->textStorageDidChangeAttributes(*this, range);
}

// Expects a clipped range and must run before the runs change, because it reads the attributes of
// text that is about to go. Inserting at 5 takes those of the unit at 4.
TextAttributes TextStorage::inheritedAttributes(Range range) const
{
    if (range.length > 0)
        return m_runs.runAt(range.location);
    if (range.location > 0)
        return m_runs.runAt(range.location - 1);
    return isEmpty() ? TextAttributes() : m_runs.runAt(0);
}

void TextStorage::replaceCharacters(Range range, QStringView text)
{
    range = clipped(range);
    replaceCharacters(range, text, inheritedAttributes(range));
}

void TextStorage::replaceCharacters(Range range, QStringView text, const TextAttributes& attributes)
{
    // The runs are laid by a callback because replace must first remove the old ones; it is called
    // before replace returns, so capturing by reference holds.
    replace(clipped(range), text, EditedCharacters,
            [&](quint64 at) { m_runs.insert(at, quint64(text.size()), attributes); });
}

void TextStorage::replaceCharacters(Range range, const QString& text)
{
    range = clipped(range);
    replaceCharacters(range, text, inheritedAttributes(range));
}

void TextStorage::replaceCharacters(Range range, const QString& text, const TextAttributes& attributes)
{
    replace(
        clipped(range), text, EditedCharacters,
        [&](quint64 at) { m_runs.insert(at, quint64(text.size()), attributes); }, &text);
}

void TextStorage::replaceCharacters(Range range, const AttributedString& text)
{
    // The mask carries both bits, as the new text brings its own runs. They are inserted in
    // ascending order, each one after those already laid.
    replace(clipped(range), text.string(), EditedCharacters | EditedAttributes, [&](quint64 at) {
        text.enumerateAttributesInRange(Range{0, text.length()}, [&](Range run, const TextAttributes& attributes) {
            m_runs.insert(at + run.location, run.length, attributes);
        });
    });
}

// Finds the smallest view edit by comparing the window's view text before and after. It runs once
// m_text holds the new text; the window keeps its start, and only its length moves by delta.
TextStorageReplacement TextStorage::viewReplacement(Range window, const QString& oldViewText, Range oldViewRange,
                                                    qint64 delta) const
{
    const Range newWindow{window.location, quint64(qint64(window.length) + delta)};
    const QString newViewText = viewTextForModelText(m_text, newWindow);
    // Trim what the old and new view texts share, so the view changes only what changed.
    qsizetype head = 0;
    const qsizetype shorter = std::min(oldViewText.size(), newViewText.size());
    while (head < shorter && oldViewText[head] == newViewText[head])
        ++head;
    qsizetype tail = 0;
    // The tail may not reach into the head. From "aa" to "aaa" the head is 2 and the tail must
    // stay 0, giving an insertion of "a"; an unbounded tail of 2 would make the replaced length
    // -2.
    while (tail < shorter - head
           && oldViewText[oldViewText.size() - 1 - tail] == newViewText[newViewText.size() - 1 - tail])
        ++tail;
    TextStorageReplacement replacement;
    replacement.viewRange = Range{oldViewRange.location + quint64(head), quint64(oldViewText.size() - head - tail)};
    replacement.viewText = newViewText.mid(head, newViewText.size() - head - tail);
    return replacement;
}

// Expects a clipped range. The order matters: window, old view range and old view text are read
// while text and map still describe the old state, then text, map and runs change together, and
// only then do observers and delegate hear of it, so they find all three in agreement.
void TextStorage::replace(Range range, QStringView text, unsigned mask, const std::function<void(quint64)>& layRuns,
                          const QString* shared)
{
    // Pending attribute positions refer to the text as it stands now and would be wrong after the
    // replacement.
    reportPendingAttributeChange();
    const qint64 delta = qint64(text.size()) - qint64(range.length);
    // The view text of the line-end-aligned window around the range, before and after; that
    // of a large replacement is left for the view to read again (not that of a small one in a
    // long line, which the view edits in place).
    const Range window = alignedToLineEnds(m_text, range);
    const Range oldViewRange = m_map.viewRangeForModelRange(window);
    const bool omitted = range.length > OmittedViewTextLength || quint64(text.size()) > OmittedViewTextLength;
    // Built only when there is an observer to compare it for.
    const QString oldViewText =
        m_observers.empty() || omitted ? QString() : viewTextForModelText(m_text, window);

    if (shared)
        m_text.replace(range, *shared);
    else
        m_text.replace(range, text);
    m_map.didReplace(m_text, range, quint64(text.size()));
    m_runs.remove(range);
    layRuns(range.location);

    reportReplacement(range, quint64(text.size()), window, oldViewText, oldViewRange, omitted);
    edited(mask, range, delta);
}

void TextStorage::reportReplacement(Range range, quint64 insertedLength, Range window, const QString& oldViewText,
                                    Range oldViewRange, bool viewTextOmitted)
{
    if (m_observers.empty())
        return;
    const qint64 delta = qint64(insertedLength) - qint64(range.length);
    TextStorageReplacement replacement;
    if (viewTextOmitted) {
        // Without view texts to compare, the view range stays that of the whole old window,
        // untrimmed.
        replacement.viewRange = oldViewRange;
        replacement.viewTextOmitted = true;
    } else {
        replacement = viewReplacement(window, oldViewText, oldViewRange, delta);
    }
    replacement.range = range;
    replacement.insertedLength = insertedLength;
    for (TextStorageObserver* observer : std::vector(m_observers))
        observer->textStorageDidReplaceCharacters(*this, replacement);
}

// Ranges may touch but not overlap or go backwards. For {2, 3} and {10, 1} replaced by "ab" and
// "xyz", the span is 9 long, delta is -1 + 2 = 1 and the answer is 10. Zero is a valid answer,
// when the whole span is deleted, so failure is -1.
qint64 TextStorage::bulkSpanLength(const std::vector<Range>& ranges, const QStringList& strings) const
{
    if (ranges.empty() || qsizetype(ranges.size()) != strings.size())
        return -1;
    quint64 previousEnd = 0;
    qint64 delta = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range range = ranges[i];
        // The length is checked first, so that the subtraction cannot wrap below zero; adding
        // location and length instead could overflow.
        if (range.isNotFound() || range.location < previousEnd || range.length > length()
            || range.location > length() - range.length)
            return -1;
        previousEnd = range.end();
        delta += strings[qsizetype(i)].size() - qint64(range.length);
    }
    return qint64(ranges.back().end() - ranges.front().location) + delta;
}

bool TextStorage::replaceCharactersInRanges(const std::vector<Range>& ranges, const QStringList& strings,
                                            const TextAttributes* attributes)
{
    const qint64 newLength = bulkSpanLength(ranges, strings);
    if (newLength < 0)
        return false;
    const Range span{ranges.front().location, ranges.back().end() - ranges.front().location};
    // With 3 ranges the cost is 12,288: 20,000 code units from the span's start on are edited
    // range by range, 10,000 are rebuilt as one span.
    if (quint64(ranges.size()) * PerRangeViewCost < length() - span.location) {
        // Few ranges before much text: the view edits each in place rather than read all that
        // text again.
        beginEditing();
        // Last to first, so that an edit does not shift the ranges still to be replaced.
        for (size_t i = ranges.size(); i-- > 0;) {
            if (attributes)
                replaceCharacters(ranges[i], strings[qsizetype(i)], *attributes);
            else
                replaceCharacters(ranges[i], strings[qsizetype(i)]);
        }
        endEditing();
        return true;
    }

    // The span's new text and its runs: the kept text keeps its runs, each new text takes the
    // given attributes or those it inherits.
    struct Run {
        quint64 length;
        TextAttributes attributes;
    };
    QString text;
    text.reserve(qsizetype(newLength));
    std::vector<Run> runs;
    // Joins neighbours with equal attributes, so fewer runs are inserted afterwards.
    const auto addRun = [&runs](quint64 length, const TextAttributes& a) {
        if (!runs.empty() && runs.back().attributes == a)
            runs.back().length += length;
        else
            runs.push_back({length, a});
    };
    const auto keep = [&](Range kept) {
        m_text.forEachPiece(kept, [&](QStringView piece, quint64) {
            text.append(piece);
            return true;
        });
        m_runs.forEachRun(kept, [&](Range run, const TextAttributes& a) { addRun(run.length, a); });
    };
    // End of the old text handled so far. Each round keeps the gap before a range and then adds
    // its new string; nothing follows the last range, as the span ends there.
    quint64 copied = span.location;
    for (size_t i = 0; i < ranges.size(); ++i) {
        keep(Range{copied, ranges[i].location - copied});
        const QString& string = strings[qsizetype(i)];
        text.append(string);
        // An empty string is a plain deletion and must not leave a run of length zero. Inherited
        // attributes come from the old runs, which are still untouched here.
        if (!string.isEmpty())
            addRun(quint64(string.size()), attributes ? *attributes : inheritedAttributes(ranges[i]));
        copied = ranges[i].end();
    }

    // From here the order is that of replace: pending changes told, old window measured, then
    // text, map and runs changed.
    reportPendingAttributeChange();
    const Range window = alignedToLineEnds(m_text, span);
    const Range oldViewRange = m_map.viewRangeForModelRange(window);
    m_text.replace(span, text);
    m_map.didReplace(m_text, span, quint64(text.size()));
    m_runs.remove(span);
    quint64 at = span.location;
    for (const Run& run : runs) {
        m_runs.insert(at, run.length, run.attributes);
        at += run.length;
    }

    reportReplacement(span, quint64(text.size()), window, QString(), oldViewRange, true);
    edited(EditedCharacters, span, qint64(text.size()) - qint64(span.length));
    return true;
}

// Applies `change` to the attributes of each run in the range, so runs that differ keep their
// other values when one is added or removed. An empty range returns early and starts no edit.
void TextStorage::changeAttributes(Range range, const std::function<TextAttributes(const TextAttributes&)>& change)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    m_runs.transform(range, change);
    // Inside an editing group the observers hear one change over the union of the group's
    // ranges (a markup result sets one run per token): one repaint rectangle, one walk.
    m_pendingAttributeRange =
        m_pendingAttributeRange.isNotFound() ? range : unionRange(m_pendingAttributeRange, range);
    // Outside a group the observers hear the change at once, before edited lets the delegate
    // process it.
    if (m_editingDepth == 0)
        reportPendingAttributeChange();
    edited(EditedAttributes, range, 0);
}

void TextStorage::setAttributes(const TextAttributes& attributes, Range range)
{
    changeAttributes(range, [&](const TextAttributes&) { return attributes; });
}

void TextStorage::addAttribute(const QString& name, const QVariant& value, Range range)
{
    changeAttributes(range, [&](const TextAttributes& a) { return a.withValue(name, value); });
}

void TextStorage::addAttributes(const TextAttributes& attributes, Range range)
{
    changeAttributes(range, [&](const TextAttributes& a) { return a.mergedWith(attributes); });
}

void TextStorage::removeAttribute(const QString& name, Range range)
{
    changeAttributes(range, [&](const TextAttributes& a) { return a.without(name); });
}

// Takes `range` in the text before this change and keeps m_edit.range in the text after it. An
// edit so far of {10, 5}, followed by replacing {2, 3} with 5 units, moves to {12, 5}; joined with
// the extent {2, 5} it gives {2, 15}.
void TextStorage::edited(unsigned mask, Range range, qint64 delta)
{
    const Range extent{range.location, quint64(qint64(range.length) + delta)};
    if (m_edit.mask == 0) {
        m_edit.range = extent;
    } else {
        // Carry the range edited so far through this change, then add this change's extent.
        Range before = m_edit.range;
        // Text edited wholly behind the change only shifts. An insertion exactly at its start is
        // left to the next branch, which widens the range instead.
        if (before.location >= range.end() && !(range.length == 0 && before.location == range.location))
            before.location = quint64(qint64(before.location) + delta);
        else if (before.end() > range.location)
            before = Range{std::min(before.location, range.location),
                           quint64(qint64(std::max(before.end(), range.end()) - std::min(before.location, range.location))
                                   + delta)};
        m_edit.range = unionRange(before, extent);
    }
    m_edit.mask |= mask;
    m_edit.changeInLength += delta;
    // While the delegate is being called, its own changes only add to m_edit; processing them here
    // would recurse.
    if (m_editingDepth == 0 && !m_processing)
        processEditing();
}

void TextStorage::processEditing()
{
    m_processing = true;
    if (m_delegate) {
        m_delegate->textStorageWillProcessEditing(*this);
        m_delegate->textStorageDidProcessEditing(*this);
    }
    // Cleared after both delegate calls, which read the edit through the accessors, and before the
    // observers run, so an edit made by an observer begins afresh and is processed on its own.
    m_edit = Edit();
    m_processing = false;
    for (TextStorageObserver* observer : std::vector(m_observers))
        observer->textStorageDidEndProcessing(*this);
}

void TextStorage::addObserver(TextStorageObserver* observer)
{
    // Adding an observer twice has no effect, so it hears each event once.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TextStorage::removeObserver(TextStorageObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace platform
