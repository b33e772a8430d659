// An immutable UTF-8 string in one word: a counted block with the length and the bytes (and a
// NUL after them), shared by copies, or for a string of a few bytes the bytes in the word. The lean records of a parsed document hold their names
// and values in these, so that a record takes a few words and equal names share one block.
//
// Threads: copies may be made and dropped on any thread (the count is atomic).
#pragma once

#include <QByteArrayView>

#include <QtGlobal>

#include <atomic>
#include <utility>

class QVXMLLeanString {
public:
    // Strings of up to this many bytes take no block: they live in the word itself.
    static constexpr qsizetype InlineLength = 5;

    QVXMLLeanString() = default;
    // A copy of `length` bytes of `text`: in the word when short, else in a new block.
    QVXMLLeanString(const char* text, qsizetype length);
    QVXMLLeanString(const QVXMLLeanString& other) : m_word(other.m_word) { retain(); }
    QVXMLLeanString(QVXMLLeanString&& other) noexcept : m_word(std::exchange(other.m_word, 0)) {}
    QVXMLLeanString& operator=(QVXMLLeanString other) noexcept
    {
        std::swap(m_word, other.m_word);
        return *this;
    }
    ~QVXMLLeanString() { release(); }

    // The bytes, NUL-terminated ("" for the empty string). A short string's bytes are in this
    // object: valid while it stays where it is.
    const char* data() const { return dataOfStoredWord(m_word, &m_word); }
    qsizetype size() const { return sizeOfWord(m_word); }
    QByteArrayView view() const { return QByteArrayView(data(), size()); }

    // The string as one word (0 for the empty string), its reference handed over; fromWord
    // takes it back. The three low bits of a word are 0, free for a tag.
    quintptr releaseToWord() { return std::exchange(m_word, 0); }
    static QVXMLLeanString fromWord(quintptr word)
    {
        QVXMLLeanString string;
        string.m_word = word;
        return string;
    }
    // Reads in place a word stored at `stored` with a tag in its three low bits.
    static QByteArrayView viewOfStoredWord(const quintptr& stored)
    {
        const quintptr word = stored & ~quintptr(7);
        return QByteArrayView(dataOfStoredWord(word, &stored), sizeOfWord(word));
    }

private:
    struct Block {
        std::atomic<quint32> references;
        quint32 length;
        char bytes[1];  // `length` bytes and a NUL
    };

    // A short string's word: its bytes in bytes 1 to 5 (NUL after them, byte 6 always NUL),
    // its length in the top byte with the top bit set. A block's address has a top byte of 0
    // (user-space addresses), so the top bit tells the two apart; byte 0 keeps the tag bits.
    static constexpr int LengthShift = 56;
    static constexpr quintptr InlineBit = quintptr(1) << 63;
    static bool isInline(quintptr word) { return (word & InlineBit) != 0; }
    static const Block* blockOf(quintptr word) { return reinterpret_cast<const Block*>(word & ~quintptr(7)); }
    static qsizetype sizeOfWord(quintptr word)
    {
        if (isInline(word))
            return qsizetype((word >> LengthShift) & 0x7F);
        return word ? qsizetype(blockOf(word)->length) : 0;
    }
    static const char* dataOfStoredWord(quintptr word, const quintptr* stored)
    {
        if (isInline(word))
            return reinterpret_cast<const char*>(stored) + 1;
        return word ? blockOf(word)->bytes : "";
    }

    void retain() const
    {
        if (m_word && !isInline(m_word))
            const_cast<Block*>(blockOf(m_word))->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release();

    quintptr m_word = 0;
};
