#include "platform/libxml/SchemaParser.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

namespace platform::libxml {

namespace {

// What libxml2 itself uses to read schema documents, with UTF-8 input.
constexpr int ReadOptions = XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC;

}  // namespace

SchemaParser::SchemaParser(const char* buffer, int size, const QString& url, xmlStructuredErrorFunc errors,
                           void* errorContext)
{
    if (!buffer || size <= 0)
        return;
    if (buffer[size - 1] == '\0')
        --size;
    const xmlStructuredErrorFunc savedHandler = xmlStructuredError;
    void* const savedContext = xmlStructuredErrorContext;
    if (errors)
        xmlSetStructuredErrorFunc(errorContext, errors);
    const QByteArray name = url.toUtf8();
    xmlDocPtr document = xmlReadMemory(buffer, size, name.isEmpty() ? nullptr : name.constData(), nullptr, ReadOptions);
    if (errors)
        xmlSetStructuredErrorFunc(savedContext, savedHandler);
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
    xmlSchemaPtr schema = xmlSchemaParse(m_context);
    if (!schema)
        return nullptr;
    // The deleter holds the document: it is freed after the schema.
    return std::shared_ptr<xmlSchema>(schema, [document = m_document](xmlSchemaPtr s) { xmlSchemaFree(s); });
}

}  // namespace platform::libxml
