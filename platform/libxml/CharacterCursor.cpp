#include "platform/libxml/CharacterCursor.h"

#include <QtEndian>

#include <cstring>

namespace platform::libxml {

namespace {

constexpr quint64 highBits = 0x8080808080808080ULL;
constexpr quint64 lowBits = 0x0101010101010101ULL;

// How many bytes of `flags` (each 0x80 or 0) are set: the multiplication sums the bytes into
// the top one. Cheaper than std::popcount where the CPU is not known to have the instruction.
int countFlags(quint64 flags)
{
    return int(((flags >> 7) * lowBits) >> 56);
}

// UTF-16 units in eight bytes: bytes 10xxxxxx continue a sequence and count nothing,
// bytes 11110xxx begin a 4-byte sequence, which needs a surrogate pair.
int unitsInWord(quint64 word)
{
    if ((word & highBits) == 0)
        return 8;
    const quint64 continuation = word & ~(word << 1) & highBits;
    const quint64 fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & highBits;
    return 8 - countFlags(continuation) + countFlags(fourByteLead);
}

int unitsInByte(unsigned char byte)
{
    if ((byte & 0xC0) == 0x80)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

}  // namespace

qint64 CharacterCursor::unitsBetween(qint64 from, qint64 to) const
{
    qint64 units = 0;
    qint64 i = from;
    for (; i + 8 <= to; i += 8) {
        quint64 word;
        std::memcpy(&word, m_data + i, sizeof word);
        units += unitsInWord(word);
    }
    // Most steps are shorter than eight bytes. Where the text holds eight bytes from `i`, the
    // rest is one word with the bytes past `to` set to 0, each of which counts one unit.
    if (const qint64 rest = to - i; rest > 0 && i + 8 <= m_size) {
        const quint64 mask = (quint64(1) << (8 * rest)) - 1;  // the first `rest` bytes in memory
        return units + unitsInWord(qFromLittleEndian<quint64>(m_data + i) & mask) - (8 - rest);
    }
    for (; i < to; ++i)
        units += unitsInByte(static_cast<unsigned char>(m_data[i]));
    return units;
}

qint64 CharacterCursor::moveTo(qint64 byteOffset)
{
    byteOffset = qBound<qint64>(0, byteOffset, m_size);
    while (byteOffset > 0 && byteOffset < m_size
           && (static_cast<unsigned char>(m_data[byteOffset]) & 0xC0) == 0x80)
        --byteOffset;
    if (byteOffset >= m_byte)
        m_unit += unitsBetween(m_byte, byteOffset);
    else
        m_unit -= unitsBetween(byteOffset, m_byte);
    m_byte = byteOffset;
    return m_unit;
}

}  // namespace platform::libxml
