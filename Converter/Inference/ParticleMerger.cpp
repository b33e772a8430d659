#include "Converter/Inference/ParticleMerger.h"

#include "Converter/Inference/TRSequenceParticle.h"

ParticleMerger::ParticleMerger(std::vector<ParticleNode>& components)
    : m_components(components), m_done(components.size(), false)
{
}

void ParticleMerger::merge(std::uint32_t start)
{
    // Depth first, followers in set order: the order of the walk does not change the result
    // (a component only ever absorbs followers that nothing else reaches), but it is kept.
    std::vector<std::uint32_t> pending{start};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (m_done[index])
            continue;
        m_done[index] = true;
        ParticleNode& component = m_components[index];
        if (component.particle)
            mergeChain(component);
        const auto& followers = component.followingNodes.members();
        for (auto it = followers.rbegin(); it != followers.rend(); ++it)
            pending.push_back(*it);
    }
}

void ParticleMerger::mergeChain(ParticleNode& component)
{
    while (component.followingNodes.size() == 1) {
        ParticleNode& follower = m_components[component.followingNodes.at(0)];
        if (follower.referenceCount != 1 || !follower.particle)
            return;
        component.particle = std::make_shared<TRSequenceParticle>(component.particle, follower.particle);
        component.followingNodes.takeFrom(follower.followingNodes);
    }
}
