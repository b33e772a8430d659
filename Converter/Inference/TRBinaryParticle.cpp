/*
 * Hands both children to a pending list on destruction, so that deep trees need not be freed
 * through nested destructors.
 */
#include "Converter/Inference/TRBinaryParticle.h"

TRBinaryParticle::~TRBinaryParticle()
{
    std::vector<TRParticlePtr> pending;
    takeChildren(pending);
    releaseAll(pending);
}

void TRBinaryParticle::takeChildren(std::vector<TRParticlePtr>& pending) const
{
    pending.push_back(std::move(m_particle2));
    pending.push_back(std::move(m_particle1));
}
