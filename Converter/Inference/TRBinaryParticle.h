// A particle with two children: a choice or a sequence.
#pragma once

#include "Converter/Inference/TRParticle.h"

class TRBinaryParticle : public TRParticle {
public:
    const TRParticlePtr& child1() const { return m_particle1; }
    const TRParticlePtr& child2() const { return m_particle2; }

    ~TRBinaryParticle() override;

protected:
    TRBinaryParticle(TRParticlePtr particle1, TRParticlePtr particle2)
        : m_particle1(std::move(particle1)), m_particle2(std::move(particle2)) {}
    void takeChildren(std::vector<TRParticlePtr>& pending) const override;

private:
    // Never changed, except emptied by the tear-down (see TRParticle::releaseAll).
    mutable TRParticlePtr m_particle1;
    mutable TRParticlePtr m_particle2;
};
