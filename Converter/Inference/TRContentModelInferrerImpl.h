// The content-model inferrer (see TRContentModelInferrer for the contract).
//
// Recording builds the succession graph: a node per child name (numbered in the order first
// seen), with a start node before every occurrence and an end node after it; an edge for
// each child seen directly after another. inferContentModel() then finds the strongly
// connected components (repeated choices), merges chains of components into sequences and
// groups the rest by rank into a sequence of choices, each optional where a path bypasses it
// (StronglyConnectedComponentsFinder, ParticleMerger, ParticleBuilder). Every set is visited
// in first-added order, so the same recording always gives the same particle.
//
// Costs: addElement() is one hash lookup and a follower-set test; inference is linear in
// nodes and edges, with per-node state in arrays and no recursion.
#pragma once

#include "Converter/Inference/TRContentModelGraph.h"
#include "Converter/Inference/TRContentModelInferrer.h"

#include <unordered_map>

class TRContentModelInferrerImpl : public TRContentModelInferrer {
public:
    TRContentModelInferrerImpl();

    // "#start" and "#end" in no namespace: no XML name can equal them.
    static const TRName& TRContentModelStartName();
    static const TRName& TRContentModelEndName();
    // Null for the start and end names, otherwise a new element particle.
    static TRParticlePtr particleWithName(const TRName& name);

    void addElement(const TRName& name) override;
    void endSequence() override;
    void beginNestedSequence() override;
    TRParticlePtr inferContentModel() override;
    std::vector<TRName> elementNames() const override;

private:
    static constexpr std::uint32_t StartNode = 0;
    static constexpr std::uint32_t EndNode = 1;

    // The node of `name`, made (numbered by the count of nodes so far) when new.
    std::uint32_t lookup(const TRName& name);

    std::vector<SingleNode> m_nodes;                       // by node number
    std::unordered_map<TRName, std::uint32_t> m_nameMap;  // name -> node number
    std::uint32_t m_prevNode = StartNode;
    std::vector<std::uint32_t> m_enclosingPrevNodes;  // of the open enclosing occurrences, innermost last
};
