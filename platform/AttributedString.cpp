/*
 * Keeps a text and its run tree in step: an edit applies the same clipped range to both, so the
 * run lengths add up to the text's length. Ranges are clipped here because the tree expects them
 * inside the text. Insertion, appending and deletion all go through replaceCharacters, while
 * attribute changes touch the runs alone.
 */
#include "platform/AttributedString.h"

#include <algorithm>

namespace platform {

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : m_text(text)
{
    m_runs.insert(0, length(), attributes);
}

Range AttributedString::clipped(Range range) const
{
    // Comparing with what remains after `start` avoids adding location and length, which could
    // overflow. In a text of 10, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
    const quint64 start = std::min(range.location, length());
    return Range{start, std::min(range.length, length() - start)};
}

TextAttributes AttributedString::attributesAtIndex(quint64 index, Range* effectiveRange) const
{
    return m_runs.runAt(index, effectiveRange);
}

QVariant AttributedString::attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange) const
{
    return m_runs.runAt(index, effectiveRange).value(name);
}

// Runs split on any attribute, so one value can span several. With x=1 over 0 to 3, x=1 and y=2
// over 3 to 5, and x=2 after that, asking for x at 1 gives {0, 5}.
QVariant AttributedString::attributeAtIndexLongestEffectiveRangeInRange(const QString& name, quint64 index,
                                                                        Range* longest, Range inRange) const
{
    Range run;
    const QVariant value = m_runs.runAt(index, &run).value(name);
    if (!longest)
        return value;
    if (run.isNotFound()) {
        *longest = run;
        return value;
    }
    // Clipping keeps the walk to the right inside the text, where runAt still finds a run.
    inRange = clipped(inRange);
    quint64 start = run.location;
    quint64 end = run.end();
    // Walk run by run while the neighbours carry an equal value of this attribute.
    while (start > inRange.location) {
        Range before;
        if (m_runs.runAt(start - 1, &before).value(name) != value)
            break;
        start = before.location;
    }
    while (end < inRange.end()) {
        Range after;
        if (m_runs.runAt(end, &after).value(name) != value)
            break;
        end = after.end();
    }
    // Whole runs can overshoot inRange, so both ends are cut back; if nothing is left, the result
    // is {index, 0}.
    start = std::max(start, inRange.location);
    end = std::min(end, inRange.end());
    *longest = end > start ? Range{start, end - start} : Range{index, 0};
    return value;
}

void AttributedString::enumerateAttributesInRange(Range range,
                                                  const std::function<void(Range, const TextAttributes&)>& visit) const
{
    m_runs.forEachRun(clipped(range), visit);
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range)
{
    m_runs.assign(clipped(range), attributes);
}

// Uses transform rather than assign, so each run keeps its other attributes.
void AttributedString::addAttribute(const QString& name, const QVariant& value, Range range)
{
    m_runs.transform(clipped(range), [&](const TextAttributes& a) { return a.withValue(name, value); });
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range)
{
    m_runs.transform(clipped(range), [&](const TextAttributes& a) { return a.mergedWith(attributes); });
}

void AttributedString::removeAttribute(const QString& name, Range range)
{
    m_runs.transform(clipped(range), [&](const TextAttributes& a) { return a.without(name); });
}

void AttributedString::replaceCharacters(Range range, const QString& text)
{
    range = clipped(range);
    // Copied before the removal, which may free the run they come from.
    TextAttributes attributes;
    if (range.length > 0)
        attributes = m_runs.runAt(range.location);
    else if (range.location > 0)
        attributes = m_runs.runAt(range.location - 1);
    else if (!isEmpty())
        attributes = m_runs.runAt(0);
    m_runs.remove(range);
    // An empty text adds no run, which makes this the path for deletion too.
    m_runs.insert(range.location, static_cast<quint64>(text.size()), attributes);
    m_text.replace(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length), text);
}

void AttributedString::replaceCharacters(Range range, const AttributedString& text)
{
    range = clipped(range);
    m_runs.remove(range);
    m_text.replace(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length), text.m_text);
    // Each run goes in right after the one before: runs of 2 and 3 placed at 4 go in at 4 and 6.
    // The tree fuses them with equal neighbours.
    quint64 at = range.location;
    text.m_runs.forEachRun(Range{0, text.length()}, [&](Range run, const TextAttributes& attributes) {
        m_runs.insert(at, run.length, attributes);
        at += run.length;
    });
}

void AttributedString::insert(const AttributedString& text, quint64 index)
{
    // An index past the end is clipped, so the text is appended.
    replaceCharacters(Range{index, 0}, text);
}

void AttributedString::append(const AttributedString& text)
{
    replaceCharacters(Range{length(), 0}, text);
}

void AttributedString::deleteCharacters(Range range)
{
    replaceCharacters(range, QString());
}

AttributedString AttributedString::attributedSubstring(Range range) const
{
    range = clipped(range);
    AttributedString result;
    result.m_text = m_text.mid(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length));
    // Pieces are laid from zero: {4, 5} over runs 0 to 6 and 6 to 10 gives runs of 2 and 3.
    quint64 at = 0;
    m_runs.forEachRun(range, [&](Range run, const TextAttributes& attributes) {
        result.m_runs.insert(at, run.length, attributes);
        at += run.length;
    });
    return result;
}

bool operator==(const AttributedString& a, const AttributedString& b)
{
    // Neighbouring equal runs are always merged, so equal strings have the same runs and differing
    // counts settle the matter early.
    if (a.m_text != b.m_text || a.runCount() != b.runCount())
        return false;
    std::vector<std::pair<Range, TextAttributes>> runs;
    a.enumerateAttributesInRange(Range{0, a.length()}, [&](Range r, const TextAttributes& t) { runs.emplace_back(r, t); });
    size_t i = 0;
    bool same = true;
    b.enumerateAttributesInRange(Range{0, b.length()}, [&](Range r, const TextAttributes& t) {
        same = same && i < runs.size() && runs[i].first == r && runs[i].second == t;
        ++i;
    });
    return same;
}

}  // namespace platform
