// The reader's side of libxml2: the parse of one text and the event callbacks.
#include "Converter/Base/TRConstants.h"
#include "Converter/Reader/TRInferHandler.h"
#include "Converter/Reader/TRUTF8Chunker.h"
#include "QVServices/QVSLog.h"
#include "platform/libxml/Library.h"

#include <QStringDecoder>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>

namespace {

const char inferXSINamespaceBytes[] = "http://www.w3.org/2001/XMLSchema-instance";

// Frees a push parser context and the entity table libxml2 keeps for it in event mode.
struct InferParserContextDeleter {
    void operator()(xmlParserCtxtPtr context) const
    {
        if (context->myDoc) {
            xmlFreeDoc(context->myDoc);
            context->myDoc = nullptr;
        }
        xmlFreeParserCtxt(context);
    }
};

bool isInferBlankByte(unsigned char byte)
{
    return byte == 0x20 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

// The callbacks handed to libxml2. Each one runs the reader's own code inside a catch-all:
// an exception may not cross libxml2's frames, so it is kept, the parse is stopped, and the
// reader raises it again once libxml2 has returned.
class TRInferHandlerEvents {
public:
    static xmlSAXHandler handler()
    {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.startDocument = startDocument;
        handler.internalSubset = internalSubset;
        handler.entityDecl = entityDecl;
        handler.getEntity = getEntity;
        handler.getParameterEntity = getParameterEntity;
        handler.characters = characters;
        handler.cdataBlock = characters;
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = startElementNs;
        handler.endElementNs = endElementNs;
        handler.serror = parseError;
        return handler;
    }

private:
    template <typename Work>
    static void guarded(void* data, Work&& work)
    {
        auto* reader = static_cast<TRInferHandler*>(data);
        if (reader->m_pendingException)
            return;
        try {
            work(*reader);
        } catch (...) {
            reader->m_pendingException = std::current_exception();
            if (reader->m_parserContext)
                xmlStopParser(static_cast<xmlParserCtxtPtr>(reader->m_parserContext));
        }
    }

    // Entities declared in the document's internal subset are kept in a document libxml2 makes
    // for the parse (no elements go into it), so that their references expand as the document
    // means them. libxml2's own handlers for this want the parser context as their argument.
    static xmlParserCtxtPtr contextOf(void* data)
    {
        return static_cast<xmlParserCtxtPtr>(static_cast<TRInferHandler*>(data)->m_parserContext);
    }

    static void startDocument(void* data)
    {
        if (xmlParserCtxtPtr context = contextOf(data))
            xmlSAX2StartDocument(context);
    }

    static void internalSubset(void* data, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID)
    {
        if (xmlParserCtxtPtr context = contextOf(data))
            xmlSAX2InternalSubset(context, name, publicID, systemID);
    }

    // An external parameter entity is declared empty: the reader never reads a file or URL a
    // document names, yet the declarations that follow its reference must still be parsed
    // (libxml2 stops at a reference to an undeclared parameter entity). The general entities
    // it would have declared are then left out of the text, with no fatal error.
    static void entityDecl(void* data, const xmlChar* name, int type, const xmlChar* publicID,
                           const xmlChar* systemID, xmlChar* content)
    {
        xmlParserCtxtPtr context = contextOf(data);
        if (!context)
            return;
        if (type == XML_EXTERNAL_PARAMETER_ENTITY) {
            static xmlChar nothing[] = "";
            xmlSAX2EntityDecl(context, name, XML_INTERNAL_PARAMETER_ENTITY, nullptr, nullptr, nothing);
            return;
        }
        xmlSAX2EntityDecl(context, name, type, publicID, systemID, content);
    }

    static xmlEntityPtr getEntity(void* data, const xmlChar* name)
    {
        xmlParserCtxtPtr context = contextOf(data);
        return context ? xmlSAX2GetEntity(context, name) : nullptr;
    }

    static xmlEntityPtr getParameterEntity(void* data, const xmlChar* name)
    {
        xmlParserCtxtPtr context = contextOf(data);
        return context ? xmlSAX2GetParameterEntity(context, name) : nullptr;
    }

    static void characters(void* data, const xmlChar* bytes, int length)
    {
        guarded(data, [&](TRInferHandler& reader) { reader.characters(bytes, length); });
    }

    static void startElementNs(void* data, const xmlChar* localName, const xmlChar* /*prefix*/, const xmlChar* URI,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               int /*defaultedCount*/, const xmlChar** attributes)
    {
        guarded(data, [&](TRInferHandler& reader) {
            reader.startElement(localName, URI, namespaceCount, namespaces, attributeCount, attributes);
        });
    }

    static void endElementNs(void* data, const xmlChar* /*localName*/, const xmlChar* /*prefix*/, const xmlChar* URI)
    {
        guarded(data, [&](TRInferHandler& reader) { reader.endElement(URI); });
    }

    // Problems of the document are not the reader's to report: the events before a fatal
    // error are used as they are.
    static void parseError(void* /*data*/, xmlErrorPtr error)
    {
        const char* missing = nullptr;
        if (!error)
            missing = "error";
        else if (!error->ctxt)
            missing = "error->ctxt";
        else if (!static_cast<xmlParserCtxtPtr>(error->ctxt)->userData)
            missing = "error->ctxt->userData";
        if (missing)
            QVLogFunction(QVLogLevelError, "%s is NULL!", missing);
    }
};

void TRInferHandler::parseText(const QString& text)
{
    parseUTF8([&](const auto& push) {
        TRUTF8Chunker::forEachChunk(text, TRUTF8Chunker::DefaultChunkLength,
                                    [&](const QByteArray& bytes) { return push(bytes.constData(), int(bytes.size())); });
    });
}

void TRInferHandler::parseData(QByteArrayView utf8)
{
    // The parser copies what it is given into its own buffer: chunks keep that buffer small.
    constexpr qsizetype chunkLength = 256 * 1024;
    parseUTF8([&](const auto& push) {
        for (qsizetype position = 0; position < utf8.size(); position += chunkLength) {
            const qsizetype length = std::min(chunkLength, utf8.size() - position);
            if (!push(utf8.data() + position, int(length)))
                return;
        }
    });
}

void TRInferHandler::parseUTF8(const UTF8Feeder& feed)
{
    platform::libxml::Library::ensureInitialized();
    xmlSAXHandler handler = TRInferHandlerEvents::handler();
    std::unique_ptr<xmlParserCtxt, InferParserContextDeleter> context(
        xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr));
    if (!context)
        throw std::bad_alloc();
    // The bytes are UTF-8 already: the declaration may name another encoding. No external
    // DTD or entity is read (the event handler has no slot that would load one).
    xmlCtxtUseOptions(context.get(), XML_PARSE_IGNORE_ENC | XML_PARSE_NONET);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    // Internal entities are substituted in attribute values and namespace declarations, as
    // the document means them; without the option of that name, so external ones stay unread.
    context->replaceEntities = 1;
    m_parserContext = context.get();
    const auto stopped = [&] {
        return m_pendingException || context->disableSAX || context->instate == XML_PARSER_EOF;
    };
    feed([&](const char* bytes, int length) {
        xmlParseChunk(context.get(), bytes, length, 0);
        return !stopped();
    });
    if (!stopped())
        xmlParseChunk(context.get(), nullptr, 0, 1);
    m_parserContext = nullptr;
    context.reset();
    // The next document's parser may reuse these addresses for other names.
    m_entryByAddress.clear();
}

void TRInferHandler::startElement(const unsigned char* localName, const unsigned char* namespaceURI,
                                  int namespaceCount, const unsigned char** namespaces, int attributeCount,
                                  const unsigned char** attributes)
{
    NameEntry& element = entryForName(namespaceURI, localName);
    if (element.inXSINamespace)
        return;
    if (m_openElements.empty()) {
        m_startSet.insert(element.name);
    } else {
        TRElementDeclarationInferrer* parent = m_openElements.back();
        if (!m_textBuffer.isEmpty()) {
            if (!TRDatatypeInferrer::isWhiteSpace(m_textBuffer))
                parent->addText();
            m_textBuffer.resize(0);
        }
        parent->addElement(element.name);
    }
    for (int i = 0; i < namespaceCount; ++i)
        namespaceDeclaration(namespaces[2 * i], namespaces[2 * i + 1]);

    m_attributeNames.clear();
    m_attributeValues.clear();
    for (int i = 0; i < attributeCount; ++i) {
        const unsigned char* const* attribute = attributes + 5 * i;
        const NameEntry& entry = entryForName(attribute[2], attribute[0]);
        if (entry.inXSINamespace)
            continue;
        const auto* value = reinterpret_cast<const char*>(attribute[3]);
        const auto* end = reinterpret_cast<const char*>(attribute[4]);
        m_attributeNames.push_back(entry.name);
        m_attributeValues.emplace_back(&entry, QString::fromUtf8(value, end - value));
    }
    if (!element.inferrer) {
        auto inferrer = TRElementDeclarationInferrer::elementDeclarationInferrerWithDatatypeRepertoireAttributeNames(
            m_datatypes, m_attributeNames);
        element.inferrer = inferrer.get();
        m_inferrerMap.insertOrAssign(element.name, std::move(inferrer));
    } else {
        element.inferrer->addAttributeNames(m_attributeNames);
    }
    for (const auto& [entry, value] : m_attributeValues)
        element.inferrer->addAttributeWithNameValue(entry->name, value);
    m_attributeValues.clear();
    element.inferrer->beginOccurrence();
    m_openElements.push_back(element.inferrer);
}

void TRInferHandler::namespaceDeclaration(const unsigned char* prefix, const unsigned char* namespaceURI)
{
    // The default namespace never gets a prefix; a prefix is never given to "no namespace".
    if (!prefix || !*prefix || !namespaceURI || !*namespaceURI)
        return;
    const QString uri = internedStringForString(QString::fromUtf8(reinterpret_cast<const char*>(namespaceURI)));
    if (m_schema->prefixMap().contains(uri))
        return;
    const QString name = internedStringForString(QString::fromUtf8(reinterpret_cast<const char*>(prefix)));
    if (!m_assignedPrefixes.insert(name))
        return;
    m_schema->prefixMap().insertOrAssign(uri, name);
}

void TRInferHandler::endElement(const unsigned char* namespaceURI)
{
    if (namespaceURI && std::strcmp(reinterpret_cast<const char*>(namespaceURI), inferXSINamespaceBytes) == 0)
        return;
    if (m_openElements.empty())
        return;
    TRElementDeclarationInferrer* open = m_openElements.back();
    if (open->wantValue()) {
        open->addValue(m_textBuffer);
        m_textBuffer.resize(0);
    } else {
        open->endSequence();
    }
    open->endOccurrence();
    m_openElements.pop_back();
}

void TRInferHandler::characters(const unsigned char* bytes, int length)
{
    if (m_openElements.empty() || length <= 0)
        return;
    TRElementDeclarationInferrer* open = m_openElements.back();
    if (open->wantValue()) {
        // Decoded straight into the buffer: libxml2 never splits a character between calls.
        const qsizetype used = m_textBuffer.size();
        m_textBuffer.resize(used + length);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = decoder.appendToBuffer(m_textBuffer.data() + used,
                                            QByteArrayView(reinterpret_cast<const char*>(bytes), length));
        m_textBuffer.resize(end - m_textBuffer.constData());
        return;
    }
    for (int i = 0; i < length; ++i) {
        if (!isInferBlankByte(bytes[i])) {
            open->addText();
            return;
        }
    }
}
