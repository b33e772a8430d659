// Rewrites the members of an all group that becomes a repeated choice: sequences become
// choices, repeats give way to their child, group references that hold a sequence are
// replaced by their group's particle, and elements go through the full transformer again.
// A group met again while its particle is being inlined stays a reference.
#pragma once

#include "Converter/XSD/TRXSDSchemaTransformer.h"

class TRTransformer;

class TRAllBodyTransformer final : public TRXSDSchemaTransformer {
public:
    TRAllBodyTransformer(TRXSDSchemaPtr schema, TRTransformer& transformer)
        : TRXSDSchemaTransformer(std::move(schema)), m_transformer(transformer) {}

    TRXSDParticlePtr visitGroupRef(const TRGroupRef& groupRef) override;
    TRXSDParticlePtr visitSequence(const TRXSDParticleSequence& sequence) override;
    TRXSDParticlePtr visitRepeat(const TRXSDParticleRepeat& repeat) override;
    TRXSDParticlePtr visitElement(const TRElement& element) override;

private:
    TRTransformer& m_transformer;  // not owned
};
