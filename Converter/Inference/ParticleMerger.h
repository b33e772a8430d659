// Merges chains of components that always follow one another into sequences.
//
// From a component with a particle: while it has exactly one follower, and that follower is
// reached from nowhere else (reference count 1) and has a particle, the component's particle
// becomes sequence(its particle, the follower's particle) and the component takes over the
// follower's followers; the follower drops out of the graph. Reference counts stay as they
// are. So a, b, c always seen in that order become sequence(sequence(a, b), c). The start and
// end components (no particle) never merge.
//
// Walks with a stack of its own (no recursion). Made for one inference.
#pragma once

#include "Converter/Inference/TRContentModelGraph.h"

#include <cstdint>
#include <vector>

class ParticleMerger {
public:
    // `components` is indexed by component number and must outlive the merger.
    explicit ParticleMerger(std::vector<ParticleNode>& components);

    // Merges every component reachable from `start`.
    void merge(std::uint32_t start);

private:
    void mergeChain(ParticleNode& component);

    std::vector<ParticleNode>& m_components;
    std::vector<bool> m_done;  // by component number
};
