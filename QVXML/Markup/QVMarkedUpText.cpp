#include "QVXML/Markup/QVMarkedUpText.h"

#include "QVXML/Model/QVXMLNode.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

using platform::Range;

// The node values laid on a text, by slot (slot s is entry s - 1).
struct QVMarkedUpText::Values {
    std::vector<QVXMLWeakRef<QVXMLNode>> nodes;
    // Runs of slots of one link (few: a text's document and DTD take turns), not an index
    // per slot: {first slot's entry, index into `links`}, sorted.
    std::vector<std::pair<quint32, quint16>> linkRuns;
    std::vector<QVXMLStringAttributeLink> links;   // [0]: no link (the value owns its node)
    std::vector<QVXMLRef<QVXMLNode>> owned;  // the nodes of values without a link

    mutable std::mutex mutex;  // guards `made`
    // The value objects handed out and still held by someone.
    QHash<quint32, std::weak_ptr<QVXMLStringAttribute>> made;
    qsizetype madeLimit = 64;  // sweep expired entries when `made` grows past this

    Values() : links{QVXMLStringAttributeLink()} {}
    Values(const Values& other) : nodes(other.nodes), linkRuns(other.linkRuns), links(other.links),
                                  owned(other.owned)
    {
        std::lock_guard<std::mutex> lock(other.mutex);
        made = other.made;
    }

    quint16 linkIndex(const QVXMLStringAttributeLink& link)
    {
        // Few distinct links per text (its document and DTD): the latest ones are checked first.
        for (size_t i = links.size(); i-- > 0;) {
            if (links[i] == link)
                return static_cast<quint16>(i);
        }
        if (links.size() > std::numeric_limits<quint16>::max())
            return 0;
        links.push_back(link);
        return static_cast<quint16>(links.size() - 1);
    }

    // Records the link of the value just appended (the last of `nodes`).
    void appendLinkIndex(quint16 index)
    {
        if (linkRuns.empty() || linkRuns.back().second != index)
            linkRuns.emplace_back(quint32(nodes.size() - 1), index);
    }
    // The link index of the value in entry `entry` of `nodes`.
    quint16 linkIndexOf(size_t entry) const
    {
        const auto after = std::upper_bound(linkRuns.begin(), linkRuns.end(), entry,
                                            [](size_t e, const std::pair<quint32, quint16>& run) { return e < run.first; });
        return after == linkRuns.begin() ? 0 : std::prev(after)->second;
    }
};

QVMarkedUpText::QVMarkedUpText() : m_palette{platform::Colour::textColour()}, m_values(std::make_shared<Values>()) {}

QVMarkedUpText::QVMarkedUpText(const QString& text, const std::optional<platform::Font>& font,
                               const platform::Colour& colour)
    : m_text(text), m_font(font), m_palette{colour}, m_values(std::make_shared<Values>())
{
    if (!m_text.isEmpty())
        m_runs.push_back(Run{0, 0});
}

qsizetype QVMarkedUpText::valueCount() const
{
    return static_cast<qsizetype>(m_values->nodes.size());
}

// --- Finding runs ------------------------------------------------------------------------------

size_t QVMarkedUpText::runIndexAt(quint64 position) const
{
    const size_t count = m_runs.size();
    const auto startsAfter = [&](size_t i) { return m_runs[i].start > position; };
    size_t low = 0;      // m_runs[low].start <= position
    size_t high = count; // high == count, or m_runs[high].start > position
    const size_t hint = std::min(m_hint, count - 1);
    // The colouring pass writes in text order, nearly always less than eight runs past the
    // last run found: a short walk forwards comes before any search.
    if (!startsAfter(hint)) {
        const size_t limit = std::min(hint + 8, count);
        size_t i = hint;
        while (i + 1 < limit && !startsAfter(i + 1))
            ++i;
        if (i + 1 == count || startsAfter(i + 1)) {
            m_hint = i;
            return i;
        }
    }
    if (!startsAfter(hint)) {
        // Gallop forwards from the hint.
        low = hint;
        high = low + 1;
        for (size_t step = 1; high < count && !startsAfter(high); step *= 2) {
            low = high;
            high = low + 2 * step;
        }
        high = std::min(high, count);
    } else {
        // Gallop backwards from the hint; run 0 starts at 0, so this ends.
        high = hint;
        for (size_t step = 1;; step *= 2) {
            low = high >= step ? high - step : 0;
            if (!startsAfter(low))
                break;
            high = low;
        }
    }
    const auto it = std::upper_bound(m_runs.begin() + static_cast<std::ptrdiff_t>(low),
                                     m_runs.begin() + static_cast<std::ptrdiff_t>(high), position,
                                     [](quint64 p, const Run& run) { return p < run.start; });
    m_hint = static_cast<size_t>(it - m_runs.begin()) - 1;
    return m_hint;
}

quint64 QVMarkedUpText::runEnd(size_t index) const
{
    return index + 1 < m_runs.size() ? m_runs[index + 1].start : length();
}

size_t QVMarkedUpText::splitAt(quint64 position)
{
    if (position >= length())
        return m_runs.size();
    const size_t index = runIndexAt(position);
    if (m_runs[index].start == position)
        return index;
    Run piece = m_runs[index];
    piece.start = static_cast<quint32>(position);
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, piece);
    return index + 1;
}

Range QVMarkedUpText::clipped(Range range) const
{
    const quint64 limit = std::min<quint64>(length(), std::numeric_limits<quint32>::max());
    if (range.location >= limit)
        return Range{limit, 0};
    return Range{range.location, std::min(range.length, limit - range.location)};
}

template <class Change>
void QVMarkedUpText::assign(Range range, Change change)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    const size_t first = splitAt(range.location);
    const size_t end = splitAt(range.end());
    for (size_t i = first; i < end; ++i)
        change(m_runs[i]);
    // Merge equal neighbours from the run before the range to the run after it.
    const size_t from = first > 0 ? first - 1 : 0;
    const size_t to = std::min(end + 1, m_runs.size());
    size_t kept = from;
    for (size_t i = from + 1; i < to; ++i) {
        if (!m_runs[i].sameAttributes(m_runs[kept]))
            m_runs[++kept] = m_runs[i];
    }
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(kept) + 1,
                 m_runs.begin() + static_cast<std::ptrdiff_t>(to));
    m_hint = first > 0 ? first - 1 : 0;
}

// --- Writing ----------------------------------------------------------------------------------

quint8 QVMarkedUpText::paletteIndexForColour(const platform::Colour& colour)
{
    const auto it = std::find(m_palette.begin(), m_palette.end(), colour);
    if (it != m_palette.end())
        return static_cast<quint8>(it - m_palette.begin());
    if (m_palette.size() >= PaletteSize)
        return static_cast<quint8>(PaletteSize - 1);
    m_palette.push_back(colour);
    return static_cast<quint8>(m_palette.size() - 1);
}

void QVMarkedUpText::addForegroundColour(const platform::Colour& colour, Range range)
{
    addForegroundColourIndex(paletteIndexForColour(colour), range);
}

void QVMarkedUpText::addForegroundColourIndex(quint8 paletteIndex, Range range)
{
    assign(range, [paletteIndex](Run& run) { run.setColour(paletteIndex); });
}

QVMarkedUpText::Values& QVMarkedUpText::ownValues()
{
    if (m_values.use_count() > 1)
        m_values = std::make_shared<Values>(*m_values);
    return *m_values;
}

void QVMarkedUpText::addNodeValue(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link, Range range)
{
    if (clipped(range).length == 0)
        return;
    Values& values = ownValues();
    if (values.nodes.size() >= SlotMask)
        return;
    values.nodes.push_back(node);
    const quint16 linkIndex = link.isNull() ? 0 : values.linkIndex(link);
    values.appendLinkIndex(linkIndex);
    if (linkIndex == 0 && node)
        values.owned.push_back(node);
    const auto slot = static_cast<quint32>(values.nodes.size());
    assign(range, [slot](Run& run) { run.setSlot(slot); });
}

void QVMarkedUpText::reserve(qsizetype runs, qsizetype values)
{
    m_runs.reserve(static_cast<size_t>(std::max<qsizetype>(runs, 0)));
    Values& table = ownValues();
    table.nodes.reserve(static_cast<size_t>(std::max<qsizetype>(values, 0)));
}

void QVMarkedUpText::setInnermostIncompleteValue(const std::shared_ptr<QVXMLStringAttribute>& value)
{
    if (!isEmpty())
        m_innermost = value;
}

// --- Reading ----------------------------------------------------------------------------------

platform::Colour QVMarkedUpText::foregroundColourAtIndex(quint64 index, Range* effectiveRange) const
{
    if (index >= length()) {
        if (effectiveRange)
            *effectiveRange = Range{platform::NotFound, 0};
        return m_palette.front();
    }
    const size_t i = runIndexAt(index);
    if (effectiveRange) {
        // Neighbouring runs may share the colour and differ in value.
        size_t first = i;
        size_t last = i;
        while (first > 0 && m_runs[first - 1].colour() == m_runs[i].colour())
            --first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].colour() == m_runs[i].colour())
            ++last;
        *effectiveRange = Range{m_runs[first].start, runEnd(last) - m_runs[first].start};
    }
    return m_palette[m_runs[i].colour()];
}

std::shared_ptr<QVXMLStringAttribute> QVMarkedUpText::valueForSlot(quint32 slot) const
{
    if (slot == 0)
        return nullptr;
    Values& values = *m_values;
    std::lock_guard<std::mutex> lock(values.mutex);
    std::weak_ptr<QVXMLStringAttribute>& entry = values.made[slot];
    if (std::shared_ptr<QVXMLStringAttribute> value = entry.lock())
        return value;
    const std::shared_ptr<QVXMLStringAttribute> value = QVXMLStringAttribute::stringAttributeWithNodeLink(
        values.nodes[slot - 1].lock(), values.links[values.linkIndexOf(slot - 1)]);
    entry = value;
    if (values.made.size() > values.madeLimit) {
        values.made.removeIf([](const auto& made) { return made.value().expired(); });
        values.madeLimit = std::max<qsizetype>(64, values.made.size() * 2);
    }
    return value;
}

std::shared_ptr<QVXMLStringAttribute> QVMarkedUpText::nodeValueAtIndex(quint64 index, Range* effectiveRange) const
{
    if (index >= length()) {
        if (effectiveRange)
            *effectiveRange = Range{platform::NotFound, 0};
        return nullptr;
    }
    const size_t i = runIndexAt(index);
    if (effectiveRange) {
        size_t first = i;
        size_t last = i;
        while (first > 0 && m_runs[first - 1].slot() == m_runs[i].slot())
            --first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].slot() == m_runs[i].slot())
            ++last;
        *effectiveRange = Range{m_runs[first].start, runEnd(last) - m_runs[first].start};
    }
    return valueForSlot(m_runs[i].slot());
}

QVXMLRef<QVXMLNode> QVMarkedUpText::nodeAtIndex(quint64 index) const
{
    if (index >= length())
        return nullptr;
    const quint32 slot = m_runs[runIndexAt(index)].slot();
    if (slot == 0)
        return nullptr;
    const Values& values = *m_values;
    const quint16 linkIndex = values.linkIndexOf(slot - 1);
    if (linkIndex != 0 && !values.links[linkIndex].referencedObjectIsLive())
        return nullptr;
    return values.nodes[slot - 1].lock();
}

platform::TextAttributes QVMarkedUpText::attributesOfRun(const Run& run, bool withInnermost) const
{
    platform::TextAttributes attributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(m_palette[run.colour()])}};
    if (m_font)
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*m_font));
    if (run.slot() != 0)
        attributes = attributes.withValue(QVXMLNodeAttributeName, QVariant::fromValue(valueForSlot(run.slot())));
    if (withInnermost && m_innermost)
        attributes = attributes.withValue(QVXMLInnermostIncompleteNodeAttributeName, QVariant::fromValue(m_innermost));
    return attributes;
}

platform::TextAttributes QVMarkedUpText::attributesAtIndex(quint64 index, Range* effectiveRange) const
{
    if (index >= length()) {
        if (effectiveRange)
            *effectiveRange = Range{platform::NotFound, 0};
        return {};
    }
    const size_t i = runIndexAt(index);
    Range run{m_runs[i].start, runEnd(i) - m_runs[i].start};
    // The innermost value makes character 0 a run of its own.
    if (m_innermost && run.location == 0 && run.length > 1)
        run = index == 0 ? Range{0, 1} : Range{1, run.length - 1};
    if (effectiveRange)
        *effectiveRange = run;
    return attributesOfRun(m_runs[i], index == 0);
}

QVariant QVMarkedUpText::attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange) const
{
    return attributesAtIndex(index, effectiveRange).value(name);
}

void QVMarkedUpText::enumerateAttributesInRange(
    Range range, const std::function<void(Range, const platform::TextAttributes&)>& visit) const
{
    range = clipped(range);
    quint64 position = range.location;
    while (position < range.end()) {
        Range run;
        const platform::TextAttributes attributes = attributesAtIndex(position, &run);
        const quint64 end = std::min(run.end(), range.end());
        visit(Range{position, end - position}, attributes);
        position = end;
    }
}

platform::AttributedString QVMarkedUpText::attributedSubstring(Range range) const
{
    range = clipped(range);
    platform::AttributedString result(m_text.mid(static_cast<qsizetype>(range.location),
                                                 static_cast<qsizetype>(range.length)));
    enumerateAttributesInRange(range, [&](Range run, const platform::TextAttributes& attributes) {
        result.setAttributes(attributes, Range{run.location - range.location, run.length});
    });
    return result;
}
