// Bookkeeping that gives the children of a libxml2 element, document or DTD (a linked list)
// a constant-time count and amortised constant-time positions. Kept inside the wrapper of
// the parent; see detail::XMLTree for the rules that keep it current.
#pragma once

#include <cstdint>

namespace platform {

struct XMLChildIndex {
    // A child whose position is known to be `cursorIndex` (the last child reached by
    // position), so that neighbouring positions are one step away. Null when unknown.
    void* cursor = nullptr;
    std::uint32_t cursorIndex = 0;
    std::uint32_t count : 30 = 0;  // number of children, valid when `counted`
    std::uint32_t counted : 1 = 0;
    // Every child has a wrapper whose m_index is its position. Cleared by any change that
    // moves children other than the last one; the next request renumbers them all.
    std::uint32_t numbered : 1 = 0;
};

}  // namespace platform
