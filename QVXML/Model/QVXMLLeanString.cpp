/*
 * Makes and releases the one-word strings. A short text is packed into the word and owns nothing;
 * a longer one gets a pool block with a count of one, whose address becomes the word. The last
 * holder to release a block returns it to the pool.
 */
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

static_assert(sizeof(quintptr) == 8 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "short strings are kept in the bytes 1 to 5 of a little-endian 64-bit word");

QVXMLLeanString::QVXMLLeanString(const char* text, qsizetype length)
{
    if (length <= 0)
        return;
    if (length <= InlineLength) {
        // For "ab" the word becomes 0x8200000000626100: flag and length on top, text from byte 1,
        // zeros after it as terminator.
        quintptr word = InlineBit | quintptr(length) << LengthShift;
        std::memcpy(reinterpret_cast<char*>(&word) + 1, text, size_t(length));
        m_word = word;
        return;
    }
    // The block keeps its length in 32 bits.
    if (quint64(length) > std::numeric_limits<quint32>::max())
        throw std::length_error("QVXMLLeanString: a text of 4 GiB or more");
    void* memory = platform::SmallObjectPool::allocateObject(
        std::max(sizeof(Block), blockBytes(offsetof(Block, bytes), size_t(length))));
    auto* block = new (memory) Block{{1}, quint32(length), {}};
    std::memcpy(block->bytes, text, size_t(length));
    block->bytes[length] = '\0';
    m_word = reinterpret_cast<quintptr>(block);
}

void QVXMLLeanString::release()
{
    if (m_word && !isInline(m_word)) {
        auto* block = const_cast<Block*>(blockOf(m_word));
        // Acquire-release makes other threads' use of the block finish before it is destroyed.
        if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Must equal the size allocated, and is read before the block is destroyed.
            const std::size_t bytes = std::max(sizeof(Block), blockBytes(offsetof(Block, bytes), block->length));
            block->~Block();
            platform::SmallObjectPool::deallocateObject(block, bytes);
        }
    }
    m_word = 0;
}
