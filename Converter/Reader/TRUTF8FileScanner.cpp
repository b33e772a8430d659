/*
 * Reads a file in two passes through a fixed-size buffer. scan() goes first: it feeds each chunk
 * to checkChunk, which joins it to the bytes carried over in m_carry, and it records in m_start,
 * m_end and m_direct which range can be passed on unchanged. forEachChunk then reads just that
 * range again, relying on the file scan() left open. readAll stands apart and takes the file from
 * its first byte.
 */
#include "Converter/Reader/TRUTF8FileScanner.h"

#include "QVServices/QVSEncodingUtils.h"

#include <algorithm>

namespace {

constexpr qsizetype utf8DeclarationWindow = 4096;

// The length of the sequence a lead byte starts (1 for a byte that starts none).
qsizetype utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

// Steps back over continuation bytes to the last lead byte and compares the length it announces
// with the bytes present. For an ending E2 82, the lead is found at back = 2 but announces 3, so
// the result is size - 2. Four continuation bytes in a row give the full size, which leaves the
// validity check to reject them.
qsizetype TRUTF8FileScanner::completeUTF8Length(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return utf8SequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

bool TRUTF8FileScanner::declaresUTF8(QByteArrayView leading)
{
    const QString text = QString::fromUtf8(leading.first(std::min(leading.size(), utf8DeclarationWindow)));
    return QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding)
           == platform::UTF8StringEncoding;
}

bool TRUTF8FileScanner::checkChunk(QByteArrayView chunk, bool first)
{
    if (first) {
        if (chunk.startsWith("\xEF\xBB\xBF")) {
            m_start = 3;
            chunk = chunk.sliced(3);
        }
        // A NUL among the first four bytes is the mark of UTF-16 or UTF-32 text.
        const qsizetype nul = chunk.first(std::min<qsizetype>(4, chunk.size())).indexOf('\0');
        if (nul >= 0 || !declaresUTF8(chunk))
            return false;
    }
    const qsizetype nul = chunk.indexOf('\0');
    if (nul >= 0)
        chunk = chunk.first(nul);
    m_carry.append(chunk.data(), chunk.size());
    // Nothing after a NUL is used, so a sequence cut off there can't be completed later: it is
    // checked as it stands and fails.
    const qsizetype complete = nul >= 0 ? m_carry.size() : completeUTF8Length(m_carry);
    if (!QByteArrayView(m_carry).first(complete).isValidUtf8())
        return false;
    // At most three bytes stay behind, the start of a four-byte sequence.
    m_carry.remove(0, complete);
    return true;
}

// Text that needs decoding is still a successful scan: it answers true with m_direct false, and
// false is kept for failures to open or read.
bool TRUTF8FileScanner::scan()
{
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(ChunkLength, Qt::Uninitialized);
    qint64 position = 0;
    m_direct = true;
    for (;;) {
        // The first chunk is read whole where the file allows, so the declaration is in it.
        const qint64 length = m_file.read(buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (length == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), length);
        if (!checkChunk(chunk, position == 0)) {
            m_direct = false;
            return true;
        }
        const qsizetype nul = chunk.indexOf('\0');
        if (nul >= 0) {
            m_end = position + nul;
            return true;
        }
        position += length;
    }
    // Bytes still carried at the end of the file are a sequence that was never finished. An empty
    // file carries none and counts as direct, with an empty range.
    m_direct = m_carry.isEmpty();
    m_end = position;
    return true;
}

bool TRUTF8FileScanner::forEachChunk(const std::function<bool(const char* bytes, int length)>& consume)
{
    if (!m_file.seek(m_start))
        return false;
    QByteArray buffer(ChunkLength, Qt::Uninitialized);
    qint64 position = m_start;
    while (position < m_end) {
        const qint64 length = m_file.read(buffer.data(), std::min<qint64>(buffer.size(), m_end - position));
        // Reaching the end before m_end means the file is shorter than when it was scanned, so
        // this counts as a failure.
        if (length <= 0)
            return false;
        position += length;
        if (!consume(buffer.constData(), int(length)))
            return true;
    }
    return true;
}

QByteArray TRUTF8FileScanner::readAll()
{
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
        return QByteArray();
    if (!m_file.seek(0))
        return QByteArray();
    return m_file.readAll();
}
