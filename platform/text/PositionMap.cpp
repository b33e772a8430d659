/*
 * Translates positions by counting the CR LF pairs ahead of them, using stored gaps: the code
 * units between the end of one pair and the CR of the next. reset scans the whole text;
 * didReplace, called once the text has changed, rescans only around the edit and passes the new
 * gaps to replaceGaps. The pages, their prefix sums and m_pairs must agree: setPages rebuilds the
 * sums and the count, while an edit within one page adjusts them in place. Because gaps are
 * relative, an edit changes no gap beyond that of the next pair.
 */
#include "platform/text/PositionMap.h"

#include "platform/text/TextBuffer.h"

#include <algorithm>

namespace platform {

namespace {

// Cuts `gaps` into pages of `size`.
std::vector<std::vector<quint64>> paged(const std::vector<quint64>& gaps, size_t size)
{
    // No gaps give no pages, which keeps the rule that no stored page is empty.
    std::vector<std::vector<quint64>> pages;
    for (size_t at = 0; at < gaps.size(); at += size)
        pages.emplace_back(gaps.begin() + qsizetype(at), gaps.begin() + qsizetype(std::min(gaps.size(), at + size)));
    return pages;
}

}  // namespace

PositionMap::Sum PositionMap::sumOfPage(const std::vector<quint64>& page)
{
    Sum sum;
    for (const quint64 gap : page)
        sum.gaps += gap;
    sum.count = page.size();
    return sum;
}

void PositionMap::setPages(std::vector<std::vector<quint64>> pages)
{
    m_pages = std::move(pages);
    std::vector<Sum> sums;
    sums.reserve(m_pages.size());
    m_pairs = 0;
    for (const auto& page : m_pages) {
        sums.push_back(sumOfPage(page));
        m_pairs += page.size();
    }
    m_sums.assign(sums);
}

void PositionMap::reset(const TextBuffer& text)
{
    std::vector<quint64> gaps;
    quint64 lastEnd = 0;
    // Declared outside the callback because a pair may have its CR at the end of one piece and its
    // LF at the start of the next.
    bool previousIsCR = false;
    text.forEachPiece(Range{0, text.length()}, [&](QStringView piece, quint64 at) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            if (previousIsCR && piece[i] == u'\n') {
                const quint64 cr = at + quint64(i) - 1;
                gaps.push_back(cr - lastEnd);
                // "ab\r\ncd\r\n" has its CRs at 2 and 6; the first pair ends at 4, so the gaps are
                // 2 and 2.
                lastEnd = cr + 2;
            }
            previousIsCR = piece[i] == u'\r';
        }
        return true;
    });
    setPages(paged(gaps, PageSize));
}

// Skips whole pages through the prefix sums, then goes gap by gap through the page where `keep`
// first fails. `keep` must stay false once it is false, as the sums only grow.
template <typename Keep>
quint64 PositionMap::countWhile(Keep keep, Sum* sum) const
{
    Sum before;
    const size_t page = m_sums.longestPrefixWhere(keep, &before);
    if (page < m_pages.size()) {
        for (const quint64 gap : m_pages[page]) {
            const Sum next{before.gaps + gap, before.count + 1};
            if (!keep(next))
                break;
            before = next;
        }
    }
    if (sum)
        *sum = before;
    return before.count;
}

quint64 PositionMap::countPairsWithCRBefore(quint64 position) const
{
    // A pair's CR lies before `position` when its LF ends at most one past it.
    return countWhile([&](const Sum& s) { return s.modelEnd() <= position + 1; });
}

quint64 PositionMap::viewPositionForModelPosition(quint64 position) const
{
    // With a single pair whose CR is at 2, positions 2 and 3 both give 2 (at 3 the pair counts, as
    // 4 <= 4), and position 4 gives 3.
    return position - countPairsWithCRBefore(position);
}

// The inverse for the same pair: its separator ends at view position 3, so view 2 gives model 2
// and view 3 gives model 4.
quint64 PositionMap::modelPositionForViewPosition(quint64 position) const
{
    // A pair's separator lies before `position` when it ends at or before it.
    return position + countWhile([&](const Sum& s) { return s.viewEnd() <= position; });
}

Range PositionMap::viewRangeForModelRange(Range range) const
{
    if (range.isNotFound())
        return range;
    const quint64 from = viewPositionForModelPosition(range.location);
    return Range{from, viewPositionForModelPosition(range.end()) - from};
}

Range PositionMap::modelRangeForViewRange(Range range) const
{
    if (range.isNotFound())
        return range;
    const quint64 from = modelPositionForViewPosition(range.location);
    return Range{from, modelPositionForViewPosition(range.end()) - from};
}

// An index on a page boundary gives offset 0 of the later page. The index just past the last pair
// gives the end of the last page, so that new gaps can be appended there. Needs at least one page.
std::pair<size_t, size_t> PositionMap::locate(quint64 index) const
{
    Sum before;
    const size_t page = m_sums.longestPrefixWhere([&](const Sum& s) { return s.count <= index; }, &before);
    if (page >= m_pages.size())
        return {m_pages.size() - 1, m_pages.back().size()};
    return {page, size_t(index - before.count)};
}

PositionMap::Sum PositionMap::sumBefore(quint64 index) const
{
    if (index == 0 || m_pages.empty())
        return Sum();
    const auto [page, offset] = locate(index);
    Sum sum = m_sums.prefix(page);
    for (size_t i = 0; i < offset; ++i)
        sum.gaps += m_pages[page][i];
    sum.count += offset;
    return sum;
}

quint64 PositionMap::gapAt(quint64 index) const
{
    if (index >= m_pairs)
        return 0;
    const auto [page, offset] = locate(index);
    return m_pages[page][offset];
}

void PositionMap::didReplace(const TextBuffer& text, Range oldRange, quint64 insertedLength)
{
    // The counts and sums taken first come from the map, which still describes the old text, while
    // the scan reads the new text. The map must therefore not change before replaceGaps.
    const quint64 a = oldRange.location;
    const qint64 delta = qint64(insertedLength) - qint64(oldRange.length);
    // Pairs whose CR lies in [a - 1, end of the old range - 1] were touched; so may be the
    // pair of a CR at a - 1 and of a CR that the new text ends with.
    const quint64 first = a == 0 ? 0 : countPairsWithCRBefore(a - 1);
    const quint64 last = countPairsWithCRBefore(oldRange.end());
    const quint64 start = sumBefore(first).modelEnd();
    const bool hasNext = last < m_pairs;
    // The first pair after the edit is not rescanned, only moved by delta: a CR at 10 lies at 13
    // after 3 more units were inserted. Its gap is recomputed because the pair before it may have
    // changed.
    const quint64 nextCR = hasNext ? quint64(qint64(sumBefore(last).modelEnd() + gapAt(last)) + delta) : 0;

    std::vector<quint64> gaps;
    quint64 end = start;
    // One unit more on each side catches pairs that form across the edges, such as an LF inserted
    // right after an existing CR.
    const quint64 scanFrom = a == 0 ? 0 : a - 1;
    const quint64 scanTo = std::min(a + insertedLength + 1, text.length());
    bool previousIsCR = false;
    text.forEachPiece(Range{scanFrom, scanTo - scanFrom}, [&](QStringView piece, quint64 at) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            if (previousIsCR && piece[i] == u'\n') {
                const quint64 cr = at + quint64(i) - 1;
                gaps.push_back(cr - end);
                end = cr + 2;
            }
            previousIsCR = piece[i] == u'\r';
        }
        return true;
    });
    if (hasNext)
        gaps.push_back(nextCR - end);
    replaceGaps(first, hasNext ? last + 1 : last, gaps);
}

void PositionMap::replaceGaps(quint64 from, quint64 to, const std::vector<quint64>& gaps)
{
    if (from == to && gaps.empty())
        return;
    if (m_pages.empty()) {
        setPages(paged(gaps, PageSize));
        return;
    }
    const auto [firstPage, firstOffset] = locate(from);
    const auto [lastPage, lastOffset] = locate(to);
    if (firstPage == lastPage) {
        std::vector<quint64>& page = m_pages[firstPage];
        const Sum oldSum = sumOfPage(page);
        page.erase(page.begin() + qsizetype(firstOffset), page.begin() + qsizetype(lastOffset));
        page.insert(page.begin() + qsizetype(firstOffset), gaps.begin(), gaps.end());
        // A page may grow to twice PageSize (1024 gaps) before it is cut again, so repeated small
        // insertions seldom force a rebuild.
        if (!page.empty() && page.size() <= 2 * PageSize) {
            const Sum newSum = sumOfPage(page);
            // A shrinking page makes this unsigned difference wrap; adding it wraps back to the
            // exact sum.
            m_sums.add(firstPage, newSum - oldSum);
            m_pairs = m_pairs - oldSum.count + newSum.count;
            return;
        }
    }
    // The edit spans pages, or its page split or emptied: re-page the pages it touched.
    std::vector<quint64> joined(m_pages[firstPage].begin(), m_pages[firstPage].begin() + qsizetype(firstOffset));
    if (firstPage != lastPage) {
        joined.insert(joined.end(), gaps.begin(), gaps.end());
        joined.insert(joined.end(), m_pages[lastPage].begin() + qsizetype(lastOffset), m_pages[lastPage].end());
    } else {
        // The erase and insert above have already put the new gaps into this page, so they must
        // not be added again.
        joined = m_pages[firstPage];
    }
    std::vector<std::vector<quint64>> pages = paged(joined, PageSize);
    m_pages.erase(m_pages.begin() + qsizetype(firstPage), m_pages.begin() + qsizetype(lastPage) + 1);
    m_pages.insert(m_pages.begin() + qsizetype(firstPage), std::make_move_iterator(pages.begin()),
                   std::make_move_iterator(pages.end()));
    setPages(std::move(m_pages));
}

std::vector<quint64> PositionMap::pairLocations() const
{
    std::vector<quint64> locations;
    quint64 end = 0;
    for (const auto& page : m_pages) {
        for (const quint64 gap : page) {
            locations.push_back(end + gap);
            end += gap + 2;
        }
    }
    return locations;
}

}  // namespace platform
