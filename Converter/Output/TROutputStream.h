// Where the XML writer's bytes go: memory (TRMemoryOutputStream) or a file
// (TRFileOutputStream). A stream is open from its creation until close().
//
// A refused write is never silent: write() and close() answer false and errorString() says
// why; the XML writer turns that into an exception that ends the conversion.
//
// Threads: one conversion, one thread.
#pragma once

#include <QByteArray>
#include <QString>

class TROutputStream {
public:
    virtual ~TROutputStream() = default;

    // Appends `bytes`; false when the stream refused any of them.
    virtual bool write(const QByteArray& bytes) = 0;
    // Ends the stream (a file is flushed and closed); false when that failed. Closing twice
    // does nothing the second time.
    virtual bool close() = 0;
    // Why the last write or close failed; empty while nothing failed.
    virtual QString errorString() const = 0;
};
