// The strongly connected components of a succession graph, and the acyclic graph they form.
//
// Tarjan's algorithm in the form that keeps a root node per node (the earliest-visited node
// it reaches that is not yet in a finished component) instead of a low-link number. The walk
// keeps its own stack of frames rather than recursing: an element with thousands of child
// names has paths that long.
//
// A component of several members gets the particle one-or-more(choice(m1, choice(m2, ...)))
// with its members in the order they were visited; a single member gets its element particle,
// repeated (one-or-more) when the name was seen twice in direct succession. The start and end
// nodes form components of their own without a particle.
//
// Made for one inference and discarded with it.
#pragma once

#include "Converter/Inference/TRContentModelGraph.h"

#include <cstdint>
#include <vector>

class StronglyConnectedComponentsFinder {
public:
    // `nodes` is indexed by node number and must outlive the finder.
    explicit StronglyConnectedComponentsFinder(const std::vector<SingleNode>& nodes);

    // Visits the graph from `startNode`, links the components and answers the start node's
    // component number (the last completed, so the component count is that number plus 1).
    std::uint32_t makeDAG(std::uint32_t startNode);

    // The components, indexed by component number.
    std::vector<ParticleNode>& components() { return m_components; }

private:
    static constexpr std::uint32_t NoComponent = UINT32_MAX;

    void visit(std::uint32_t node);
    void enter(std::uint32_t node);
    void closeComponentIfRoot(std::uint32_t node);
    // The root of the two with the smaller visit number (b when they are equal).
    std::uint32_t firstVisitedOf(std::uint32_t a, std::uint32_t b) const;
    void absorbRootOfFollower(std::uint32_t node, std::uint32_t follower);

    const std::vector<SingleNode>& m_nodes;
    std::vector<std::uint32_t> m_root;           // by node number
    std::vector<std::uint64_t> m_visited;        // visit number by node, 0 = not yet
    std::uint64_t m_visitIndex = 0;
    std::vector<std::uint32_t> m_stack;          // nodes not yet in a finished component
    std::vector<std::uint32_t> m_particleNodes;  // component number by node, NoComponent until made
    std::vector<ParticleNode> m_components;
};
