#include "Converter/Inference/TRParticle.h"

void TRParticle::releaseAll(std::vector<TRParticlePtr>& pending)
{
    while (!pending.empty()) {
        TRParticlePtr particle = std::move(pending.back());
        pending.pop_back();
        // Only the last holder may take the children; a shared subtree stays whole.
        if (particle && particle.use_count() == 1)
            particle->takeChildren(pending);
    }
}
