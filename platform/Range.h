// A span of UTF-16 code units in a text, and the "no location" marker.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Location meaning "no range": the largest signed 64-bit value.
constexpr quint64 NotFound = 0x7fffffffffffffffULL;

struct Range {
    quint64 location = NotFound;
    quint64 length = 0;

    constexpr quint64 end() const { return location + length; }
    constexpr bool isNotFound() const { return location == NotFound; }
    // True when `index` lies in [location, end).
    constexpr bool contains(quint64 index) const { return index >= location && index - location < length; }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

constexpr Range makeRange(quint64 location, quint64 length) { return Range{location, length}; }
constexpr quint64 maxRange(const Range& r) { return r.location + r.length; }

// The overlap of two ranges; {0, 0} when they do not overlap, as the platform answers.
Range intersectionRange(const Range& a, const Range& b);
// The smallest range covering both.
Range unionRange(const Range& a, const Range& b);

// "{loc, len}", the platform's notation for ranges.
QString stringFromRange(const Range& r);
// Reads the first two numbers of "{loc, len}"; a missing number reads as 0.
Range rangeFromString(const QString& text);

}  // namespace platform
