/*
 * Frees the child through a work list instead of nested destructor calls.
 */
#include "Converter/Inference/TROneOrMoreParticle.h"

TROneOrMoreParticle::~TROneOrMoreParticle()
{
    std::vector<TRParticlePtr> pending;
    takeChildren(pending);
    releaseAll(pending);
}
