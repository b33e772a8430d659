/*
 * Computes ranges bottom-up: a compound pattern asks its children for theirs and combines the
 * answers, with an empty optional standing for no range. The set of reference bodies in progress
 * is the only state that changes during a walk.
 */
#include "Converter/Build/TROccursCalculator.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Pattern/TRPatterns.h"

#include <algorithm>

TROccursCalculator::Range TROccursCalculator::visitOptional(TROptionalPattern& pattern)
{
    const Range child = pattern.child()->accept(*this);
    return TROccurs(0, child ? child->max() : 1);
}

TROccursCalculator::Range TROccursCalculator::visitOneOrMore(TROneOrMorePattern& pattern)
{
    // A child without a range counts as at least one item; a child of (0, 1) gives a minimum of 0
    // without an upper limit.
    const Range child = pattern.child()->accept(*this);
    return TROccurs(child ? child->min() : 1, TROccursUnbounded);
}

TROccursCalculator::Range TROccursCalculator::sum(TRCompositePattern& pattern)
{
    TROccurs total(0, 0);
    for (const TRPatternPtr& child : pattern.children()) {
        if (const Range range = child->accept(*this))
            total = TROccurs::addAnd(total, *range);
    }
    return total;
}

TROccursCalculator::Range TROccursCalculator::visitChoice(TRChoicePattern& pattern)
{
    Range result;
    for (const TRPatternPtr& alternative : pattern.children()) {
        const Range range = alternative->accept(*this);
        if (!range)
            continue;
        // Widens the result to cover both alternatives: (1, 1) and (0, 0) give (0, 1).
        result = result ? TROccurs(std::min(result->min(), range->min()), std::max(result->max(), range->max()))
                        : *range;
    }
    return result;
}

TROccursCalculator::Range TROccursCalculator::visitRef(TRRefPattern& pattern)
{
    const TRPatternPtr body = m_builder.schemaInfo().bodyForRefPattern(pattern);
    if (!body || !m_refsInProgress.insert(body.get()).second)
        return std::nullopt;
    const Range range = body->accept(*this);
    // Taken out again so that a later sibling reference to the same body is counted too.
    m_refsInProgress.erase(body.get());
    return range;
}
