#include "QVXML/Model/QVXMLNodeList.h"

#include "platform/SmallObjectPool.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace {

std::size_t blockBytes(std::size_t capacity)
{
    return 8 + capacity * sizeof(QVXMLNodePtr);
}

}  // namespace

QVXMLNodeList& QVXMLNodeList::operator=(QVXMLNodeList&& other) noexcept
{
    if (this != &other) {
        reset();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

QVXMLNodeList::Block* QVXMLNodeList::allocate(std::size_t capacity)
{
    if (capacity > std::numeric_limits<quint32>::max() / sizeof(QVXMLNodePtr))
        throw std::length_error("QVXMLNodeList: too many nodes");
    auto* block = static_cast<Block*>(platform::SmallObjectPool::allocateObject(blockBytes(capacity)));
    block->size = 0;
    block->capacity = quint32(capacity);
    return block;
}

void QVXMLNodeList::deallocate(Block* block)
{
    platform::SmallObjectPool::deallocateObject(block, blockBytes(block->capacity));
}

void QVXMLNodeList::create(std::size_t capacity)
{
    if (!m_block)
        m_block = allocate(capacity);
}

void QVXMLNodeList::reset()
{
    Block* block = std::exchange(m_block, nullptr);
    if (!block)
        return;
    for (quint32 i = 0; i < block->size; ++i)
        block->nodes()[i].~QVXMLNodePtr();
    deallocate(block);
}

void QVXMLNodeList::reserve(std::size_t capacity)
{
    if (!m_block) {
        m_block = allocate(capacity);
        return;
    }
    if (capacity <= m_block->capacity)
        return;
    Block* grown = allocate(capacity);
    // A handle is one pointer: moving it is copying its word, so the old block is given back
    // without touching the counts.
    for (quint32 i = 0; i < m_block->size; ++i)
        ::new (grown->nodes() + i) QVXMLNodePtr(QVXMLNodePtr::adopt(m_block->nodes()[i].release()));
    grown->size = m_block->size;
    deallocate(std::exchange(m_block, grown));
}

void QVXMLNodeList::shrink_to_fit()
{
    if (!m_block || m_block->size == m_block->capacity)
        return;
    QVXMLNodeList fitted;
    fitted.reserve(m_block->size);
    for (quint32 i = 0; i < m_block->size; ++i)
        ::new (fitted.m_block->nodes() + i) QVXMLNodePtr(QVXMLNodePtr::adopt(m_block->nodes()[i].release()));
    fitted.m_block->size = m_block->size;
    m_block->size = 0;
    *this = std::move(fitted);
}

void QVXMLNodeList::insert(const QVXMLNodePtr* position, QVXMLNodePtr node)
{
    const std::size_t index = m_block ? std::size_t(position - m_block->nodes()) : 0;
    const std::size_t count = size();
    if (!m_block || count == m_block->capacity)
        reserve(count == 0 ? 1 : count * 2);
    QVXMLNodePtr* nodes = m_block->nodes();
    ::new (nodes + count) QVXMLNodePtr();
    for (std::size_t i = count; i > index; --i)
        nodes[i] = std::move(nodes[i - 1]);
    nodes[index] = std::move(node);
    ++m_block->size;
}

void QVXMLNodeList::erase(const QVXMLNodePtr* position)
{
    QVXMLNodePtr* nodes = m_block->nodes();
    const std::size_t count = m_block->size;
    for (std::size_t i = std::size_t(position - nodes); i + 1 < count; ++i)
        nodes[i] = std::move(nodes[i + 1]);
    nodes[count - 1].~QVXMLNodePtr();
    --m_block->size;
}
