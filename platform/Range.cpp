/*
 * Computes overlaps and spans of ranges from their start and exclusive end, and converts ranges to
 * and from text.
 */
#include "platform/Range.h"

#include <QRegularExpression>
#include <algorithm>

namespace platform {

Range intersectionRange(const Range& a, const Range& b)
{
    const quint64 start = std::max(a.location, b.location);
    const quint64 end = std::min(a.end(), b.end());
    // Ranges that only touch do not overlap: {0, 3} and {3, 2} give start 3 and end 3.
    if (end <= start)
        return Range{0, 0};
    return Range{start, end - start};
}

Range unionRange(const Range& a, const Range& b)
{
    // A gap is covered too: {0, 2} and {5, 1} give {0, 6}.
    const quint64 start = std::min(a.location, b.location);
    const quint64 end = std::max(a.end(), b.end());
    return Range{start, end - start};
}

QString stringFromRange(const Range& r)
{
    return QStringLiteral("{%1, %2}").arg(r.location).arg(r.length);
}

Range rangeFromString(const QString& text)
{
    // The platform reads the first two unsigned numbers it finds, in order.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    auto it = number.globalMatch(text);
    Range r{0, 0};
    // A number too large for 64 bits reads as 0.
    if (it.hasNext())
        r.location = it.next().captured().toULongLong();
    if (it.hasNext())
        r.length = it.next().captured().toULongLong();
    return r;
}

}  // namespace platform
