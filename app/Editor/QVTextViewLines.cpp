// QVTextView: line utilities and line and column with their two caches.
#include "app/Editor/QVTextView.h"

#include "QVServices/QVSLog.h"
#include "app/Editor/QVTextViewWindowController.h"

using platform::NotFound;
using platform::Range;
using platform::TextBuffer;

namespace {

// Checkpoints of the line cache lie at the multiples of this.
constexpr quint64 CheckpointSpacing = 5000;

// Whether `location` lies between the CR and the LF of a pair.
bool isInsidePair(const TextBuffer& text, quint64 location)
{
    // Both neighbours must exist before they are read, so 0 and the text's length are never inside
    // a pair. In "a\r\nb" only location 2 is.
    return location > 0 && location < text.length() && text.at(qsizetype(location) - 1) == u'\r'
           && text.at(qsizetype(location)) == u'\n';
}

}  // namespace

// --- Line utilities -------------------------------------------------------------------------

quint64 QVTextView::skipLineBreakAtLocation(const TextBuffer& string, quint64 location)
{
    // A location at or past the end, or one that holds no break, comes back unchanged, so a caller
    // can tell from the result whether anything was skipped.
    if (location >= string.length())
        return location;
    const QChar c = string.at(qsizetype(location));
    // CR and LF count as one break: in "a\r\nb" location 1 gives 3, while a CR with no LF after it
    // gives the next location.
    if (c == u'\r')
        return location + 1 < string.length() && string.at(qsizetype(location) + 1) == u'\n' ? location + 2
                                                                                              : location + 1;
    return platform::isLineEnd(c.unicode()) ? location + 1 : location;
}

quint64 QVTextView::startOfCurrentLineFromLocation(const TextBuffer& string, quint64 location)
{
    // The text's length is refused here, while endOfCurrentLineFromLocation accepts it; a caller
    // with a caret at the end of the text has to handle NotFound.
    if (location >= string.length())
        return NotFound;
    // A location inside a pair belongs to the line the pair ends.
    const quint64 before = isInsidePair(string, location) ? location - 1 : location;
    const qsizetype lineBreak = string.lastIndexOfAny(LineBreakCharacters, qsizetype(before));
    // No earlier break is reported as -1, which becomes 0, the start of the first line.
    return quint64(lineBreak + 1);
}

quint64 QVTextView::endOfCurrentLineFromLocation(const TextBuffer& string, quint64 location)
{
    if (location > string.length())
        return NotFound;
    if (location == string.length())
        return location;
    // The end of a line is where its break begins, so from the LF of a pair the answer is the CR
    // before it. In "a\r\nb" locations 0 and 2 both give 1.
    if (isInsidePair(string, location))
        return location - 1;
    const qsizetype lineBreak = string.indexOfAny(LineBreakCharacters, qsizetype(location), string.size());
    return lineBreak < 0 ? string.length() : quint64(lineBreak);
}

quint64 QVTextView::startOfNextLineFromLocation(const TextBuffer& string, quint64 location)
{
    if (location >= string.length())
        return NotFound;
    if (isInsidePair(string, location))
        return location + 1;
    const qsizetype lineBreak = string.indexOfAny(LineBreakCharacters, qsizetype(location), string.size());
    // The last line has no next one and gives the text's length, not NotFound; a loop over lines
    // must therefore stop at the length too.
    return lineBreak < 0 ? string.length() : skipLineBreakAtLocation(string, quint64(lineBreak));
}

// --- Line and column ------------------------------------------------------------------------

quint64 QVTextView::lineStartBefore(quint64 location) const
{
    // Unlike startOfCurrentLineFromLocation this has no NotFound case and also takes the text's
    // length, which a caret at the end needs. The text storage must exist.
    const TextBuffer& text = m_textStorage->string();
    const quint64 before = isInsidePair(text, location) ? location - 1 : location;
    return quint64(text.lastIndexOfAny(LineBreakCharacters, qsizetype(before)) + 1);
}

// Counts the breaks from `start` to `location`, with `line` as the number at `start`, and records
// checkpoints on the way by raising `highestValid`. If no break is crossed, the returned lineStart
// is just `start`, which may lie in mid-line; callers correct that with lineStartBefore.
QVTextView::Scan QVTextView::scanLines(quint64 start, quint64 line, quint64 location, LineNumberCache& checkpoints,
                                       quint64& highestValid) const
{
    const TextBuffer& text = m_textStorage->string();
    Scan scan{line, start};
    // Entries above highestValid may be left from before an edit, so recording resumes at the
    // first one after it and overwrites them in order.
    quint64 checkpoint = highestValid + CheckpointSpacing;
    bool recording = true;
    qsizetype lineBreak = text.indexOfAny(LineBreakCharacters, qsizetype(start), qsizetype(location));
    while (lineBreak >= 0) {
        const quint64 next = skipLineBreakAtLocation(text, quint64(lineBreak));
        // A pair is a break before `location` only when it lies wholly before it.
        if (next > location)
            break;
        // Checkpoints within the line this break ends (the break included) hold its number.
        while (recording && checkpoint < next) {
            // The scan began beyond this checkpoint and cannot know its line. Skipping it would
            // leave a hole below highestValid, so recording ends: with highestValid 0 and a start
            // of 12000, checkpoint 5000 is unknown and nothing is stored.
            if (checkpoint < scan.lineStart) {
                recording = false;
                break;
            }
            // One long line can cover several checkpoints: a line from 4000 whose break ends at
            // 16000 gives its number to 5000, 10000 and 15000. The line that holds `location`
            // records none, because its break is not reached.
            checkpoints[checkpoint] = scan.line;
            highestValid = checkpoint;
            checkpoint += CheckpointSpacing;
        }
        scan.lineStart = next;
        ++scan.line;
        lineBreak = text.indexOfAny(LineBreakCharacters, qsizetype(next), qsizetype(location));
    }
    return scan;
}

quint64 QVTextView::lineNumberForLocationColumn(quint64 location, quint64* column)
{
    // `column` is left as the caller set it in this case, so it should be initialised before the
    // call.
    if (location == NotFound)
        return 1;
    if (location == 0 || !m_textStorage) {
        if (column)
            *column = 1;
        return 1;
    }
    const quint64 length = m_textStorage->length();
    location = std::min(location, length);
    if (!m_lineNumberCache)
        m_lineNumberCache = std::make_shared<LineNumberCache>();
    for (;;) {
        if (!m_locationCacheFilled) {
            m_locationCache = LocationCache();
            m_locationCacheFilled = true;
        }
        // Repeated questions about one location, such as an unmoved caret, are answered without
        // touching the text.
        if (m_locationCache.location == location) {
            ++m_locationCacheHits;
            if (column)
                *column = m_locationCache.column;
            return m_locationCache.line;
        }
        // Start at the cached line when going forward, else at a checkpoint below.
        const quint64 checkpoint = location / CheckpointSpacing * CheckpointSpacing;
        quint64 start = m_locationCache.locationOfStartOfLine;
        quint64 line = m_locationCache.line;
        bool midLine = false;
        // A valid checkpoint nearer than the cached line is the better start: an edit resets
        // the cache to line 1 at 0, and scanning from there is a scan of the whole text.
        const quint64 below = std::min(checkpoint, m_highestValidLocation);
        // With the cached line at 30000, valid checkpoints up to 25000 and location 12345, the
        // scan starts at checkpoint 10000. With the cached line at 300 and location 23000 valid up
        // to 20000, it starts at 20000 instead of 300.
        if (checkpoint < start || below > start) {
            const auto found = m_lineNumberCache->find(below);
            if (found != m_lineNumberCache->end()) {
                start = below;
                line = found->second;
                midLine = start != 0;
            } else if (checkpoint < start) {
                // Location 0 has no entry in the map, so going back with no valid checkpoint below
                // means counting from the first line.
                start = 0;
                line = 1;
            }
        }
        if (start > location || location > length) {
            QVLog(QVLogLevelInformation,
                  "searchRange (%@) exceeds text range ({0,%lu})! Invalidating line number cache and re-trying...",
                  platform::stringFromRange(Range{start, location - std::min(start, location)}), length);
            m_highestValidLocation = 0;
            m_locationCache = LocationCache();
            continue;
        }
        const TextBuffer& text = m_textStorage->string();
        if (isInsidePair(text, start))
            --start;  // scan the whole pair
        // The exact cache is extended by this call. Without the correction after it, a checkpoint
        // at 10000 in a line that starts at 9800 would give location 10050 column 51 instead of
        // 251.
        Scan scan = scanLines(start, line, location, *m_lineNumberCache, m_highestValidLocation);
        // A checkpoint lies inside its line: that line starts at the last break before it.
        if (midLine && scan.line == line)
            scan.lineStart = lineStartBefore(start);
        m_locationCache = LocationCache{location, scan.lineStart, scan.line, location - scan.lineStart + 1};
        ++m_locationCacheMisses;
        if (m_highestValidLocation > m_highestValidLocationEstimate) {
            // The estimates share the exact map once it reaches further than theirs; the map is
            // copied only when an estimate is about to write to it.
            m_lineNumberEstimatesCache = m_lineNumberCache;
            m_highestValidLocationEstimate = m_highestValidLocation;
        }
        if (column)
            *column = m_locationCache.column;
        return m_locationCache.line;
    }
}

// Edits do not reset the estimates, so the line can be off by the breaks added or removed before
// the checkpoint used, in return for a short scan. The column is still measured in the current
// text.
quint64 QVTextView::lineNumberEstimateForLocationColumn(quint64 location, quint64* column)
{
    if (!m_lineNumberEstimatesCache)
        return lineNumberForLocationColumn(location, column);
    if (location == NotFound)
        return 1;
    const quint64 length = m_textStorage->length();
    location = std::min(location, length);
    for (;;) {
        const quint64 checkpoint = location / CheckpointSpacing * CheckpointSpacing;
        const quint64 below = std::min(checkpoint, m_highestValidLocationEstimate);
        quint64 start = 0;
        quint64 line = 1;
        if (checkpoint != 0) {
            const auto found = m_lineNumberEstimatesCache->find(below);
            if (found != m_lineNumberEstimatesCache->end()) {
                start = below;
                line = found->second;
            }
        }
        if (start > location) {
            QVLog(QVLogLevelInformation,
                  "searchRange (%@) exceeds text range ({0,%lu})! Invalidating line number cache and re-trying...",
                  platform::stringFromRange(Range{start, 0}), length);
            m_lineNumberEstimatesCache = m_lineNumberCache;
            m_highestValidLocationEstimate = m_highestValidLocation;
            if (!m_lineNumberEstimatesCache)
                return lineNumberForLocationColumn(location, column);
            continue;
        }
        // Never write into the exact cache from here.
        if (m_lineNumberEstimatesCache == m_lineNumberCache)
            m_lineNumberEstimatesCache = std::make_shared<LineNumberCache>(*m_lineNumberCache);
        const TextBuffer& text = m_textStorage->string();
        if (isInsidePair(text, start))
            --start;
        // New checkpoints continue the possibly outdated numbering, which is why they go to the
        // estimates' own map and mark.
        Scan scan = scanLines(start, line, location, *m_lineNumberEstimatesCache, m_highestValidLocationEstimate);
        if (start != 0 && scan.line == line)
            scan.lineStart = lineStartBefore(start);
        if (column)
            *column = location - scan.lineStart + 1;
        return scan.line;
    }
}

void QVTextView::invalidateLineNumberCacheForSortedRanges(const std::vector<Range>& ranges)
{
    // An empty list or a range without a location says nothing about where the text changed, so
    // everything is dropped.
    if (ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [](const Range& r) { return r.isNotFound(); })) {
        m_highestValidLocation = 0;
        m_locationCache = LocationCache();
        ++m_locationCacheInvalidations;
        return;
    }
    // Only the first range is looked at, which is why the ranges must be sorted.
    const quint64 lowest = ranges.front().location;
    // A change at 12345 with checkpoints valid to 20000 lowers the mark to 10000. The entries at
    // 15000 and 20000 stay in the map but are not read until a scan has rewritten them.
    if (lowest < m_highestValidLocation)
        m_highestValidLocation = lowest / CheckpointSpacing * CheckpointSpacing;
    if (lowest < m_locationCache.location) {
        m_locationCache = LocationCache();
        ++m_locationCacheInvalidations;
    }
}

void QVTextView::updateLineAndColumn()
{
    // The caret's line comes from the document's blocks, not from the two caches of this class.
    const quint64 caret = selectedRange().location;
    if (caret == NotFound)
        return;
    quint64 column = 1;
    const quint64 line = lineNumberFromBlocksForLocationColumn(caret, &column);
    if (m_documentWindowController)
        m_documentWindowController->setCursorLocationForIndexLineColumn(caret, line, column);
}
