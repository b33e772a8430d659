/*
 * Records which child name follows which as a graph, then reduces that graph to one particle.
 * Recording adds edges out of m_prevNode, the node last reached in the open occurrence, so calls
 * must come in document order; a nested occurrence parks that position on a stack and
 * endSequence() restores it. Inference passes the nodes to the component finder, then lets the
 * merger and the builder work in turn on the finder's components from the same start component.
 */
#include "Converter/Inference/TRContentModelInferrerImpl.h"

#include "Converter/Inference/ParticleBuilder.h"
#include "Converter/Inference/ParticleMerger.h"
#include "Converter/Inference/StronglyConnectedComponentsFinder.h"
#include "Converter/Inference/TRElementParticle.h"
#include "QVServices/QVSLog.h"

std::unique_ptr<TRContentModelInferrer> TRContentModelInferrer::contentModelInferrer()
{
    return std::make_unique<TRContentModelInferrerImpl>();
}

const TRName& TRContentModelInferrerImpl::TRContentModelStartName()
{
    static const TRName name(QString(), QStringLiteral("#start"));
    return name;
}

const TRName& TRContentModelInferrerImpl::TRContentModelEndName()
{
    static const TRName name(QString(), QStringLiteral("#end"));
    return name;
}

TRParticlePtr TRContentModelInferrerImpl::particleWithName(const TRName& name)
{
    if (name == TRContentModelStartName() || name == TRContentModelEndName())
        return nullptr;
    return TRElementParticle::elementParticleWithName(name);
}

TRContentModelInferrerImpl::TRContentModelInferrerImpl()
{
    // The order matters: lookup() numbers nodes by the count so far, which gives these two the
    // numbers 0 and 1 that StartNode and EndNode rely on.
    lookup(TRContentModelStartName());
    lookup(TRContentModelEndName());
}

std::uint32_t TRContentModelInferrerImpl::lookup(const TRName& name)
{
    // For a known name try_emplace keeps the stored number. A new name gets the current node
    // count, which is the position the node takes when appended below.
    const auto [it, added] = m_nameMap.try_emplace(name, std::uint32_t(m_nodes.size()));
    if (added)
        m_nodes.emplace_back(name, it->second);
    return it->second;
}

void TRContentModelInferrerImpl::addElement(const TRName& name)
{
    const std::uint32_t node = lookup(name);
    // A direct repeat sets a flag instead of adding an edge from the node to itself. The children
    // a, a, b give the edges start to a and a to b, with a marked repeated.
    if (node == m_prevNode) {
        m_nodes[node].repeated = true;
        return;
    }
    m_nodes[m_prevNode].followingNodes.insert(node);
    m_prevNode = node;
}

void TRContentModelInferrerImpl::endSequence()
{
    // Without children m_prevNode is still StartNode, so an empty occurrence is recorded as an
    // edge from start to end.
    m_nodes[m_prevNode].followingNodes.insert(EndNode);
    if (m_enclosingPrevNodes.empty()) {
        m_prevNode = StartNode;
        return;
    }
    m_prevNode = m_enclosingPrevNodes.back();
    m_enclosingPrevNodes.pop_back();
}

void TRContentModelInferrerImpl::beginNestedSequence()
{
    m_enclosingPrevNodes.push_back(m_prevNode);
    m_prevNode = StartNode;
}

TRParticlePtr TRContentModelInferrerImpl::inferContentModel()
{
    if (m_nodes[StartNode].followingNodes.isEmpty()) {
        QVLog(QVLogLevelError, "%@", QStringLiteral("illegal state: [_startNode.followingNodes count] == 0"));
        return nullptr;
    }
    if (m_prevNode != StartNode) {
        QVLog(QVLogLevelError, "%@", QStringLiteral("illegal state: _prevNode != _startNode"));
        return nullptr;
    }
    StronglyConnectedComponentsFinder finder(m_nodes);
    const std::uint32_t start = finder.makeDAG(StartNode);
    ParticleMerger(finder.components()).merge(start);
    return ParticleBuilder(finder.components()).build(start);
}

std::vector<TRName> TRContentModelInferrerImpl::elementNames() const
{
    std::vector<TRName> names;
    // The constructor has already made the start and end nodes, so the subtraction cannot wrap
    // below zero.
    names.reserve(m_nodes.size() - 2);
    for (std::size_t i = 2; i < m_nodes.size(); ++i)
        names.push_back(m_nodes[i].name);
    return names;
}
