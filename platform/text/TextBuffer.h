// The model text of a text storage: the UTF-16 code units of the document exactly as it was
// read (CR, LF and CR LF line ends, NUL, lone surrogates and U+FEFF are kept as they are).
// Every position and range counts UTF-16 code units of this text.
//
// The text is held in chunks of at most 2 x ChunkSize code units with prefix sums over their
// lengths, so that replacing a few characters anywhere in a text of many megabytes costs a
// move inside one chunk plus O(log chunks), never a move of the whole text. Reading one
// character costs O(log chunks), or O(1) next to the last one read; toString() puts the text
// together in O(length) for callers that need one QString (saving, whole-text searches, the
// markup thread's copy).
//
// Copies are cheap (the chunks are implicitly shared QStrings) and independent: a copy can be
// handed to another thread as a snapshot while this one goes on changing. One object is used
// by one thread at a time (reads move a cached position).
#pragma once

#include "platform/Range.h"
#include "platform/text/PrefixSums.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace platform {

class TextBuffer {
public:
    // Chunks are cut to this size; a chunk grows to twice it before it is cut again.
    static constexpr qsizetype ChunkSize = 4096;

    TextBuffer() = default;
    // Shares the code units of `text` until a chunk is edited: loading copies nothing.
    explicit TextBuffer(const QString& text);
    explicit TextBuffer(QStringView text);

    qsizetype size() const { return static_cast<qsizetype>(m_length); }
    quint64 length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }

    // The code unit at `index` (< length).
    QChar at(qsizetype index) const;
    QChar operator[](qsizetype index) const { return at(index); }
    // Whether `at` falls between the two units of a surrogate pair (a search bound must not).
    bool splitsSurrogatePair(quint64 at) const;
    // The code units of `range`, cut to the text. The whole text of a buffer still made of the
    // one string it was given (unedited since) is that string, shared, not a copy.
    QString substring(Range range) const;
    QString mid(qsizetype position, qsizetype count) const;
    QString toString() const;

    // Replaces the code units of `range` (inside the text) by `text`.
    void replace(Range range, QStringView text);
    // The same; a large `text` that replaces the whole text is shared, not copied, as at
    // construction (a format's result, the text an undo gives back).
    void replace(Range range, const QString& text);

    // The first index in [from, to) whose code unit is one of `characters`; -1 when none.
    qsizetype indexOfAny(QStringView characters, qsizetype from, qsizetype to) const;
    // The last index in [floor, before) whose code unit is one of `characters`; -1 when none.
    qsizetype lastIndexOfAny(QStringView characters, qsizetype before, qsizetype floor = 0) const;
    // visit(piece, location) over the pieces of the chunks that `range` covers, in order;
    // visit answers false to stop.
    void forEachPiece(Range range, const std::function<bool(QStringView, quint64)>& visit) const;

    // Ordered comparison of the code units (-1, 0, 1), as QString::compare.
    int compare(const TextBuffer& other) const;
    friend bool operator==(const TextBuffer& a, const TextBuffer& b) { return a.compare(b) == 0; }
    bool operator==(QStringView text) const;

    qsizetype chunkCount() const { return static_cast<qsizetype>(m_chunks.size()); }

private:
    // A chunk's code units: all of `text`, or a slice of a larger text that the chunks of a
    // loaded text share until each is edited.
    struct Chunk {
        QString text;
        qsizetype offset = 0;
        qsizetype length = 0;

        QStringView view() const { return QStringView(text).mid(offset, length); }
        qsizetype size() const { return length; }
        QChar at(qsizetype i) const { return text[offset + i]; }
        // The chunk's own text, ready for an edit.
        QString& own();
    };

    // The chunk holding `position` and its start; the last chunk for position == length.
    size_t chunkAt(quint64 position, quint64* start) const;
    // Whether the chunks are, in order, the slices of one string that is the whole text.
    bool isOneSharedString() const;
    void rebuildSums();
    // Cuts `text` into chunks of ChunkSize (copies), appended to `out`.
    static void appendChunks(QStringView text, std::vector<Chunk>& out);
    void replaceInChunk(size_t chunk, quint64 start, Range range, QStringView text);
    void replaceAcrossChunks(Range range, QStringView text);

    std::vector<Chunk> m_chunks;    // none empty
    PrefixSums<quint64> m_sums;     // lengths of the chunks
    quint64 m_length = 0;
    mutable size_t m_cachedChunk = 0;  // the chunk of the last read and its start
    mutable quint64 m_cachedStart = 0;
};

}  // namespace platform
