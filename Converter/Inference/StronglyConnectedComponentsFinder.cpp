/*
 * Groups nodes that can reach one another into components and links these into the graph that the
 * merging and building steps work on. visit() numbers nodes as it enters them and passes roots
 * back along the path; a node that is still its own root when its followers are done closes a
 * component, taking its members off m_stack. makeDAG() adds the links afterwards, when each
 * reachable node has its component number.
 */
#include "Converter/Inference/StronglyConnectedComponentsFinder.h"

#include "Converter/Inference/TRContentModelInferrerImpl.h"
#include "Converter/Inference/TRParticles.h"
#include "QVServices/QVSLog.h"

StronglyConnectedComponentsFinder::StronglyConnectedComponentsFinder(const std::vector<SingleNode>& nodes)
    : m_nodes(nodes),
      m_root(nodes.size(), 0),
      m_visited(nodes.size(), 0),
      m_particleNodes(nodes.size(), NoComponent)
{
    // A node joins at most one component, so this capacity is never exceeded.
    m_components.reserve(nodes.size());
}

std::uint32_t StronglyConnectedComponentsFinder::makeDAG(std::uint32_t startNode)
{
    visit(startNode);
    for (const SingleNode& node : m_nodes) {
        const std::uint32_t from = m_particleNodes[node.index];
        if (from == NoComponent)
            continue;  // not reachable from the start (only when recording is incomplete)
        // Edges inside a component arrive here with `from` equal to `to`, and several node edges
        // may join the same two components. ParticleBuilder needs an acyclic graph and reference
        // counts that match the distinct edges, so addFollowing() has to see to both.
        for (const std::uint32_t follower : node.followingNodes.members()) {
            const std::uint32_t to = m_particleNodes[follower];
            if (to != NoComponent)
                m_components[from].addFollowing(m_components[to]);
        }
    }
    return m_particleNodes[startNode];
}

void StronglyConnectedComponentsFinder::enter(std::uint32_t node)
{
    m_root[node] = node;
    // Numbers begin at 1, which keeps 0 free to mean not visited.
    m_visited[node] = ++m_visitIndex;
    m_stack.push_back(node);
}

std::uint32_t StronglyConnectedComponentsFinder::firstVisitedOf(std::uint32_t a, std::uint32_t b) const
{
    return m_visited[a] < m_visited[b] ? a : b;
}

void StronglyConnectedComponentsFinder::absorbRootOfFollower(std::uint32_t node, std::uint32_t follower)
{
    // A follower in a finished component cannot lead back to this node, so its root must not
    // count; taking it could tie separate components together.
    if (m_particleNodes[follower] == NoComponent)
        m_root[node] = firstVisitedOf(m_root[node], m_root[follower]);
}

void StronglyConnectedComponentsFinder::visit(std::uint32_t start)
{
    // One frame per node on the current path: the node and the next follower to look at.
    struct Frame {
        std::uint32_t node;
        std::size_t nextFollower;
    };
    std::vector<Frame> path;
    enter(start);
    path.push_back({start, 0});
    while (!path.empty()) {
        Frame& frame = path.back();
        const TRIndexSet& followers = m_nodes[frame.node].followingNodes;
        if (frame.nextFollower < followers.size()) {
            const std::uint32_t follower = followers.at(frame.nextFollower++);
            if (m_visited[follower] == 0) {
                enter(follower);
                path.push_back({follower, 0});  // `frame` is not used after this
                continue;
            }
            absorbRootOfFollower(frame.node, follower);
            continue;
        }
        const std::uint32_t finished = frame.node;
        path.pop_back();
        closeComponentIfRoot(finished);
        // The follower's root is known only now, so it is passed to the parent here and not when
        // its frame was pushed.
        if (!path.empty())
            absorbRootOfFollower(path.back().node, finished);
    }
}

void StronglyConnectedComponentsFinder::closeComponentIfRoot(std::uint32_t node)
{
    // For a-b and b-a entered as a, b: b takes root a and stays on the stack when it finishes; a
    // is still its own root, so it pops b, then a, giving one-or-more(choice(a, b)).
    if (m_root[node] != node)
        return;
    if (m_stack.empty()) {
        QVLog(QVLogLevelError, "%@", QStringLiteral("w is nil in visit:!"));
        return;
    }
    std::uint32_t member = m_stack.back();
    m_stack.pop_back();
    const auto componentIndex = std::uint32_t(m_components.size());
    ParticleNode& component = m_components.emplace_back(componentIndex);
    component.particle = TRContentModelInferrerImpl::particleWithName(m_nodes[member].name);
    m_particleNodes[member] = componentIndex;
    if (member != node) {
        while (member != node && !m_stack.empty()) {
            member = m_stack.back();
            m_stack.pop_back();
            m_particleNodes[member] = componentIndex;
            component.particle = TRChoiceParticle::choiceParticleWithParticle1Particle2(
                TRContentModelInferrerImpl::particleWithName(m_nodes[member].name), component.particle);
        }
        // Several members always form a cycle, so they repeat whatever their `repeated` flags say.
        component.particle = std::make_shared<TROneOrMoreParticle>(component.particle);
    } else if (m_nodes[node].repeated && component.particle) {
        component.particle = std::make_shared<TROneOrMoreParticle>(component.particle);
    }
}
