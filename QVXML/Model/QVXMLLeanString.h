// An immutable UTF-8 string in one word: a counted block with the length and the bytes (and a
// NUL after them), shared by copies. The lean records of a parsed document hold their names
// and values in these, so that a record takes a few words and equal names share one block.
//
// Threads: copies may be made and dropped on any thread (the count is atomic).
#pragma once

#include <QByteArrayView>

#include <atomic>
#include <utility>

class QVXMLLeanString {
public:
    QVXMLLeanString() = default;
    // A new block with a copy of `length` bytes of `text`.
    QVXMLLeanString(const char* text, qsizetype length);
    QVXMLLeanString(const QVXMLLeanString& other) : m_block(other.m_block) { retain(); }
    QVXMLLeanString(QVXMLLeanString&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    QVXMLLeanString& operator=(QVXMLLeanString other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~QVXMLLeanString() { release(); }

    // The bytes, NUL-terminated ("" for the empty string).
    const char* data() const { return m_block ? m_block->bytes : ""; }
    qsizetype size() const { return m_block ? qsizetype(m_block->length) : 0; }
    QByteArrayView view() const { return QByteArrayView(data(), size()); }

    // The string as one pointer-aligned word (0 for the empty string), its reference handed
    // over; fromWord takes it back, viewOfWord reads it in place. The three low bits of a
    // word are 0, free for a tag.
    quintptr releaseToWord() { return reinterpret_cast<quintptr>(std::exchange(m_block, nullptr)); }
    static QVXMLLeanString fromWord(quintptr word)
    {
        QVXMLLeanString string;
        string.m_block = reinterpret_cast<Block*>(word);
        return string;
    }
    static QByteArrayView viewOfWord(quintptr word)
    {
        const auto* block = reinterpret_cast<const Block*>(word);
        return block ? QByteArrayView(block->bytes, qsizetype(block->length)) : QByteArrayView("", 0);
    }

private:
    struct Block {
        std::atomic<quint32> references;
        quint32 length;
        char bytes[1];  // `length` bytes and a NUL
    };

    void retain() const
    {
        if (m_block)
            m_block->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release();

    Block* m_block = nullptr;
};
