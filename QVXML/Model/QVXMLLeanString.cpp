#include "QVXML/Model/QVXMLLeanString.h"

#include "platform/SmallObjectPool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// The block's bytes: short strings (most texts and values of a parse) come from the
// small-object pool, without a malloc header and its 16-byte rounding.
std::size_t blockBytes(std::size_t headerBytes, std::size_t length)
{
    return headerBytes + length + 1;
}

}  // namespace

QVXMLLeanString::QVXMLLeanString(const char* text, qsizetype length)
{
    if (length <= 0)
        return;
    if (quint64(length) > std::numeric_limits<quint32>::max())
        throw std::length_error("QVXMLLeanString: a text of 4 GiB or more");
    void* memory = platform::SmallObjectPool::allocateObject(
        std::max(sizeof(Block), blockBytes(offsetof(Block, bytes), size_t(length))));
    m_block = new (memory) Block{{1}, quint32(length), {}};
    std::memcpy(m_block->bytes, text, size_t(length));
    m_block->bytes[length] = '\0';
}

void QVXMLLeanString::release()
{
    if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::size_t bytes = std::max(sizeof(Block), blockBytes(offsetof(Block, bytes), m_block->length));
        m_block->~Block();
        platform::SmallObjectPool::deallocateObject(m_block, bytes);
    }
    m_block = nullptr;
}
