// The map between positions of the model text and positions of the view's document, which
// folds each CR LF pair into one paragraph separator (see ViewText.h); every other model code
// unit has one view position. Both sides count UTF-16 code units.
//
//   view(p)  = p - (pairs whose CR lies before p)
//   model(v) = v + (pairs whose separator lies before v)
//
// A model position between the CR and the LF of a pair maps to the view position of the
// separator (the end of that line's contents), like the CR itself; the position after the
// LF maps to the view position after the separator. View positions map back exactly.
//
// Only the pairs are stored: the gaps between them, in pages with prefix sums, so a document
// with LF or CR line ends costs nothing, lookups cost O(log pages + page size) and an edit
// that adds or removes a few pairs costs the same (pages are rebuilt only when one splits,
// empties or an edit spans several).
//
// Threads: one object per text storage, used on its thread.
#pragma once

#include "platform/Range.h"
#include "platform/text/PrefixSums.h"

#include <vector>

namespace platform {

class TextBuffer;

class PositionMap {
public:
    // Builds the map of a whole model text (O(length)).
    void reset(const TextBuffer& text);

    quint64 pairCount() const { return m_pairs; }
    // The length of the view text of a model text of `modelLength` code units.
    quint64 viewLengthForModelLength(quint64 modelLength) const { return modelLength - m_pairs; }

    quint64 viewPositionForModelPosition(quint64 position) const;
    quint64 modelPositionForViewPosition(quint64 position) const;
    Range viewRangeForModelRange(Range range) const;
    Range modelRangeForViewRange(Range range) const;

    // Keeps the map in step with a replacement just made in `text`: `oldRange` of the text
    // before it was replaced by `insertedLength` code units.
    void didReplace(const TextBuffer& text, Range oldRange, quint64 insertedLength);

    // The locations of the CRs of all pairs, in order (for tests and diagnostics).
    std::vector<quint64> pairLocations() const;

private:
    static constexpr size_t PageSize = 512;

    // Sums over a run of pairs: the gaps before them and how many there are.
    struct Sum {
        quint64 gaps = 0;
        quint64 count = 0;
        Sum& operator+=(const Sum& other)
        {
            gaps += other.gaps;
            count += other.count;
            return *this;
        }
        friend Sum operator-(Sum a, const Sum& b) { return Sum{a.gaps - b.gaps, a.count - b.count}; }
        quint64 modelEnd() const { return gaps + 2 * count; }  // just after the last LF
        quint64 viewEnd() const { return gaps + count; }       // just after the last separator
    };

    // The number of leading pairs whose cumulative sum satisfies `keep`, and that sum.
    template <typename Keep>
    quint64 countWhile(Keep keep, Sum* sum = nullptr) const;
    quint64 countPairsWithCRBefore(quint64 position) const;
    // The page of pair `index` (<= pairCount) and the offset in it.
    std::pair<size_t, size_t> locate(quint64 index) const;
    // Sum of the first `index` pairs and the gap of pair `index` (0 past the last).
    Sum sumBefore(quint64 index) const;
    quint64 gapAt(quint64 index) const;
    // Replaces the gaps of pairs [from, to) by `gaps`.
    void replaceGaps(quint64 from, quint64 to, const std::vector<quint64>& gaps);
    void setPages(std::vector<std::vector<quint64>> pages);
    static Sum sumOfPage(const std::vector<quint64>& page);

    std::vector<std::vector<quint64>> m_pages;  // gap before each pair (none empty)
    PrefixSums<Sum> m_sums;                     // over the pages
    quint64 m_pairs = 0;
};

}  // namespace platform
