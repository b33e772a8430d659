// Turns an element-bearing pattern into a particle of the XML Schema model: elements with
// their complex types, repeats, sequences, choices, all groups and group references. Kinds
// that hold no elements answer null. Owned by its TRBasicBuilder.
#pragma once

#include "Converter/Pattern/TRAbstractPatternVisitor.h"
#include "Converter/XSD/TRXSDForward.h"

class TRBasicBuilder;

class TRXSDParticleBuilder final : public TRAbstractPatternVisitor<TRXSDParticlePtr> {
public:
    explicit TRXSDParticleBuilder(TRBasicBuilder& builder) : m_builder(builder) {}

    TRXSDParticlePtr visitElement(TRElementPattern& pattern) override;
    TRXSDParticlePtr visitOneOrMore(TROneOrMorePattern& pattern) override;
    TRXSDParticlePtr visitZeroOrMore(TRZeroOrMorePattern& pattern) override;
    TRXSDParticlePtr visitOptional(TROptionalPattern& pattern) override;
    TRXSDParticlePtr visitChoice(TRChoicePattern& pattern) override;
    // The particles of the children that hold elements, in order.
    TRXSDParticleList childrenForCompositePattern(TRCompositePattern& pattern);
    TRXSDParticlePtr visitGroup(TRGroupPattern& pattern) override;
    TRXSDParticlePtr visitInterleave(TRInterleavePattern& pattern) override;
    TRXSDParticlePtr visitMixed(TRMixedPattern& pattern) override;
    TRXSDParticlePtr visitRef(TRRefPattern& pattern) override;
    TRXSDParticlePtr visitPattern(TRPattern&) override { return nullptr; }

private:
    TRXSDParticlePtr repeatOf(TRUnaryPattern& pattern, const TROccurs& occurs);
    TRComplexTypePtr complexTypeOfElement(TRElementPattern& pattern);

    TRBasicBuilder& m_builder;  // owns this visitor
};
