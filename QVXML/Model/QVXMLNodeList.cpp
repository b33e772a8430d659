/*
 * Changes a list whose single word is in one of four states: none, empty, one handle, or a tagged
 * pointer to a block. The first node goes into the word itself, a second one moves both into a
 * block that doubles when full, and shrink_to_fit leads back to the smaller forms. Handles change
 * place by release and adopt or by move, so reference counts stay as they are. Growing or
 * shrinking can replace the storage, which makes earlier pointers into the list invalid.
 */
#include "QVXML/Model/QVXMLNodeList.h"

#include "platform/SmallObjectPool.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// The 8 is the size of the Block header. Allocation and release must both use this sum; with
// handles of 8 bytes, a capacity of 3 takes 32.
std::size_t blockBytes(std::size_t capacity)
{
    return 8 + capacity * sizeof(QVXMLNodePtr);
}

}  // namespace

QVXMLNodeList& QVXMLNodeList::operator=(QVXMLNodeList&& other) noexcept
{
    // Without this test, moving a list onto itself would reset it and lose its nodes.
    if (this != &other) {
        reset();
        m_word = std::exchange(other.m_word, None);
    }
    return *this;
}

QVXMLNodeList::Block* QVXMLNodeList::allocate(std::size_t capacity)
{
    // Keeps the capacity within the 32 bits of the header, so the cast below loses nothing.
    if (capacity > std::numeric_limits<quint32>::max() / sizeof(QVXMLNodePtr))
        throw std::length_error("QVXMLNodeList: too many nodes");
    auto* block = static_cast<Block*>(platform::SmallObjectPool::allocateObject(blockBytes(capacity)));
    block->size = 0;
    block->capacity = quint32(capacity);
    return block;
}

// Runs no destructors: the handles must be destroyed or released beforehand, and the capacity must
// be the one allocated, since it gives the byte count.
void QVXMLNodeList::deallocate(Block* block)
{
    platform::SmallObjectPool::deallocateObject(block, blockBytes(block->capacity));
}

void QVXMLNodeList::create(std::size_t capacity)
{
    if (m_word != None)
        return;
    if (capacity > 1)
        setBlock(allocate(capacity));
    else
        m_word = Empty;
}

void QVXMLNodeList::reset()
{
    if (hasBlock()) {
        Block* const owned = block();
        // The word is cleared first, so code run by a dying node finds no list instead of one half
        // destroyed.
        m_word = None;
        for (quint32 i = 0; i < owned->size; ++i)
            owned->nodes()[i].~QVXMLNodePtr();
        deallocate(owned);
    } else if (m_word != None && m_word != Empty) {
        m_one.~QVXMLNodePtr();
        m_word = None;
    } else {
        m_word = None;
    }
}

void QVXMLNodeList::spill(std::size_t capacity)
{
    // Allocating comes before the handle is released, so a throw here leaves the list as it was.
    Block* grown = allocate(std::max<std::size_t>(capacity, 1));
    // A handle is one pointer: moving it is copying its word, so no count is touched.
    ::new (grown->nodes()) QVXMLNodePtr(QVXMLNodePtr::adopt(m_one.release()));
    grown->size = 1;
    setBlock(grown);
}

void QVXMLNodeList::reserve(std::size_t capacity)
{
    // Even a request for 0 nodes turns "none" into an existing empty list.
    if (m_word == None || m_word == Empty) {
        if (capacity > 1)
            setBlock(allocate(capacity));
        else
            m_word = Empty;
        return;
    }
    if (!hasBlock()) {
        if (capacity > 1)
            spill(capacity);
        return;
    }
    Block* const old = block();
    if (capacity <= old->capacity)
        return;
    Block* grown = allocate(capacity);
    for (quint32 i = 0; i < old->size; ++i)
        ::new (grown->nodes() + i) QVXMLNodePtr(QVXMLNodePtr::adopt(old->nodes()[i].release()));
    grown->size = old->size;
    setBlock(grown);
    deallocate(old);
}

void QVXMLNodeList::shrink_to_fit()
{
    if (!hasBlock())
        return;
    Block* const old = block();
    // A full block of two or more nodes already has its smallest form.
    if (old->size > 1 && old->size == old->capacity)
        return;
    if (old->size == 1 && !old->nodes()[0])
        return;  // a null handle keeps its block (see insert)
    // The list stays in existence as empty and does not fall back to none.
    if (old->size == 0) {
        m_word = Empty;
    } else if (old->size == 1) {
        ::new (&m_one) QVXMLNodePtr(QVXMLNodePtr::adopt(old->nodes()[0].release()));
    } else {
        Block* fitted = allocate(old->size);
        for (quint32 i = 0; i < old->size; ++i)
            ::new (fitted->nodes() + i) QVXMLNodePtr(QVXMLNodePtr::adopt(old->nodes()[i].release()));
        fitted->size = old->size;
        setBlock(fitted);
    }
    old->size = 0;
    deallocate(old);
}

void QVXMLNodeList::insert(const QVXMLNodePtr* position, QVXMLNodePtr node)
{
    const std::size_t count = size();
    // The position is turned into an index now, because spilling or reserving below would leave
    // the pointer aimed at old storage.
    const std::size_t index = count == 0 ? 0 : std::size_t(position - begin());
    if (count == 0 && !hasBlock()) {
        // A null handle would read as no list: it gets a block.
        if (node) {
            ::new (&m_one) QVXMLNodePtr(std::move(node));
            return;
        }
        setBlock(allocate(1));
    } else if (!hasBlock()) {
        spill(2);
    }
    if (count == block()->capacity)
        reserve(count == 0 ? 1 : count * 2);
    Block* const owned = block();
    QVXMLNodePtr* nodes = owned->nodes();
    ::new (nodes + count) QVXMLNodePtr();
    // Shifts from the back so no handle is overwritten: with 3 nodes and index 1, slot 2 goes to
    // 3, then 1 to 2. The null handle made above turns the raw slot at the end into one that can
    // be assigned.
    for (std::size_t i = count; i > index; --i)
        nodes[i] = std::move(nodes[i - 1]);
    nodes[index] = std::move(node);
    ++owned->size;
}

// Needs a list with at least one node. Removing the last one leaves an existing empty list, and a
// block keeps its capacity.
void QVXMLNodeList::erase(const QVXMLNodePtr* position)
{
    if (!hasBlock()) {
        m_one.~QVXMLNodePtr();
        m_word = Empty;
        return;
    }
    Block* const owned = block();
    QVXMLNodePtr* nodes = owned->nodes();
    const std::size_t count = owned->size;
    for (std::size_t i = std::size_t(position - nodes); i + 1 < count; ++i)
        nodes[i] = std::move(nodes[i + 1]);
    nodes[count - 1].~QVXMLNodePtr();
    --owned->size;
}
