// Character data. Each construction makes a new object (no shared instance).
#pragma once

#include "Converter/Inference/TRParticle.h"

class TRTextParticle : public TRParticle {
public:
    TRTextParticle() = default;

protected:
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }
};
