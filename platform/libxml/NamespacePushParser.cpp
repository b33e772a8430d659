#include "platform/libxml/NamespacePushParser.h"

#include "platform/SystemLog.h"
#include "platform/libxml/Library.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <new>

namespace platform::libxml {

// The handler's slots. The entity slots keep the internal subset in libxml2's own document for
// the parse; the element and character slots run the receiver inside guarded(), this
// parser's one catch.
class NamespacePushParser::Events {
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
    static NamespacePushParser& parser(void* data) { return *static_cast<NamespacePushParser*>(data); }
    static xmlParserCtxtPtr contextOf(void* data) { return static_cast<xmlParserCtxtPtr>(parser(data).m_context); }

    template <typename Work>
    static void guarded(void* data, Work&& work)
    {
        NamespacePushParser& owner = parser(data);
        if (owner.m_exception)
            return;
        try {
            work(owner.m_receiver);
        } catch (...) {
            owner.m_exception = std::current_exception();
            if (owner.m_context)
                xmlStopParser(contextOf(data));
        }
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

    // An external parameter entity is declared empty: nothing outside the text is read, yet
    // the declarations that follow its reference must still be parsed (libxml2 stops at a
    // reference to an undeclared parameter entity).
    static void entityDecl(void* data, const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                           xmlChar* content)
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
        guarded(data, [&](Receiver& receiver) { receiver.characters(bytes, length); });
    }

    static void startElementNs(void* data, const xmlChar* localName, const xmlChar* /*prefix*/, const xmlChar* URI,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               int /*defaultedCount*/, const xmlChar** attributes)
    {
        guarded(data, [&](Receiver& receiver) {
            receiver.startElement(localName, URI, namespaceCount, namespaces, attributeCount, attributes);
        });
    }

    static void endElementNs(void* data, const xmlChar* /*localName*/, const xmlChar* /*prefix*/, const xmlChar* URI)
    {
        guarded(data, [&](Receiver& receiver) { receiver.endElement(URI); });
    }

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
            diagnostic(3, QStringLiteral("parseError: %1 is NULL!").arg(QLatin1String(missing)));
    }
};

NamespacePushParser::NamespacePushParser(Receiver& receiver) : m_receiver(receiver)
{
    Library::ensureInitialized();
    xmlSAXHandler handler = Events::handler();
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!context)
        throw std::bad_alloc();
    // The bytes are UTF-8 already: the declaration may name another encoding. No external
    // DTD or entity is read (the handler has no slot that would load one).
    xmlCtxtUseOptions(context, XML_PARSE_IGNORE_ENC | XML_PARSE_NONET);
    xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
    // Internal entities are substituted in attribute values and namespace declarations;
    // without the option of that name, so external ones stay unread.
    context->replaceEntities = 1;
    m_context = context;
}

NamespacePushParser::~NamespacePushParser()
{
    auto* context = static_cast<xmlParserCtxtPtr>(m_context);
    // The document libxml2 made for the internal subset's entities is the parse's.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
}

bool NamespacePushParser::stopped() const
{
    const auto* context = static_cast<const xmlParserCtxt*>(m_context);
    return m_exception || context->disableSAX || context->instate == XML_PARSER_EOF;
}

bool NamespacePushParser::push(const char* bytes, int length)
{
    if (stopped())
        return false;
    xmlParseChunk(static_cast<xmlParserCtxtPtr>(m_context), bytes, length, 0);
    return !stopped();
}

void NamespacePushParser::finish()
{
    if (!stopped())
        xmlParseChunk(static_cast<xmlParserCtxtPtr>(m_context), nullptr, 0, 1);
}

}  // namespace platform::libxml
