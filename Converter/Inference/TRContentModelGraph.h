// The two graphs of content-model inference.
//
// SingleNode: a node of the succession graph, one per child name plus the start and end
// nodes; numbered in the order the names were first seen (start 0, end 1, children from 2).
// ParticleNode: a strongly connected component of that graph, a node of the acyclic graph of
// components; numbered in the order the components were completed.
//
// Both refer to their followers by number (TRIndexSet, first-added order), so the walks keep
// their state in arrays indexed by number and a node is never reached through a pointer.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Inference/TRIndexSet.h"
#include "Converter/Inference/TRParticle.h"

#include <cstdint>

struct SingleNode {
    SingleNode(const TRName& nodeName, std::uint32_t nodeIndex) : name(nodeName), index(nodeIndex) {}

    TRName name;  // the child name, or the start or end constant
    std::uint32_t index;
    // Seen twice in direct succession within one occurrence.
    bool repeated = false;
    TRIndexSet followingNodes;
};

struct ParticleNode {
    explicit ParticleNode(std::uint32_t componentIndex) : index(componentIndex) {}

    // Adds `other` as a follower unless it is this component or already one; each new edge
    // counts once in the target's reference count.
    void addFollowing(ParticleNode& other)
    {
        if (&other == this || !followingNodes.insert(other.index))
            return;
        ++other.referenceCount;
    }

    // Null for the components of the start and end nodes.
    TRParticlePtr particle;
    std::uint32_t index;
    // The number of distinct components with an edge to this one.
    std::uint64_t referenceCount = 0;
    TRIndexSet followingNodes;
};
