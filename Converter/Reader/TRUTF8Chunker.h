// Hands a UTF-16 text to a parser as UTF-8, a chunk at a time, so that reading a large
// document never holds a second whole copy of it.
//
// - A text holding U+0000 is handed over only up to it (no XML document holds one).
// - An unpaired surrogate has no UTF-8 form: it is handed over as U+FFFD.
// - A surrogate pair is never split between two chunks.
#pragma once

#include <QByteArray>
#include <QStringView>

#include <functional>

class TRUTF8Chunker {
public:
    // The default chunk length, in UTF-16 code units.
    static constexpr qsizetype DefaultChunkLength = 65536;

    // Calls `consume` with each chunk's UTF-8 bytes, in order, until the text (up to its first
    // NUL) is used up or `consume` answers false. `chunkLength` (UTF-16 code units, at least 2)
    // bounds each chunk. Answers false when `consume` stopped it.
    static bool forEachChunk(QStringView text, qsizetype chunkLength,
                             const std::function<bool(const QByteArray& bytes)>& consume);

    // The UTF-8 form of `text` with each unpaired surrogate as U+FFFD.
    static QByteArray utf8WithReplacement(QStringView text);
};
