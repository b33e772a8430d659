// QVXMLNodeList: an element's list of children, attributes or namespace declarations in one
// word: a pointer to a pooled block holding the size, the capacity and the nodes. A
// std::unique_ptr<std::vector> took a pointer, the vector's three words in a block of their
// own and the array; a parse makes a list for most elements.
//
// A list without a block ("none") differs from an empty one with a block: an element that
// never had attributes answers none, one whose attributes were set to an empty array answers
// an empty array. The operations are the subset of std::vector's the model uses.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"

#include <cstddef>
#include <span>
#include <utility>

class QVXMLNodeList {
public:
    QVXMLNodeList() = default;
    QVXMLNodeList(const QVXMLNodeList&) = delete;
    QVXMLNodeList& operator=(const QVXMLNodeList&) = delete;
    QVXMLNodeList(QVXMLNodeList&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    QVXMLNodeList& operator=(QVXMLNodeList&& other) noexcept;
    ~QVXMLNodeList() { reset(); }

    // Whether the list has its block (may be empty).
    explicit operator bool() const { return m_block != nullptr; }
    // Gives the list an empty block with room for `capacity` nodes, unless it has one.
    void create(std::size_t capacity = 0);
    // Frees the block and the nodes' counts: the list is none again.
    void reset();

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    QVXMLNodePtr* begin() const { return m_block ? m_block->nodes() : nullptr; }
    QVXMLNodePtr* end() const { return begin() + size(); }
    QVXMLNodePtr& operator[](std::size_t index) const { return begin()[index]; }
    std::span<const QVXMLNodePtr> view() const { return {begin(), size()}; }
    QVXMLNodeArray toArray() const { return QVXMLNodeArray(begin(), end()); }

    // Room for `capacity` nodes in all (creates the block).
    void reserve(std::size_t capacity);
    void push_back(QVXMLNodePtr node) { insert(end(), std::move(node)); }
    // Gives back the room beyond the size (a list that is complete).
    void shrink_to_fit();
    // Inserts before `position` (a pointer into the list, or end()).
    void insert(const QVXMLNodePtr* position, QVXMLNodePtr node);
    // Removes the node at `position`.
    void erase(const QVXMLNodePtr* position);

private:
    struct Block {
        quint32 size;
        quint32 capacity;
        QVXMLNodePtr* nodes() { return reinterpret_cast<QVXMLNodePtr*>(this + 1); }
    };
    static_assert(sizeof(Block) == 8 && alignof(QVXMLNodePtr) <= 8);

    static Block* allocate(std::size_t capacity);
    static void deallocate(Block* block);

    Block* m_block = nullptr;
};
