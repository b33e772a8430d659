// Either child.
#pragma once

#include "Converter/Inference/TRBinaryParticle.h"

// Adds no state to the two inherited children. A choice among more than two is built by nesting,
// so a, b and c become choice(choice(a, b), c).
class TRChoiceParticle : public TRBinaryParticle {
public:
    TRChoiceParticle(TRParticlePtr particle1, TRParticlePtr particle2)
        : TRBinaryParticle(std::move(particle1), std::move(particle2)) {}
    static std::shared_ptr<const TRChoiceParticle> choiceParticleWithParticle1Particle2(TRParticlePtr particle1,
                                                                                       TRParticlePtr particle2)
    {
        return std::make_shared<const TRChoiceParticle>(std::move(particle1), std::move(particle2));
    }

protected:
    // Defined in the concrete class because the static type of *this selects the visit overload
    // for choices.
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }
};
