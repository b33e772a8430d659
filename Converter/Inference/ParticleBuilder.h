// Builds the content particle from the merged acyclic graph of components, grouped by rank.
//
// The rank of a component is the number of components on the longest path from it to the end
// component (the end has rank 1). Components are handled as the depth-first walk finishes
// them (after all their followers). A component of the rank under way joins its group (the
// group's choice gains its particle); one of another rank closes the group under way and
// opens its own. A closed group becomes optional (a choice with an empty particle) when some
// follower edge reaches past it: the number of edges of the components handled so far
// differs from the sum of the reference counts of the closed groups. The result is the
// sequence of the closed groups, the last closed first, nested to the right; an empty
// particle when no group holds a particle.
//
// Walks with a stack of its own (no recursion). Made for one inference.
#pragma once

#include "Converter/Inference/TRContentModelGraph.h"

#include <cstdint>
#include <vector>

class ParticleBuilder {
public:
    // `components` is indexed by component number and must outlive the builder.
    explicit ParticleBuilder(const std::vector<ParticleNode>& components);

    TRParticlePtr build(std::uint32_t start);

private:
    void visit(std::uint32_t start);
    void finish(const ParticleNode& component, std::uint64_t rank);

    const std::vector<ParticleNode>& m_components;
    std::vector<std::uint64_t> m_rank;  // by component number, 0 = not yet ranked
    std::uint64_t m_currentRank = 0;
    TRParticlePtr m_rankParticleChoice;
    TRParticlePtr m_followParticle;
    std::uint64_t m_currentRankTotalReferenceCount = 0;
    std::uint64_t m_followRanksTotalReferenceCount = 0;
    std::uint64_t m_totalCoveredReferenceCount = 0;
};
