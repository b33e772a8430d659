/*
 * Colours and node values live in sorted runs, held in two parallel arrays plus a count of runs
 * per block from which full start positions are rebuilt. Every colour or value write goes through
 * assign, which clips the range, splits the runs at its two ends, changes the packed words between
 * them and merges equal neighbours. Reads find their run with runIndexAt and unpack it; a node
 * value object is made from the value table at that moment. The arrays and the block counts must
 * change together, or run starts come out wrong. Copies share the value table until one of them
 * appends to it.
 */
#include "QVXML/Markup/QVMarkedUpText.h"

#include "QVXML/Model/QVXMLNode.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

using platform::Range;

// The node values laid on a text, by slot (slot s is entry s - 1).
struct QVMarkedUpText::Values {
    // Entries are appended and never removed, so a slot packed into a run stays valid. The
    // references are weak; `owned` keeps alive the nodes that have no link.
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

    // Entry 0 is the null link, which lets index 0 stand for "no link" in linkIndexOf and
    // addNodeValue.
    Values() : links{QVXMLStringAttributeLink()} {}
    Values(const Values& other) : nodes(other.nodes), linkRuns(other.linkRuns), links(other.links),
                                  owned(other.owned)
    {
        // Another thread may be reading a value through `other` and changing `made`. The vectors
        // need no lock here, since they grow only while one text holds the table. Copying `made`
        // keeps the identity of values already handed out.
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
        // With 65,536 entries the 16-bit index is used up. The answer 0 makes addNodeValue treat
        // the value as unlinked and own its node.
        if (links.size() > std::numeric_limits<quint16>::max())
            return 0;
        links.push_back(link);
        return static_cast<quint16>(links.size() - 1);
    }

    // Records the link of the value just appended (the last of `nodes`).
    void appendLinkIndex(quint16 index)
    {
        // A run is added only when the index changes: values with links 1, 1, 2, 1 give the runs
        // {0,1}, {2,2}, {3,1}.
        if (linkRuns.empty() || linkRuns.back().second != index)
            linkRuns.emplace_back(quint32(nodes.size() - 1), index);
    }
    // The link index of the value in entry `entry` of `nodes`.
    quint16 linkIndexOf(size_t entry) const
    {
        // Finds the first run starting after the entry and steps back one. With the runs {0,1},
        // {2,2}, {3,1}, entry 2 stops at {3,1} and answers 2.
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
    // A non-empty text starts as one run at 0 with packed value 0, meaning base colour and no
    // value. An empty text has no runs and no blocks, so readers must check the length before
    // looking for a run.
    if (!m_text.isEmpty()) {
        m_blocks.reset(clipped(Range{0, length()}).length);
        m_startLows.push_back(0);
        m_packed.push_back(0);
        m_blocks.add(0, 1);
    }
}

qsizetype QVMarkedUpText::valueCount() const
{
    return static_cast<qsizetype>(m_values->nodes.size());
}

// --- Finding runs ------------------------------------------------------------------------------

void QVMarkedUpText::Blocks::reset(quint64 length)
{
    // The extra block gives a position equal to the length a block too: length 65,536 makes two
    // blocks, the second without runs.
    m_tree.assign(size_t(length >> 16) + 1, 0);
    m_counts.assign(m_tree.size(), 0);
}

void QVMarkedUpText::Blocks::add(quint32 block, int delta)
{
    m_counts[block] = quint32(qint64(m_counts[block]) + delta);
    // i & (~i + 1) is the lowest set bit of i; adding it climbs to the next tree entry that covers
    // the block. For block 4 of 8, the entries updated are 5, 6 and 8, counted from 1.
    for (size_t i = size_t(block) + 1; i <= m_tree.size(); i += i & (~i + 1))
        m_tree[i - 1] = quint32(qint64(m_tree[i - 1]) + delta);
}

size_t QVMarkedUpText::Blocks::before(quint32 block) const
{
    size_t sum = 0;
    // Removing the lowest set bit walks over disjoint spans: for block 6, entry 6 covers blocks 4
    // and 5, then entry 4 covers blocks 0 to 3.
    for (size_t i = std::min<size_t>(block, m_tree.size()); i > 0; i -= i & (~i + 1))
        sum += m_tree[i - 1];
    return sum;
}

quint32 QVMarkedUpText::Blocks::blockOfRun(size_t index) const
{
    // The last block whose earlier blocks hold at most `index` runs: a descent of the tree.
    size_t position = 0;
    size_t remaining = index;
    size_t step = 1;
    while (step * 2 <= m_tree.size())
        step *= 2;
    // The test is <= so that blocks without runs are passed over. With counts 2, 0, 3 and index 2,
    // step 2 takes the first two blocks and leaves 0 remaining, step 1 fails, and the answer is
    // block 2. The index must be below the number of runs.
    for (; step > 0; step /= 2) {
        if (position + step <= m_tree.size() && m_tree[position + step - 1] <= remaining) {
            position += step;
            remaining -= m_tree[position - 1];
        }
    }
    return quint32(position);
}

size_t QVMarkedUpText::runIndexAt(quint64 position, bool* startsHere) const
{
    if (startsHere)
        *startsHere = false;
    const quint64 block = position >> 16;
    if (block >= m_blocks.count())
        return m_packed.size() - 1;  // past the last block: every run starts before it
    const size_t first = m_blocks.before(quint32(block));
    const size_t end = first + m_blocks.runsIn(quint32(block));
    const auto low = static_cast<quint16>(position);
    // No run starts in the block at or before the position: the run from an earlier block
    // holds it (run 0 starts at 0, so there is one).
    if (first == end || m_startLows[first] > low)
        return first - 1;
    // The end of the block counts as "after", because low halves can be compared only within one
    // block.
    const auto startsAfter = [&](size_t i) { return i >= end || m_startLows[i] > low; };
    size_t found;
    // The colouring pass writes in text order, nearly always a few runs past the last one
    // found: a short walk forwards comes before any search.
    size_t i = m_hint;
    // The hint may be stale after other reads or writes, so it is used only when it lies in this
    // block and its run starts at or before the position.
    if (i >= first && i < end && !startsAfter(i)) {
        const size_t limit = std::min(i + 8, end);
        while (i + 1 < limit && !startsAfter(i + 1))
            ++i;
        // The walk takes at most seven steps; if the run is still further on, a binary search goes
        // on from where it stopped.
        if (startsAfter(i + 1)) {
            found = i;
        } else {
            const auto begin = m_startLows.begin();
            found = size_t(std::upper_bound(begin + std::ptrdiff_t(i), begin + std::ptrdiff_t(end), low) - begin) - 1;
        }
    } else {
        const auto begin = m_startLows.begin();
        found = size_t(std::upper_bound(begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(end), low) - begin) - 1;
    }
    // Even const reads write the hint, one reason why a single text must not be read from two
    // threads at once.
    m_hint = found;
    if (startsHere)
        *startsHere = m_startLows[found] == low;
    return found;
}

quint64 QVMarkedUpText::runEnd(size_t index) const
{
    return index + 1 < m_packed.size() ? runStart(index + 1) : length();
}

size_t QVMarkedUpText::splitAt(quint64 position)
{
    // Answering the run count here lets assign use the result as an exclusive end.
    if (position >= length())
        return m_packed.size();
    bool startsHere = false;
    const size_t index = runIndexAt(position, &startsHere);
    if (startsHere)
        return index;
    // Both halves keep the same attributes, so a split alone changes nothing a reader of colours
    // or values sees.
    const quint32 packed = m_packed[index];
    // The cast keeps the low 16 bits: position 70,000 is stored as 4,464, and block 1 gets the
    // count below.
    m_startLows.insert(m_startLows.begin() + std::ptrdiff_t(index) + 1, static_cast<quint16>(position));
    m_packed.insert(m_packed.begin() + std::ptrdiff_t(index) + 1, packed);
    m_blocks.add(quint32(position >> 16), 1);
    return index + 1;
}

Range QVMarkedUpText::clipped(Range range) const
{
    const quint64 limit = std::min<quint64>(length(), std::numeric_limits<quint32>::max());
    if (range.location >= limit)
        return Range{limit, 0};
    // Comparing against limit - location avoids adding location and length, which could overflow.
    // In a text of 10, {8, 5} becomes {8, 2}.
    return Range{range.location, std::min(range.length, limit - range.location)};
}

template <class Change>
void QVMarkedUpText::assign(Range range, Change change)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    // The start is split first: a later split at the end inserts behind `first` and leaves it
    // valid, while the reverse order could shift `end` by one.
    const size_t first = splitAt(range.location);
    const size_t end = splitAt(range.end());
    for (size_t i = first; i < end; ++i)
        change(m_packed[i]);
    // Merge equal neighbours from the run before the range to the run after it: a run equal
    // to the one kept before it goes, and its block counts one run less.
    const size_t from = first > 0 ? first - 1 : 0;
    const size_t to = std::min(end + 1, m_packed.size());
    // `kept` is the last run that stays; later survivors are moved down behind it. If the middle
    // one of the runs A, B, A becomes A, `kept` stays at 0 and the other two are erased.
    size_t kept = from;
    // The block of `from`: the block of the range's start, unless `from` starts before it.
    quint32 block = quint32(range.location >> 16);
    size_t blockStart = m_blocks.before(block);
    if (from < blockStart) {
        block = m_blocks.blockOfRun(from);
        blockStart = m_blocks.before(block);
    }
    size_t blockEnd = blockStart + m_blocks.runsIn(block);
    // The counts are lowered after the loop, because the loop still reads runsIn to know where
    // each block's runs end.
    QVarLengthArray<quint32, 16> emptied;  // the block of each run that goes
    for (size_t i = from + 1; i < to; ++i) {
        // A loop, not a single step, since blocks may hold no runs.
        while (i >= blockEnd)
            blockEnd += m_blocks.runsIn(++block);
        if (m_packed[i] != m_packed[kept]) {
            ++kept;
            m_packed[kept] = m_packed[i];
            m_startLows[kept] = m_startLows[i];
        } else {
            emptied.push_back(block);
        }
    }
    m_packed.erase(m_packed.begin() + std::ptrdiff_t(kept) + 1, m_packed.begin() + std::ptrdiff_t(to));
    m_startLows.erase(m_startLows.begin() + std::ptrdiff_t(kept) + 1, m_startLows.begin() + std::ptrdiff_t(to));
    for (const quint32 b : emptied)
        m_blocks.add(b, -1);
    // Runs behind `from` may have moved or gone, but `from` itself remains and lies just before
    // the next write in text order.
    m_hint = from;
}

// --- Writing ----------------------------------------------------------------------------------

quint8 QVMarkedUpText::paletteIndexForColour(const platform::Colour& colour)
{
    // Index 0 is the constructor's base colour, so text coloured with it can merge with untouched
    // text.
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
    assign(range, [paletteIndex](quint32& packed) { setColour(packed, paletteIndex); });
}

QVMarkedUpText::Values& QVMarkedUpText::ownValues()
{
    // The vectors are read without the mutex, so they may grow only while this text alone holds
    // the table. The copy leaves the other texts' table as it was.
    if (m_values.use_count() > 1)
        m_values = std::make_shared<Values>(*m_values);
    return *m_values;
}

void QVMarkedUpText::addNodeValue(const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link, Range range)
{
    // Checked first, so that an empty range neither uses up a slot nor copies a shared table.
    if (clipped(range).length == 0)
        return;
    Values& values = ownValues();
    if (values.nodes.size() >= SlotMask)
        return;
    // The node goes in before its link index, because appendLinkIndex takes the entry number from
    // the size of `nodes`.
    values.nodes.push_back(node);
    const quint16 linkIndex = link.isNull() ? 0 : values.linkIndex(link);
    values.appendLinkIndex(linkIndex);
    if (linkIndex == 0 && node)
        values.owned.push_back(node);
    // The size after appending is the entry plus one, which leaves slot 0 for "no value". Each
    // call gets a new slot, so two adjacent values for the same node never merge.
    const auto slot = static_cast<quint32>(values.nodes.size());
    assign(range, [slot](quint32& packed) { setSlot(packed, slot); });
}

void QVMarkedUpText::reserve(qsizetype runs, qsizetype values)
{
    // Negative counts become 0; converted to size_t they would ask for a huge amount of room.
    m_startLows.reserve(static_cast<size_t>(std::max<qsizetype>(runs, 0)));
    m_packed.reserve(static_cast<size_t>(std::max<qsizetype>(runs, 0)));
    Values& table = ownValues();
    table.nodes.reserve(static_cast<size_t>(std::max<qsizetype>(values, 0)));
}

void QVMarkedUpText::setInnermostIncompleteValue(const std::shared_ptr<QVXMLStringAttribute>& value)
{
    // The value is kept outside the runs; attributesAtIndex adds it for character 0.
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
    // The walk passes over runs that differ only in their slot. If {0, 4} and {4, 5} share a
    // colour but not a value, index 5 gives {0, 9} here and {4, 5} in nodeValueAtIndex. Its cost
    // grows with the runs joined, so it is skipped when no range is wanted.
    if (effectiveRange) {
        // Neighbouring runs may share the colour and differ in value.
        size_t first = i;
        size_t last = i;
        while (first > 0 && colourOf(m_packed[first - 1]) == colourOf(m_packed[i]))
            --first;
        while (last + 1 < m_packed.size() && colourOf(m_packed[last + 1]) == colourOf(m_packed[i]))
            ++last;
        const quint64 start = runStart(first);
        *effectiveRange = Range{start, runEnd(last) - start};
    }
    return m_palette[colourOf(m_packed[i])];
}

std::shared_ptr<QVXMLStringAttribute> QVMarkedUpText::valueForSlot(quint32 slot) const
{
    if (slot == 0)
        return nullptr;
    Values& values = *m_values;
    // Held over lookup and creation, so that threads reading copies of the text get the same
    // object for a slot.
    std::lock_guard<std::mutex> lock(values.mutex);
    std::weak_ptr<QVXMLStringAttribute>& entry = values.made[slot];
    if (std::shared_ptr<QVXMLStringAttribute> value = entry.lock())
        return value;
    // The node reference may be empty here if the node has gone; a value object is made all the
    // same.
    const std::shared_ptr<QVXMLStringAttribute> value = QVXMLStringAttribute::stringAttributeWithNodeLink(
        values.nodes[slot - 1].lock(), values.links[values.linkIndexOf(slot - 1)]);
    entry = value;
    // The sweep comes after the new value is stored, as removing entries may invalidate `entry`.
    // The new value survives because it is still held here. If 40 of 65 entries are alive, the
    // next limit is 80, so sweeps stay rare as the table grows.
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
        // Equal slots mean the same value. Slot 0 is joined in the same way, so text without a
        // value also gets its full range.
        size_t first = i;
        size_t last = i;
        while (first > 0 && slotOf(m_packed[first - 1]) == slotOf(m_packed[i]))
            --first;
        while (last + 1 < m_packed.size() && slotOf(m_packed[last + 1]) == slotOf(m_packed[i]))
            ++last;
        const quint64 start = runStart(first);
        *effectiveRange = Range{start, runEnd(last) - start};
    }
    return valueForSlot(slotOf(m_packed[i]));
}

QVXMLRef<QVXMLNode> QVMarkedUpText::nodeAtIndex(quint64 index) const
{
    if (index >= length())
        return nullptr;
    const quint32 slot = slotOf(m_packed[runIndexAt(index)]);
    if (slot == 0)
        return nullptr;
    const Values& values = *m_values;
    const quint16 linkIndex = values.linkIndexOf(slot - 1);
    // The link is asked before the node: once the linked object is gone the answer is none, even
    // if someone still holds the node. Index 0 has no link to ask.
    if (linkIndex != 0 && !values.links[linkIndex].referencedObjectIsLive())
        return nullptr;
    return values.nodes[slot - 1].lock();
}

platform::TextAttributes QVMarkedUpText::attributesOfRun(quint32 packed, bool withInnermost) const
{
    platform::TextAttributes attributes{
        {platform::ForegroundColourAttributeName, QVariant::fromValue(m_palette[colourOf(packed)])}};
    if (m_font)
        attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*m_font));
    // Reading the attributes makes the value object for the slot, or finds the one still held;
    // nodeAtIndex avoids that cost.
    if (slotOf(packed) != 0)
        attributes = attributes.withValue(QVXMLNodeAttributeName, QVariant::fromValue(valueForSlot(slotOf(packed))));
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
    const quint64 start = runStart(i);
    Range run{start, runEnd(i) - start};
    // The innermost value makes character 0 a run of its own.
    if (m_innermost && run.location == 0 && run.length > 1)
        run = index == 0 ? Range{0, 1} : Range{1, run.length - 1};
    if (effectiveRange)
        *effectiveRange = run;
    return attributesOfRun(m_packed[i], index == 0);
}

QVariant QVMarkedUpText::attributeAtIndex(const QString& name, quint64 index, Range* effectiveRange) const
{
    // The range is that of the whole attribute set, so it can be shorter than the stretch over
    // which the named attribute stays the same.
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
        // The run can start before `position` and end after the range, so both sides are cut: runs
        // {0, 4} and {4, 6} over the range {2, 5} are visited as {2, 2} and {4, 3}. A run contains
        // `position`, so the loop moves forward each time.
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
    // Runs come in positions of the whole text and are shifted to start at 0 in the result. The
    // innermost value comes along only when the range includes character 0.
    enumerateAttributesInRange(range, [&](Range run, const platform::TextAttributes& attributes) {
        result.setAttributes(attributes, Range{run.location - range.location, run.length});
    });
    return result;
}
