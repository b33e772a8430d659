/*
 * Adds and multiplies occurrence ranges without signed overflow, which would be undefined
 * behaviour in C++. Both operations treat an unbounded maximum first and pass the other bounds to
 * the saturating helpers.
 */
#include "Converter/XSD/TROccurs.h"

#include "platform/Format.h"

namespace {

constexpr qint64 kOccursLeast = std::numeric_limits<qint64>::min();

// The sign a true product or sum would have decides where it saturates.
qint64 saturatedOccursSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of `a` is enough.
    return a > 0 ? TROccursUnbounded : kOccursLeast;
}

qint64 saturatedOccursProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) == (b < 0) ? TROccursUnbounded : kOccursLeast;
}

}  // namespace

TROccurs TROccurs::addAnd(const TROccurs& a, const TROccurs& b)
{
    // For example, {1, 1} and {0, unbounded} give {1, unbounded}.
    const qint64 max = a.isUnbounded() || b.isUnbounded() ? TROccursUnbounded : saturatedOccursSum(a.m_max, b.m_max);
    return TROccurs(saturatedOccursSum(a.m_min, b.m_min), max);
}

TROccurs TROccurs::multiplyAnd(const TROccurs& a, const TROccurs& b)
{
    // Tested before multiplying, because unbounded times 0 would otherwise come out as 0. Finite
    // ranges multiply plainly: {2, 3} within {0, 4} gives {0, 12}.
    const qint64 max =
        a.isUnbounded() || b.isUnbounded() ? TROccursUnbounded : saturatedOccursProduct(a.m_max, b.m_max);
    return TROccurs(saturatedOccursProduct(a.m_min, b.m_min), max);
}

QString TROccurs::description() const
{
    return platform::format("[TROccurs min: %lld; max: %lld]", m_min, m_max);
}
