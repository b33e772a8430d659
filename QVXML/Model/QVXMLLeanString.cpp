#include "QVXML/Model/QVXMLLeanString.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

QVXMLLeanString::QVXMLLeanString(const char* text, qsizetype length)
{
    if (length <= 0)
        return;
    if (quint64(length) > std::numeric_limits<quint32>::max())
        throw std::length_error("QVXMLLeanString: a text of 4 GiB or more");
    void* memory = std::malloc(std::max(sizeof(Block), offsetof(Block, bytes) + size_t(length) + 1));
    if (!memory)
        throw std::bad_alloc();
    m_block = new (memory) Block{{1}, quint32(length), {}};
    std::memcpy(m_block->bytes, text, size_t(length));
    m_block->bytes[length] = '\0';
}

void QVXMLLeanString::release()
{
    if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_block->~Block();
        std::free(m_block);
    }
    m_block = nullptr;
}
