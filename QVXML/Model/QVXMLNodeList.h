// QVXMLNodeList: an element's list of children, attributes or namespace declarations in one
// word: a pointer to a pooled block holding the size, the capacity and the nodes. A
// std::unique_ptr<std::vector> took a pointer, the vector's three words in a block of their
// own and the array; a parse makes a list for most elements. A list of one node that is
// complete (shrink_to_fit) or was never given room for more holds that node's handle in the
// word itself, and an empty list none: the many elements of one attribute need no block.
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
    QVXMLNodeList() noexcept : m_word(None) {}
    QVXMLNodeList(const QVXMLNodeList&) = delete;
    QVXMLNodeList& operator=(const QVXMLNodeList&) = delete;
    // A handle is one pointer: moving the word moves the list, whatever it holds.
    QVXMLNodeList(QVXMLNodeList&& other) noexcept : m_word(std::exchange(other.m_word, None)) {}
    QVXMLNodeList& operator=(QVXMLNodeList&& other) noexcept;
    ~QVXMLNodeList() { reset(); }

    // Whether the list exists (may be empty).
    explicit operator bool() const { return m_word != None; }
    // Makes the list exist, empty, with room for `capacity` nodes, unless it exists.
    void create(std::size_t capacity = 0);
    // Frees the block and the nodes' counts: the list is none again.
    void reset();

    std::size_t size() const { return hasBlock() ? block()->size : (m_word == None || m_word == Empty) ? 0 : 1; }
    bool empty() const { return size() == 0; }
    QVXMLNodePtr* begin() const
    {
        if (hasBlock())
            return block()->nodes();
        return m_word == None || m_word == Empty ? nullptr : &m_one;
    }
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

    // The word: None; Empty (a list without nodes); a block's address with BlockTag set; or
    // else the handle of the one node (m_one, a node's address: never tagged, never Empty).
    static constexpr quintptr None = 0;
    static constexpr quintptr Empty = 1;
    static constexpr quintptr BlockTag = 1;
    bool hasBlock() const { return (m_word & BlockTag) && m_word != Empty; }
    Block* block() const { return reinterpret_cast<Block*>(m_word & ~BlockTag); }
    void setBlock(Block* block) { m_word = reinterpret_cast<quintptr>(block) | BlockTag; }
    // Moves the one node into a block with room for `capacity` (at least 1) nodes.
    void spill(std::size_t capacity);

    union {
        quintptr m_word;
        mutable QVXMLNodePtr m_one;
    };
    static_assert(sizeof(QVXMLNodePtr) == sizeof(quintptr));
};
