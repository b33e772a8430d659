// Whether a particle holds a sequence that is not hidden inside an element or an all group;
// group references are followed into the root schema's group definitions. A group met again
// while it is being looked through answers no (ends the recursion).
#pragma once

#include "Converter/XSD/TRXSDParticleVisitor.h"

class TRTransformer;

class TRSequenceDetector final : public TRXSDParticleVisitor<bool> {
public:
    explicit TRSequenceDetector(TRTransformer& transformer) : m_transformer(transformer) {}

    bool visitElement(const TRElement&) override { return false; }
    bool visitWildcardElement(const TRWildcardElement&) override { return false; }
    bool visitSequence(const TRXSDParticleSequence&) override { return true; }
    bool visitGroupRef(const TRGroupRef& groupRef) override;
    bool visitAll(const TRXSDParticleAll&) override { return false; }
    bool visitRepeat(const TRXSDParticleRepeat& repeat) override;
    bool visitChoice(const TRXSDParticleChoice& choice) override;

private:
    TRTransformer& m_transformer;  // not owned
};
