// Turns the attribute-bearing part of a pattern into attribute uses where every attribute
// may be left out (below a zero-or-more, an optional, or a choice with an alternative that
// has no attributes). TRAttributeUseBuilder, its subclass, builds required uses; the two
// differ only in optional(). Warnings go to the builder's reporter. Owned by its
// TRBasicBuilder.
#pragma once

#include "Converter/Pattern/TRAbstractPatternVisitor.h"
#include "Converter/XSD/TRXSDForward.h"

class TRBasicBuilder;

class TROptionalAttributeUseBuilder : public TRAbstractPatternVisitor<TRAttributeUsePtr> {
public:
    explicit TROptionalAttributeUseBuilder(TRBasicBuilder& builder) : m_builder(builder) {}

    virtual bool optional() const { return true; }

    TRAttributeUsePtr visitAttribute(TRAttributePattern& pattern) override;
    TRAttributeUsePtr visitOneOrMore(TROneOrMorePattern& pattern) override;
    TRAttributeUsePtr visitMixed(TRMixedPattern& pattern) override;
    TRAttributeUsePtr visitZeroOrMore(TRZeroOrMorePattern& pattern) override;
    TRAttributeUsePtr visitOptional(TROptionalPattern& pattern) override;
    TRAttributeUsePtr visitRef(TRRefPattern& pattern) override;
    TRAttributeUsePtr visitComposite(TRCompositePattern& pattern) override;
    TRAttributeUsePtr visitChoice(TRChoicePattern& pattern) override;
    TRAttributeUsePtr visitPattern(TRPattern&) override { return nullptr; }

protected:
    TRBasicBuilder& m_builder;  // owns this visitor

private:
    TRSimpleTypePtr valueTypeOfAttribute(TRAttributePattern& pattern);
};
