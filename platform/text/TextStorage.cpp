#include "platform/text/TextStorage.h"

#include "platform/text/TextStorageDelegate.h"
#include "platform/text/TextStorageObserver.h"
#include "platform/text/ViewText.h"

#include <algorithm>

namespace platform {

TextStorage::TextStorage(const QString& text, const TextAttributes& attributes) : m_text(text)
{
    m_runs.insert(0, m_text.length(), attributes);
    m_map.reset(m_text);
}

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
    m_runs.forEachRun(range, [&](Range run, const TextAttributes& attributes) {
        result.setAttributes(attributes, Range{run.location - range.location, run.length});
    });
    return result;
}

void TextStorage::beginEditing()
{
    ++m_editingDepth;
}

void TextStorage::endEditing()
{
    if (m_editingDepth > 0 && --m_editingDepth == 0 && m_edit.mask != 0 && !m_processing)
        processEditing();
}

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
    replace(clipped(range), text, EditedCharacters,
            [&](quint64 at) { m_runs.insert(at, quint64(text.size()), attributes); });
}

void TextStorage::replaceCharacters(Range range, const AttributedString& text)
{
    replace(clipped(range), text.string(), EditedCharacters | EditedAttributes, [&](quint64 at) {
        text.enumerateAttributesInRange(Range{0, text.length()}, [&](Range run, const TextAttributes& attributes) {
            m_runs.insert(at + run.location, run.length, attributes);
        });
    });
}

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
    while (tail < shorter - head
           && oldViewText[oldViewText.size() - 1 - tail] == newViewText[newViewText.size() - 1 - tail])
        ++tail;
    TextStorageReplacement replacement;
    replacement.viewRange = Range{oldViewRange.location + quint64(head), quint64(oldViewText.size() - head - tail)};
    replacement.viewText = newViewText.mid(head, newViewText.size() - head - tail);
    return replacement;
}

void TextStorage::replace(Range range, QStringView text, unsigned mask, const std::function<void(quint64)>& layRuns)
{
    const qint64 delta = qint64(text.size()) - qint64(range.length);
    // The view text of the line-end-aligned window around the range, before and after.
    const Range window = alignedToLineEnds(m_text, range);
    const Range oldViewRange = m_map.viewRangeForModelRange(window);
    const QString oldViewText = m_observers.empty() ? QString() : viewTextForModelText(m_text, window);

    m_text.replace(range, text);
    m_map.didReplace(m_text, range, quint64(text.size()));
    m_runs.remove(range);
    layRuns(range.location);

    if (!m_observers.empty()) {
        TextStorageReplacement replacement = viewReplacement(window, oldViewText, oldViewRange, delta);
        replacement.range = range;
        replacement.insertedLength = quint64(text.size());
        for (TextStorageObserver* observer : std::vector(m_observers))
            observer->textStorageDidReplaceCharacters(*this, replacement);
    }
    edited(mask, range, delta);
}

void TextStorage::changeAttributes(Range range, const std::function<TextAttributes(const TextAttributes&)>& change)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    m_runs.transform(range, change);
    for (TextStorageObserver* observer : std::vector(m_observers))
        observer->textStorageDidChangeAttributes(*this, range);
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

void TextStorage::edited(unsigned mask, Range range, qint64 delta)
{
    const Range extent{range.location, quint64(qint64(range.length) + delta)};
    if (m_edit.mask == 0) {
        m_edit.range = extent;
    } else {
        // Carry the range edited so far through this change, then add this change's extent.
        Range before = m_edit.range;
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
    m_edit = Edit();
    m_processing = false;
    for (TextStorageObserver* observer : std::vector(m_observers))
        observer->textStorageDidEndProcessing(*this);
}

void TextStorage::addObserver(TextStorageObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TextStorage::removeObserver(TextStorageObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace platform
