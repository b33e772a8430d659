#include "platform/libxml/SchemaParser.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

namespace platform::libxml {

namespace {

// What libxml2 itself uses to read schema documents, with UTF-8 input.
constexpr int ReadOptions = XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC;

// Points this thread's structured error handler at the caller's while libxml2 reads
// documents, so that problems of the contexts it makes itself (a missing include) arrive too.
class ErrorScope {
public:
    ErrorScope(xmlStructuredErrorFunc handler, void* context)
        : m_active(handler != nullptr), m_savedHandler(xmlStructuredError), m_savedContext(xmlStructuredErrorContext)
    {
        if (m_active)
            xmlSetStructuredErrorFunc(context, handler);
    }
    ~ErrorScope()
    {
        if (m_active)
            xmlSetStructuredErrorFunc(m_savedContext, m_savedHandler);
    }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

private:
    bool m_active;
    xmlStructuredErrorFunc m_savedHandler;
    void* m_savedContext;
};

}  // namespace

SchemaParser::SchemaParser(const char* buffer, int size, const QString& url, xmlStructuredErrorFunc errors,
                           void* errorContext)
{
    if (!buffer || size <= 0)
        return;
    if (buffer[size - 1] == '\0')
        --size;
    m_errors = errors;
    m_errorContext = errorContext;
    const QByteArray name = url.toUtf8();
    xmlDocPtr document = nullptr;
    {
        ErrorScope scope(m_errors, m_errorContext);
        document = xmlReadMemory(buffer, size, name.isEmpty() ? nullptr : name.constData(), nullptr, ReadOptions);
    }
    if (!document)
        return;
    m_document.reset(document, xmlFreeDoc);
    m_context = xmlSchemaNewDocParserCtxt(document);
    if (m_context && errors)
        xmlSchemaSetParserStructuredErrors(m_context, errors, errorContext);
}

SchemaParser::~SchemaParser()
{
    if (m_context)
        xmlSchemaFreeParserCtxt(m_context);
}

std::shared_ptr<xmlSchema> SchemaParser::parse()
{
    if (!m_context)
        return nullptr;
    xmlSchemaPtr schema = nullptr;
    {
        ErrorScope scope(m_errors, m_errorContext);
        schema = xmlSchemaParse(m_context);
    }
    if (!schema)
        return nullptr;
    // The deleter holds the document: it is freed after the schema.
    return std::shared_ptr<xmlSchema>(schema, [document = m_document](xmlSchemaPtr s) { xmlSchemaFree(s); });
}

}  // namespace platform::libxml
