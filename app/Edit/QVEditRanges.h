// Range helpers shared by the edit engine's files (UTF-16 code units; NotFound is no range).
#pragma once

#include "platform/Range.h"

#include <QtGlobal>

#include <algorithm>

namespace QVEditRanges {

// A location or length this close to NotFound came from a negative number.
constexpr quint64 OverflowThreshold = platform::NotFound - 100000000;

inline quint64 rangeEnd(platform::Range range)
{
    return range.location + range.length;
}

// A location moves only when it is known and stays non-negative.
inline platform::Range moved(platform::Range range, qint64 offset)
{
    if (range.location == platform::NotFound || qint64(range.location) + offset < 0)
        return range;
    range.location = quint64(qint64(range.location) + offset);
    return range;
}

inline bool intersects(platform::Range a, platform::Range b)
{
    if (a.location == platform::NotFound || b.location == platform::NotFound)
        return false;
    return std::max(a.location, b.location) < std::min(rangeEnd(a), rangeEnd(b));
}

inline bool contains(platform::Range range, quint64 location)
{
    return range.location != platform::NotFound && location >= range.location && location < rangeEnd(range);
}

}  // namespace QVEditRanges
