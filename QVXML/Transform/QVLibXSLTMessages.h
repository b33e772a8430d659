// How the built-in transformer turns libxml2's and libxslt's messages into entries of the
// caller's accumulated error record (QVXMLError): each entry has the empty kind, the report
// text as its description and line, and the line and column under their keys where they are
// known (never a URL: the report text names the document).
//
// QVLibXSLTMessages collects the text libxslt writes through a channel (compile messages, or
// the messages of one transformation) until it becomes one entry; the functions beside it
// record libxml2's structured errors in libxml2's own report format.
//
// Threads: an object and the functions serve the thread of one transformation.
#pragma once

#include "platform/Error.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QVLibXSLTMessages {
public:
    // `context`: the transformation whose messages these are (the current instruction gives a
    // line when the text does not), or null for compile messages.
    explicit QVLibXSLTMessages(xsltTransformContextPtr context = nullptr) : m_context(context) {}

    void append(const char* text);
    bool isEmpty() const { return m_text.isEmpty(); }
    QString text() const { return QString::fromUtf8(m_text); }
    // The line of the first message: from libxslt's "...: file F line N ..." heading, else from
    // the instruction that ran when it was written; -1 when unknown.
    qint64 line() const { return m_line; }

    // Adds everything collected as one entry of the record in `error`, then starts empty.
    void flushInto(platform::Error* error);

private:
    xsltTransformContextPtr m_context;  // not owned
    QByteArray m_text;
    qint64 m_line = -1;
};

// libxslt's channel: appends the formatted text (whole, however long; bytes that are not
// UTF-8 read as U+FFFD) to the QVLibXSLTMessages at `context`.
void xsltCollectError(void* context, const char* format, ...);

// What the quorvelData of one of the transformer's two parser contexts names: the record, and
// the text the context reads, on whose lines its own problems are placed.
struct QVLibXSLTReading {
    platform::Error* error;
    xmlParserCtxtPtr context;  // not owned
    std::shared_ptr<const platform::libxml::SourceLines> lines;
};

// The structured error callback of the transformer's two parser contexts: records libxml2's
// report of `error` in the error record of the context's QVLibXSLTReading, a problem of the
// text itself on the editor's line. Without the error, its context or that place, logs
// "<what> is NULL!" at level 3 and records nothing.
void parse_error(void* userData, xmlErrorPtr error);

// Records libxml2's report of `error` in `place` (a null place logs the entry instead): the
// errors raised outside the two parser contexts (imported stylesheets, document(), XPath).
void QVLibXSLTRecordError(const xmlError* error, platform::Error* place);

// Adds one entry with `text`; line and column only when above 0.
void QVLibXSLTAddEntry(platform::Error* place, const QString& text, qint64 line, qint64 column);
