/*
 * Holds a long text as a list of chunks, with prefix sums of their lengths to find the chunk of a
 * position. Reads go through chunkAt or forEachPiece and see views into the chunks. An edit that
 * fits in one chunk changes that chunk and one sum; other edits join the remains of the outer
 * chunks with the new text, cut the result again and rebuild the sums. Chunks made from a QString
 * share its storage until they are edited, so an untouched text can be handed back without a copy.
 */
#include "platform/text/TextBuffer.h"

#include <algorithm>

namespace platform {

// Makes `text` hold exactly the chunk's own part, so that it can be edited in place. The caller
// must update `length` after an edit.
QString& TextBuffer::Chunk::own()
{
    if (offset != 0 || length != text.size()) {
        text = view().toString();
        offset = 0;
    }
    return text;
}

TextBuffer::TextBuffer(const QString& text)
{
    // Each chunk refers to the same implicitly shared string at its own offset; no characters are
    // copied. The view constructor has to copy, since a view does not keep its memory alive.
    for (qsizetype at = 0; at < text.size(); at += ChunkSize)
        m_chunks.push_back(Chunk{text, at, std::min(ChunkSize, text.size() - at)});
    rebuildSums();
}

TextBuffer::TextBuffer(QStringView text)
{
    appendChunks(text, m_chunks);
    rebuildSums();
}

void TextBuffer::appendChunks(QStringView text, std::vector<Chunk>& out)
{
    for (qsizetype at = 0; at < text.size(); at += ChunkSize) {
        QString piece = text.mid(at, std::min(ChunkSize, text.size() - at)).toString();
        const qsizetype length = piece.size();
        out.push_back(Chunk{std::move(piece), 0, length});
    }
}

void TextBuffer::rebuildSums()
{
    std::vector<quint64> lengths;
    lengths.reserve(m_chunks.size());
    m_length = 0;
    for (const Chunk& chunk : m_chunks) {
        lengths.push_back(static_cast<quint64>(chunk.size()));
        m_length += static_cast<quint64>(chunk.size());
    }
    m_sums.assign(lengths);
    // The chunk list may have changed, so a remembered index and start could name the wrong chunk.
    m_cachedChunk = 0;
    m_cachedStart = 0;
}

// Returns the chunk holding `position` and stores where it starts. Positions at or past the end
// give the last chunk, which lets text be appended to it. Needs at least one chunk.
size_t TextBuffer::chunkAt(quint64 position, quint64* start) const
{
    if (m_cachedChunk < m_chunks.size() && position >= m_cachedStart
        && position < m_cachedStart + quint64(m_chunks[m_cachedChunk].size())) {
        *start = m_cachedStart;
        return m_cachedChunk;
    }
    if (position >= m_length) {
        const size_t last = m_chunks.size() - 1;
        *start = m_length - quint64(m_chunks[last].size());
        return last;
    }
    quint64 before = 0;
    // Counts the chunks that end at or before the position, which is the index of the chunk
    // holding it. With lengths 4 and 3, position 4 gives chunk 1, starting at 4.
    const size_t chunk = m_sums.longestPrefixWhere([&](quint64 sum) { return sum <= position; }, &before);
    m_cachedChunk = chunk;
    m_cachedStart = before;
    *start = before;
    return chunk;
}

bool TextBuffer::splitsSurrogatePair(quint64 at) const
{
    // Chunks are cut by code unit, so the halves of a pair may lie in two chunks; at() looks each
    // one up separately.
    return at > 0 && at < m_length && this->at(qsizetype(at - 1)).isHighSurrogate()
        && this->at(qsizetype(at)).isLowSurrogate();
}

QChar TextBuffer::at(qsizetype index) const
{
    quint64 start = 0;
    const size_t chunk = chunkAt(quint64(index), &start);
    return m_chunks[chunk].at(qsizetype(quint64(index) - start));
}

// Visits the range in order as clipped views with their positions in the text, until `visit`
// returns false. An empty range, or one past the end, makes no call.
void TextBuffer::forEachPiece(Range range, const std::function<bool(QStringView, quint64)>& visit) const
{
    const quint64 from = std::min(range.location, m_length);
    const quint64 to = std::min(range.end(), m_length);
    if (from >= to)
        return;
    quint64 start = 0;
    for (size_t chunk = chunkAt(from, &start); chunk < m_chunks.size() && start < to; ++chunk) {
        const QStringView text = m_chunks[chunk].view();
        const quint64 end = start + quint64(text.size());
        const quint64 pieceFrom = std::max(start, from);
        const quint64 pieceTo = std::min(end, to);
        if (!visit(text.mid(qsizetype(pieceFrom - start), qsizetype(pieceTo - pieceFrom)), pieceFrom))
            return;
        start = end;
    }
}

bool TextBuffer::isOneSharedString() const
{
    // True only while the chunks cover one string without a break, front to back; own() on a part
    // of it gives that chunk other data and ends this.
    if (m_chunks.empty() || quint64(m_chunks.front().text.size()) != m_length)
        return false;
    const QChar* data = m_chunks.front().text.constData();
    qsizetype at = 0;
    for (const Chunk& chunk : m_chunks) {
        if (chunk.text.constData() != data || chunk.offset != at)
            return false;
        at += chunk.length;
    }
    return true;
}

QString TextBuffer::substring(Range range) const
{
    if (range.location == 0 && range.length >= m_length && isOneSharedString())
        return m_chunks.front().text;
    QString result;
    result.reserve(qsizetype(std::min(range.length, m_length)));
    forEachPiece(range, [&](QStringView piece, quint64) {
        result.append(piece);
        return true;
    });
    return result;
}

QString TextBuffer::mid(qsizetype position, qsizetype count) const
{
    if (position < 0 || count < 0)
        return QString();
    return substring(Range{quint64(position), quint64(count)});
}

QString TextBuffer::toString() const
{
    return substring(Range{0, m_length});
}

void TextBuffer::replace(Range range, QStringView text)
{
    // The location is limited first, so that the subtraction for the length cannot wrap below
    // zero.
    range.location = std::min(range.location, m_length);
    range.length = std::min(range.length, m_length - range.location);
    if (m_chunks.empty()) {
        appendChunks(text, m_chunks);
        rebuildSums();
        return;
    }
    quint64 start = 0;
    const size_t chunk = chunkAt(range.location, &start);
    if (range.end() <= start + quint64(m_chunks[chunk].size()))
        replaceInChunk(chunk, start, range, text);
    else
        replaceAcrossChunks(range, text);
}

void TextBuffer::replace(Range range, const QString& text)
{
    // Replacing the whole text by a long string takes over its shared storage instead of copying
    // it chunk by chunk.
    if (range.location == 0 && range.length >= m_length && text.size() > ChunkSize) {
        *this = TextBuffer(text);
        return;
    }
    replace(range, QStringView(text));
}

void TextBuffer::replaceInChunk(size_t chunk, quint64 start, Range range, QStringView text)
{
    QString& piece = m_chunks[chunk].own();
    const qsizetype oldSize = piece.size();
    piece.replace(qsizetype(range.location - start), qsizetype(range.length), text.data(), text.size());
    m_chunks[chunk].length = piece.size();
    // Up to twice ChunkSize the chunk stays as it is, so ordinary typing avoids a rebuild. An
    // emptied chunk yields no pieces and disappears from the list.
    if (piece.isEmpty() || piece.size() > 2 * ChunkSize) {
        // Re-cut the chunk (or drop it), which changes the chunk list.
        std::vector<Chunk> pieces;
        appendChunks(piece, pieces);
        m_chunks.erase(m_chunks.begin() + qsizetype(chunk));
        m_chunks.insert(m_chunks.begin() + qsizetype(chunk), pieces.begin(), pieces.end());
        rebuildSums();
        return;
    }
    // The remembered chunk stays valid: it is this one or, when appending at the end, possibly an
    // earlier one, and neither start moves.
    const qint64 delta = qint64(piece.size()) - qint64(oldSize);
    m_sums.add(chunk, quint64(delta));  // unsigned wrap-around adds a negative delta exactly
    m_length = quint64(qint64(m_length) + delta);
}

void TextBuffer::replaceAcrossChunks(Range range, QStringView text)
{
    quint64 firstStart = 0;
    const size_t first = chunkAt(range.location, &firstStart);
    quint64 lastStart = 0;
    // The last replaced unit picks the chunk; range.end() itself could already lie in the
    // following one, which would then be re-cut for nothing. The range is not empty here, as it
    // reaches beyond its first chunk.
    const size_t last = chunkAt(range.end() - 1, &lastStart);
    QString joined = m_chunks[first].view().left(qsizetype(range.location - firstStart)).toString();
    joined.append(text);
    joined.append(m_chunks[last].view().mid(qsizetype(range.end() - lastStart)));
    std::vector<Chunk> pieces;
    appendChunks(joined, pieces);
    m_chunks.erase(m_chunks.begin() + qsizetype(first), m_chunks.begin() + qsizetype(last) + 1);
    m_chunks.insert(m_chunks.begin() + qsizetype(first), pieces.begin(), pieces.end());
    rebuildSums();
}

namespace {

// The index in `piece` of the first code unit that is one of `characters`; -1 when none.
qsizetype firstOf(QStringView piece, QStringView characters)
{
    // A single character can use QStringView's own search instead of the nested loop.
    if (characters.size() == 1)
        return piece.indexOf(characters[0]);
    const QChar* const begin = piece.data();
    const QChar* const end = begin + piece.size();
    for (const QChar* c = begin; c != end; ++c) {
        for (const QChar wanted : characters) {
            if (*c == wanted)
                return c - begin;
        }
    }
    return -1;
}

}  // namespace

qsizetype TextBuffer::indexOfAny(QStringView characters, qsizetype from, qsizetype to) const
{
    if (from < 0)
        from = 0;
    qsizetype found = -1;
    forEachPiece(Range{quint64(from), to > from ? quint64(to - from) : 0}, [&](QStringView piece, quint64 at) {
        const qsizetype i = firstOf(piece, characters);
        if (i >= 0)
            found = qsizetype(at) + i;
        // Returning false on a hit ends the walk, so the first match is kept.
        return i < 0;
    });
    return found;
}

qsizetype TextBuffer::lastIndexOfAny(QStringView characters, qsizetype before, qsizetype floor) const
{
    before = std::min<qsizetype>(before, size());
    floor = std::max<qsizetype>(floor, 0);
    if (before <= floor)
        return -1;
    // Walk back chunk by chunk from the one holding before - 1.
    quint64 start = 0;
    size_t chunk = chunkAt(quint64(before - 1), &start);
    qsizetype i = before - 1;
    for (;;) {
        const QStringView piece = m_chunks[chunk].view();
        // `i` stays a position in the whole text across chunks, so only `start` has to move back.
        // The test against `floor`, which is at least 0, comes first and keeps a negative `i` out
        // of the unsigned comparison.
        for (; i >= floor && quint64(i) >= start; --i) {
            if (characters.contains(piece[qsizetype(quint64(i) - start)]))
                return i;
        }
        if (i < floor || chunk == 0)
            return -1;
        --chunk;
        start -= quint64(m_chunks[chunk].size());
    }
}

int TextBuffer::compare(const TextBuffer& other) const
{
    if (this == &other)
        return 0;
    // Compare piece against piece without joining either text.
    quint64 position = 0;
    while (position < m_length && position < other.m_length) {
        quint64 startA = 0;
        quint64 startB = 0;
        const QStringView viewA = m_chunks[chunkAt(position, &startA)].view().mid(qsizetype(position - startA));
        const QStringView viewB = other.m_chunks[other.chunkAt(position, &startB)].view().mid(qsizetype(position - startB));
        // The two texts may be cut at different places, so each step compares only up to the
        // nearer chunk end. With chunks of 4 and 6 units the first step covers 4 and the next
        // starts at 4 in both.
        const qsizetype count = std::min(viewA.size(), viewB.size());
        const int order = viewA.left(count).compare(viewB.left(count));
        if (order != 0)
            return order < 0 ? -1 : 1;
        position += quint64(count);
    }
    return m_length < other.m_length ? -1 : m_length > other.m_length ? 1 : 0;
}

bool TextBuffer::operator==(QStringView text) const
{
    // Equal lengths are needed first: they keep the slices of `text` below within its bounds.
    if (quint64(text.size()) != m_length)
        return false;
    bool same = true;
    forEachPiece(Range{0, m_length}, [&](QStringView piece, quint64 at) {
        same = piece == text.mid(qsizetype(at), piece.size());
        return same;
    });
    return same;
}

}  // namespace platform
