#include "platform/libxml/EntityLoader.h"

#include "platform/libxml/ParserContext.h"
#include "platform/libxml/XMLDeclaration.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace platform::libxml {

namespace {

std::atomic<EntityLoaderFunc> g_loader{nullptr};
xmlExternalEntityLoader g_defaultLoader = nullptr;
std::once_flag g_defaultSaved;

// Stock libxml2's own loader leaves an I/O error behind when it finds nothing, and the schema
// compiler reads it to tell a document that is not there (an import it skips with a warning)
// from one that is not XML (an error that fails the whole schema). This leaves the same
// trace, without reporting anything.
void leaveNotFoundTrace(const char* URL)
{
    xmlError trace;
    std::memset(&trace, 0, sizeof trace);
    trace.domain = XML_FROM_IO;
    trace.code = XML_IO_LOAD_ERROR;
    trace.level = XML_ERR_WARNING;
    trace.message = const_cast<char*>("failed to load external entity");
    trace.file = const_cast<char*>(URL);
    xmlCopyError(&trace, __xmlLastError());
}

}  // namespace

void EntityLoader::install(EntityLoaderFunc loader)
{
    std::call_once(g_defaultSaved, [] { g_defaultLoader = xmlGetExternalEntityLoader(); });
    g_loader.store(loader);
    xmlSetExternalEntityLoader(loader ? &EntityLoader::adapter : g_defaultLoader);
}

EntityLoaderFunc EntityLoader::installed()
{
    return g_loader.load();
}

QByteArray EntityLoader::baseURL(xmlParserCtxtPtr context)
{
    if (!context)
        return {};
    for (int i = context->inputNr - 1; i >= 0 && context->inputTab; --i) {
        const xmlParserInput* input = context->inputTab[i];
        if (input && input->filename && *input->filename)
            return QByteArray(input->filename);
    }
    const QString documentURL = ParserContext::documentURL(context);
    if (!documentURL.isEmpty())
        return documentURL.toUtf8();
    if (context->myDoc && context->myDoc->URL)
        return QByteArray(reinterpret_cast<const char*>(context->myDoc->URL));
    return {};
}

xmlParserInputPtr EntityLoader::adapter(const char* URL, const char* publicID, xmlParserCtxtPtr context)
{
    const EntityLoaderFunc loader = g_loader.load();
    if (!loader)
        return g_defaultLoader ? g_defaultLoader(URL, publicID, context) : nullptr;
    return ParserContext::guarded(ParserContext::fromContext(context), context, "externalEntityLoader", [&] {
        const QByteArray base = baseURL(context);
        xmlParserInputPtr input = loader(URL, base.isEmpty() ? nullptr : base.constData(), publicID, context);
        if (!input)
            leaveNotFoundTrace(URL);
        return input;
    });
}

xmlParserInputPtr EntityLoader::newInput(xmlParserCtxtPtr context, const QString& text, const QString& absoluteURL)
{
    // The bytes are UTF-8 whatever the text's declaration says, so it goes: a context that
    // honours declared encodings would decode them as the declared one, and one that ignores
    // them reports a text declaration as lacking its encoding.
    QString utf8Text = text;
    if (utf8Text.startsWith(QChar(0xFEFF)))
        utf8Text.remove(0, 1);
    const XMLDeclaration declaration = XMLDeclaration::scan(utf8Text);
    if (declaration.present && !declaration.encoding.isEmpty())
        utf8Text.remove(0, declaration.end);
    const QByteArray bytes = utf8Text.toUtf8();
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_UTF8);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_UTF8);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    setAbsoluteURL(input, absoluteURL);
    return input;
}

QString EntityLoader::absoluteURL(const xmlParserInput* input)
{
    return input && input->filename ? QString::fromUtf8(input->filename) : QString();
}

void EntityLoader::setAbsoluteURL(xmlParserInputPtr input, const QString& url)
{
    if (!input)
        return;
    if (input->filename)
        xmlFree(const_cast<char*>(input->filename));
    input->filename = url.isEmpty() ? nullptr : reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url.toUtf8().constData())));
}

}  // namespace platform::libxml
