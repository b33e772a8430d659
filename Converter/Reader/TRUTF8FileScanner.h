// Reads a file a chunk at a time through one reused buffer, so that a large document is
// never held whole: first to check that its bytes can go to a parser as they are, then to
// hand them over.
//
// A file can go as it is when, without a UTF-8 byte-order mark and up to its first NUL, it
// is valid UTF-8 whose XML declaration (if any) names UTF-8. Other files (UTF-16 or UTF-32,
// another declared encoding, invalid bytes) must be decoded first.
//
// One scanner, one thread; the file is not expected to change between the two reads.
#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

class TRUTF8FileScanner {
public:
    // The length of each chunk read, in bytes.
    static constexpr qsizetype ChunkLength = 256 * 1024;

    explicit TRUTF8FileScanner(const QString& path) : m_file(path) {}

    // Opens the file and reads it through once; false when it cannot be read (see errorString()).
    bool scan();
    // After scan(): true when the bytes can go to a parser as they are.
    bool isDirectUTF8() const { return m_direct; }
    // After scan() found isDirectUTF8(): reads the file again and calls `consume` with its
    // bytes (no mark, up to the NUL) in order, until they are used up or it answers false.
    // False when the file could not be read again.
    bool forEachChunk(const std::function<bool(const char* bytes, int length)>& consume);
    // The whole file (for decoding); null when it cannot be read.
    QByteArray readAll();
    QString errorString() const { return m_file.errorString(); }

    // The length of `bytes` without a UTF-8 sequence cut off at its end.
    static qsizetype completeUTF8Length(QByteArrayView bytes);
    // True when `leading` (a file's first bytes, no mark) declares no encoding or UTF-8.
    static bool declaresUTF8(QByteArrayView leading);

private:
    bool checkChunk(QByteArrayView chunk, bool first);

    QFile m_file;
    QByteArray m_carry;     // the start of a sequence cut off at the end of the last chunk
    qint64 m_start = 0;     // after the byte-order mark
    qint64 m_end = -1;      // the first NUL, else the file's length
    bool m_direct = false;
};
