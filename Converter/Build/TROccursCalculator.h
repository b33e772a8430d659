// The occurrence range of a pattern: how many items it matches at least and at most. Kinds
// without a range (element, attribute, text, list, mixed, not allowed, ...) answer none.
// Used for the item count of list types. Owned by its TRBasicBuilder.
#pragma once

#include "Converter/Pattern/TRAbstractPatternVisitor.h"
#include "Converter/XSD/TROccurs.h"

#include <optional>
#include <unordered_set>

class TRBasicBuilder;

class TROccursCalculator final : public TRAbstractPatternVisitor<std::optional<TROccurs>> {
public:
    using Range = std::optional<TROccurs>;
    explicit TROccursCalculator(TRBasicBuilder& builder) : m_builder(builder) {}

    Range visitOptional(TROptionalPattern& pattern) override;
    Range visitZeroOrMore(TRZeroOrMorePattern&) override { return TROccursZeroOrMore; }
    Range visitOneOrMore(TROneOrMorePattern& pattern) override;
    Range visitData(TRDataPattern&) override { return TROccursOne; }
    Range visitValue(TRValuePattern&) override { return TROccursOne; }
    Range visitEmpty(TREmptyPattern&) override { return TROccurs(0, 0); }
    // From (0, 0), each child's range added in order; a child without a range adds nothing.
    Range sum(TRCompositePattern& pattern);
    Range visitInterleave(TRInterleavePattern& pattern) override { return sum(pattern); }
    Range visitGroup(TRGroupPattern& pattern) override { return sum(pattern); }
    Range visitChoice(TRChoicePattern& pattern) override;
    // A reference met again inside its own body has no range there (ends the recursion).
    Range visitRef(TRRefPattern& pattern) override;
    Range visitPattern(TRPattern&) override { return std::nullopt; }

private:
    TRBasicBuilder& m_builder;  // owns this visitor
    std::unordered_set<const TRPattern*> m_refsInProgress;
};
