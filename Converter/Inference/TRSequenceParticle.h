// The first child, then the second.
#pragma once

#include "Converter/Inference/TRBinaryParticle.h"

class TRSequenceParticle : public TRBinaryParticle {
public:
    TRSequenceParticle(TRParticlePtr particle1, TRParticlePtr particle2)
        : TRBinaryParticle(std::move(particle1), std::move(particle2)) {}

protected:
    // Has to stand in this class: here *this has the static type that selects the sequence
    // overload.
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }
};
