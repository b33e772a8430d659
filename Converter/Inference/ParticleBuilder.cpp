/*
 * Walks the component graph depth first and folds its particles together from the end of the
 * content model back to the start. build() runs visit(), which ranks a component once its
 * followers are ranked and hands it to finish(); that gathers neighbours of equal rank into one
 * choice and puts a closed group in front of the particle built so far. The totals carry over from
 * one finish() call to the next and are not reset, so a builder serves one build().
 */
#include "Converter/Inference/ParticleBuilder.h"

#include "Converter/Inference/TRParticles.h"

#include <algorithm>

namespace {

// Choice and sequence of the builder's partial particles, either of which may still be
// absent (the groups of the start and end components carry none).
TRParticlePtr choiceOfRankParticles(TRParticlePtr first, TRParticlePtr second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    return TRChoiceParticle::choiceParticleWithParticle1Particle2(std::move(first), std::move(second));
}

TRParticlePtr sequenceOfRankParticles(TRParticlePtr first, TRParticlePtr second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    return std::make_shared<TRSequenceParticle>(std::move(first), std::move(second));
}

}  // namespace

ParticleBuilder::ParticleBuilder(const std::vector<ParticleNode>& components)
    : m_components(components), m_rank(components.size(), 0)
{
}

TRParticlePtr ParticleBuilder::build(std::uint32_t start)
{
    visit(start);
    // The start component's own group is never closed, which loses nothing because it carries no
    // particle; its arrival closes the group before it.
    return m_followParticle ? m_followParticle : std::make_shared<TREmptyParticle>();
}

void ParticleBuilder::visit(std::uint32_t start)
{
    // One frame per component on the current path: the next follower to look at and the
    // largest rank among the followers looked at so far.
    struct Frame {
        std::uint32_t component;
        std::size_t nextFollower;
        std::uint64_t largestRank;
    };
    std::vector<Frame> path{{start, 0, 0}};
    while (!path.empty()) {
        Frame& frame = path.back();
        const TRIndexSet& followers = m_components[frame.component].followingNodes;
        if (frame.nextFollower < followers.size()) {
            const std::uint32_t follower = followers.at(frame.nextFollower++);
            // Rank 0 also holds for components still on the path, so the graph must be acyclic: a
            // cycle would push its components again without end.
            if (m_rank[follower] == 0) {
                path.push_back({follower, 0, 0});  // `frame` is not used after this
                continue;
            }
            frame.largestRank = std::max(frame.largestRank, m_rank[follower]);
            continue;
        }
        // Copied, because pop_back() destroys the frame that `frame` refers to.
        const Frame finished = frame;
        path.pop_back();
        const std::uint64_t rank = finished.largestRank + 1;
        m_rank[finished.component] = rank;
        finish(m_components[finished.component], rank);
        if (!path.empty())
            path.back().largestRank = std::max(path.back().largestRank, rank);
    }
}

void ParticleBuilder::finish(const ParticleNode& component, std::uint64_t rank)
{
    if (rank == m_currentRank) {
        m_rankParticleChoice = choiceOfRankParticles(m_rankParticleChoice, component.particle);
        m_currentRankTotalReferenceCount += component.referenceCount;
    } else {
        // With edges start-a, start-b, a-b and b-end, closing a's group finds 2 edges handled
        // (b-end, a-b) against 3 references in the closed groups (end 1, b 2), so a becomes
        // optional in front of b.
        if (m_totalCoveredReferenceCount != m_followRanksTotalReferenceCount)
            m_rankParticleChoice = choiceOfRankParticles(m_rankParticleChoice, std::make_shared<TREmptyParticle>());
        m_followParticle = m_followParticle ? sequenceOfRankParticles(m_rankParticleChoice, m_followParticle)
                                            : m_rankParticleChoice;
        m_followRanksTotalReferenceCount += m_currentRankTotalReferenceCount;
        m_rankParticleChoice = component.particle;
        m_currentRankTotalReferenceCount = component.referenceCount;
        m_currentRank = rank;
    }
    m_totalCoveredReferenceCount += component.followingNodes.size();
}
