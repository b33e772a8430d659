#include "platform/libxml/ParserContext.h"

#include "platform/ExceptionDescription.h"
#include "platform/libxml/Library.h"

#include "platform/libxml/DTDParser.h"
#include "platform/libxml/SAXHandler.h"

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include <cstdint>

namespace platform::libxml {

namespace {

// The push parser is fed in chunks of about this size. One chunk holding a whole large
// document trips libxml2's 10 MB input-lookup limit (lifting it would also lift the entity
// limits); between chunks libxml2 discards what it has read.
constexpr qint64 ChunkSize = qint64(4) << 20;

// End of the chunk that starts at `from`: just past the last ">" of the next ChunkSize bytes
// (an ASCII byte, so a chunk never ends inside a UTF-8 sequence), else at a character start.
qint64 chunkEnd(const QByteArray& bytes, qint64 from)
{
    const qint64 limit = from + ChunkSize;
    if (limit >= bytes.size())
        return bytes.size();
    const qint64 gt = bytes.lastIndexOf('>', limit - 1);
    if (gt >= from)
        return gt + 1;
    qint64 end = limit;
    while (end > from + 1 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// While a context parses: it is this thread's current context and, in SAX1 mode, the
// per-thread structured error handler (libxml2 sends no error to the SAX1 handler itself).
class ParseScope {
public:
    ParseScope(ParserContext* context, bool sax1, xmlStructuredErrorFunc& previous, void*& previousContext)
        : m_previousCurrent(SAXHandler::current()), m_sax1(sax1)
    {
        SAXHandler::setCurrent(context);
        if (m_sax1) {
            previous = m_savedHandler = xmlStructuredError;
            previousContext = m_savedContext = xmlStructuredErrorContext;
            xmlSetStructuredErrorFunc(context, &SAXHandler::structuredError);
        }
    }
    ~ParseScope()
    {
        if (m_sax1)
            xmlSetStructuredErrorFunc(m_savedContext, m_savedHandler);
        SAXHandler::setCurrent(m_previousCurrent);
    }
    ParseScope(const ParseScope&) = delete;
    ParseScope& operator=(const ParseScope&) = delete;

private:
    ParserContext* m_previousCurrent;
    bool m_sax1;
    xmlStructuredErrorFunc m_savedHandler = nullptr;
    void* m_savedContext = nullptr;
};

}  // namespace

ParserContext::ParserContext(Kind kind, const CallbackTable& callbacks, void* userData)
    : m_kind(kind), m_callbacks(callbacks), m_userData(userData)
{
}

std::unique_ptr<ParserContext> ParserContext::createPushParser(const CallbackTable& callbacks, void* userData,
                                                               const QString& fileName)
{
    std::unique_ptr<ParserContext> context(new ParserContext(Kind::XMLDocument, callbacks, userData));
    context->m_sax1 = SAXHandler::wantsSAX1(callbacks);
    xmlSAXHandler handler = SAXHandler::build(callbacks, context->m_sax1);
    const QByteArray name = fileName.toUtf8();
    // No user data: libxml2 then passes its own context to the trampolines, and to the
    // nested contexts of entity expansions, each with our _private.
    Library::ensureInitialized();
    context->m_context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0,
                                                 name.isEmpty() ? nullptr : name.constData());
    if (!context->m_context)
        return nullptr;
    // What it is fed is UTF-8, whatever its first bytes look like: without this libxml2 guesses
    // the encoding from them despite XML_PARSE_IGNORE_ENC ("<\0?\0" would be UTF-16), and skips
    // a leading U+FEFF as a byte-order mark (the text's own mark went with its file's bytes).
    xmlSwitchEncoding(context->m_context, XML_CHAR_ENCODING_UTF8);
    context->m_context->_private = context.get();
    context->m_expansions.reset(context->m_context);
    return context;
}

std::unique_ptr<ParserContext> ParserContext::createDTDParser(const CallbackTable& callbacks, void* userData)
{
    std::unique_ptr<ParserContext> context(new ParserContext(Kind::DTD, callbacks, userData));
    Library::ensureInitialized();
    context->m_context = xmlNewParserCtxt();
    if (!context->m_context)
        return nullptr;
    auto* sax = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (!sax)
        return nullptr;
    *sax = SAXHandler::build(callbacks, false);
    xmlFree(context->m_context->sax);  // freed with the context: it must come from xmlMalloc
    context->m_context->sax = sax;
    DTDParser::prepare(context->m_context);
    context->m_context->_private = context.get();
    context->m_expansions.reset(context->m_context);
    return context;
}

std::unique_ptr<ParserContext> ParserContext::createHTMLPushParser(const CallbackTable& callbacks, void* userData)
{
    std::unique_ptr<ParserContext> context(new ParserContext(Kind::HTMLDocument, callbacks, userData));
    xmlSAXHandler handler = SAXHandler::build(callbacks, false);
    Library::ensureInitialized();
    context->m_context = htmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!context->m_context)
        return nullptr;
    context->m_context->_private = context.get();
    context->m_expansions.reset(context->m_context);
    return context;
}

std::unique_ptr<ParserContext> ParserContext::createReader()
{
    std::unique_ptr<ParserContext> context(new ParserContext(Kind::Reader, CallbackTable{}, nullptr));
    Library::ensureInitialized();
    context->m_context = xmlNewParserCtxt();
    if (!context->m_context)
        return nullptr;
    context->m_context->_private = context.get();
    return context;
}

ParserContext::~ParserContext()
{
    if (!m_context)
        return;
    if (m_context->myDoc) {
        xmlFreeDoc(m_context->myDoc);
        m_context->myDoc = nullptr;
    }
    m_context->_private = nullptr;
    if (m_kind == Kind::HTMLDocument)
        htmlFreeParserCtxt(m_context);
    else
        xmlFreeParserCtxt(m_context);
}

xmlDocPtr ParserContext::takeDocument()
{
    xmlDocPtr document = m_context->myDoc;
    m_context->myDoc = nullptr;
    return document;
}

void ParserContext::setText(const QString& text)
{
    setText(text, text.toUtf8());
}

void ParserContext::setText(const QString& text, QByteArray utf8)
{
    m_text = text;
    m_positions.resetUTF8(std::move(utf8));
    m_lastValidOffset = 0;
    m_declaration = m_kind == Kind::HTMLDocument ? XMLDeclaration{} : XMLDeclaration::scan(text);
    // libxml2 ignores the declared encoding under XML_PARSE_IGNORE_ENC; keep it where stock
    // libxml2 would, so that readers of the context and the tree builder see it.
    if ((m_kind == Kind::XMLDocument || m_kind == Kind::DTD) && !m_declaration.encoding.isEmpty()) {
        if (m_context->encoding)
            xmlFree(const_cast<xmlChar*>(m_context->encoding));
        m_context->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(m_declaration.encoding.toUtf8().constData()));
    }
}

int ParserContext::parse(const QString& text, int options)
{
    setText(text);
    return parse(options);
}

int ParserContext::parseUTF8(const QString& text, QByteArray utf8, int options)
{
    if (hasPositions())
        return parse(text, options);
    setText(text, std::move(utf8));
    return parse(options);
}

int ParserContext::parseUTF8Pieces(const QString& text, const std::function<QByteArray()>& nextPiece, int options)
{
    if (m_kind != Kind::XMLDocument || hasPositions())
        return -1;
    setText(text, QByteArray());
    xmlCtxtUseOptions(m_context, options | XML_PARSE_IGNORE_ENC);
    m_expansions.reset(m_context);
    int result = 0;
    {
        ParseScope scope(this, m_sax1, m_previousErrorHandler, m_previousErrorContext);
        // One piece ahead, to know which is the last.
        QByteArray piece = nextPiece();
        for (;;) {
            QByteArray following = piece.isEmpty() ? QByteArray() : nextPiece();
            const int terminate = following.isEmpty() ? 1 : 0;
            result = xmlParseChunk(m_context, piece.constData(), int(piece.size()), terminate);
            piece = std::move(following);
            if (piece.isEmpty() || m_stopped || m_context->instate == XML_PARSER_EOF)
                break;
        }
    }
    m_expansions.reset(m_context);
    return result;
}

int ParserContext::parse(int options)
{
    if (m_kind != Kind::XMLDocument && m_kind != Kind::HTMLDocument)
        return -1;
    if (m_kind == Kind::HTMLDocument)
        htmlCtxtUseOptions(m_context, options | HTML_PARSE_IGNORE_ENC);
    else
        xmlCtxtUseOptions(m_context, options | XML_PARSE_IGNORE_ENC);
    m_expansions.reset(m_context);
    int result = 0;
    {
        ParseScope scope(this, m_sax1, m_previousErrorHandler, m_previousErrorContext);
        const QByteArray& bytes = m_positions.utf8();
        qint64 from = 0;
        do {
            const qint64 end = chunkEnd(bytes, from);
            const int terminate = end == bytes.size() ? 1 : 0;
            const char* data = bytes.constData() + from;
            const int size = int(end - from);
            result = m_kind == Kind::HTMLDocument ? htmlParseChunk(m_context, data, size, terminate)
                                                  : xmlParseChunk(m_context, data, size, terminate);
            from = end;
        } while (from < bytes.size() && !m_stopped && m_context->instate != XML_PARSER_EOF);
    }
    // Nested contexts of expansions the parse left open are gone now.
    m_expansions.reset(m_context);
    return result;
}

xmlDtdPtr ParserContext::parseDTD()
{
    if (m_kind != Kind::DTD)
        return nullptr;
    ParseScope scope(this, false, m_previousErrorHandler, m_previousErrorContext);
    const qint64 skip = m_declaration.present && !m_declaration.encoding.isEmpty()
        ? m_text.left(m_declaration.end).toUtf8().size() : 0;
    return DTDParser::parse(m_context, m_positions.utf8(), m_documentURL, skip);
}

qint64 ParserContext::readOffset()
{
    if (m_context && m_context->inputNr > 0 && m_context->inputTab) {
        const xmlParserInputPtr input = m_context->inputTab[0];
        // A stopped parser has freed its buffer and pointed cur at "".
        if (input && input->buf && input->base && input->cur >= input->base) {
            const qint64 offset = qint64(input->consumed) + (input->cur - input->base);
            if (offset <= m_positions.size())
                m_lastValidOffset = offset;
        }
    }
    return m_lastValidOffset;
}

qint64 ParserContext::documentOffset(const xmlChar* chars, int length) const
{
    if (!chars || !m_context || m_context->inputNr < 1 || !m_context->inputTab)
        return -1;
    const xmlParserInputPtr input = m_context->inputTab[0];
    if (!input || !input->buf || !input->base || !input->end)
        return -1;
    const auto p = reinterpret_cast<std::uintptr_t>(chars);
    const auto base = reinterpret_cast<std::uintptr_t>(input->base);
    const auto end = reinterpret_cast<std::uintptr_t>(input->end);
    if (p < base || p + std::uintptr_t(length) > end)
        return -1;
    return qint64(input->consumed) + qint64(p - base);
}

bool ParserContext::atDocumentLevel(xmlParserCtxtPtr context) const
{
    return hasPositions() && context == m_context && m_context->inputNr == 1 && m_expansions.depth() == 0;
}

qint64 ParserContext::characterConsumed()
{
    if (m_consumedOverride >= 0)
        return m_consumedOverride;
    return m_positions.utf16Index(readOffset());
}

void ParserContext::stop()
{
    for (int i = m_expansions.depth(); i > 0; --i) {
        if (xmlParserCtxtPtr nested = m_expansions.frameAt(i).context)
            xmlStopParser(nested);
    }
    if (m_context)
        xmlStopParser(m_context);
}

void ParserContext::recordException(const char* slot, std::exception_ptr exception)
{
    if (!m_exception) {
        m_exception = exception;
        m_exceptionCallback = QString::fromLatin1(slot);
        m_exceptionDescription = describeException(exception);
    }
    m_stopped = true;
    stop();
}

ParserContext* ParserContext::fromContext(const void* libxmlContext)
{
    if (!libxmlContext)
        return nullptr;
    auto* context = static_cast<ParserContext*>(static_cast<const xmlParserCtxt*>(libxmlContext)->_private);
    return context && context->m_magic == Magic ? context : nullptr;
}

qint64 ParserContext::characterConsumed(const void* libxmlContext)
{
    ParserContext* context = fromContext(libxmlContext);
    return context ? context->characterConsumed() : -1;
}

Range ParserContext::eventRange(const void* libxmlContext)
{
    ParserContext* context = fromContext(libxmlContext);
    return context ? context->eventRange() : Range{};
}

void* ParserContext::userData(const void* libxmlContext)
{
    ParserContext* context = fromContext(libxmlContext);
    return context ? context->userData() : nullptr;
}

void* ParserContext::quorvelData(const void* libxmlContext)
{
    ParserContext* context = fromContext(libxmlContext);
    return context ? context->quorvelData() : nullptr;
}

QString ParserContext::documentURL(const void* libxmlContext)
{
    ParserContext* context = fromContext(libxmlContext);
    return context ? context->documentURL() : QString();
}

}  // namespace platform::libxml
