// An occurrence range: the least and the greatest number of occurrences of a particle or of
// the items of a list type. TROccursUnbounded (the largest signed 64-bit value) as maximum
// means "unbounded", which the output writes as "unbounded".
//
// A plain value (copy freely). Equal when both bounds are equal; every user compares ranges
// by equality, never by identity, so TROccurs(1, 1) is TROccursOne everywhere. The four
// named ranges are compile-time constants, safe to read from any thread.
//
// The arithmetic saturates: a finite result that does not fit into 64 bits becomes
// unbounded (or, for a negative overflow, the least 64-bit value) instead of overflowing.
#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

inline constexpr qint64 TROccursUnbounded = std::numeric_limits<qint64>::max();

class TROccurs {
public:
    // No check is made that min is not negative or not above max.
    constexpr TROccurs(qint64 min, qint64 max) : m_min(min), m_max(max) {}
    static constexpr TROccurs occursWithMinMax(qint64 min, qint64 max) { return TROccurs(min, max); }

    // One occurrence of `a` followed by one of `b`: minima added; maxima added, unbounded when
    // either is unbounded.
    static TROccurs addAnd(const TROccurs& a, const TROccurs& b);
    // `a` repeated within `b`: minima multiplied; maxima multiplied, unbounded when either is
    // unbounded (also when the other maximum is 0).
    static TROccurs multiplyAnd(const TROccurs& a, const TROccurs& b);

    constexpr qint64 min() const { return m_min; }
    constexpr qint64 max() const { return m_max; }
    constexpr bool isUnbounded() const { return m_max == TROccursUnbounded; }

    constexpr bool isEqual(const TROccurs& other) const { return m_min == other.m_min && m_max == other.m_max; }
    // min exclusive-or max, as unsigned 64-bit values.
    constexpr quint64 hash() const { return quint64(m_min) ^ quint64(m_max); }
    friend constexpr bool operator==(const TROccurs& a, const TROccurs& b) { return a.isEqual(b); }

    // "[TROccurs min: %lld; max: %lld]" (diagnostics).
    QString description() const;

private:
    qint64 m_min;
    qint64 m_max;
};

inline constexpr TROccurs TROccursOne{1, 1};
inline constexpr TROccurs TROccursOneOrMore{1, TROccursUnbounded};
inline constexpr TROccurs TROccursZeroOrMore{0, TROccursUnbounded};
inline constexpr TROccurs TROccursOptional{0, 1};
