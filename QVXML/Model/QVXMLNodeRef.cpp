#include "QVXML/Model/QVXMLNodeRef.h"

#include "QVXML/Model/QVXMLAbstractNode.h"
#include "platform/SmallObjectPool.h"

#include <new>

namespace {

using QVXMLNodeCounts::Header;

void* blockOf(void* node)
{
    return static_cast<char*>(node) - sizeof(Header);
}

}  // namespace

void QVXMLNodeCounts::destroy(const void* node)
{
    delete static_cast<QVXMLAbstractNode*>(const_cast<void*>(node));
}

void QVXMLNodeCounts::releaseWeak(const void* node)
{
    if (headerOf(node).weak.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The node is gone: its storage holds the size operator delete left there.
    void* storage = const_cast<void*>(node);
    const std::size_t size = *std::launder(static_cast<std::size_t*>(storage));
    platform::SmallObjectPool::deallocateObject(blockOf(storage), size + sizeof(Header));
}

void* QVXMLAbstractNode::operator new(std::size_t size)
{
    void* block = platform::SmallObjectPool::allocateObject(size + sizeof(Header));
    // No strong count until the first handle takes one (QVXMLMakeNode); the weak count is the
    // one the strong handles hold together.
    auto* header = ::new (block) Header{};
    header->strong.store(0, std::memory_order_relaxed);
    header->weak.store(1, std::memory_order_relaxed);
    return static_cast<char*>(block) + sizeof(Header);
}

void QVXMLAbstractNode::operator delete(void* node, std::size_t size) noexcept
{
    // The size goes into the dead node first: the last weak handle, maybe on another thread,
    // frees the block with it.
    ::new (node) std::size_t(size);
    QVXMLNodeCounts::releaseWeak(node);
}
