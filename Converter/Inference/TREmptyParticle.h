// Nothing: the empty content. Each construction makes a new object (no shared instance).
#pragma once

#include "Converter/Inference/TRParticle.h"

class TREmptyParticle : public TRParticle {
public:
    TREmptyParticle() = default;

protected:
    void acceptVisitSite(TRParticleVisitSite& site) const override { site.visit(*this); }
};
