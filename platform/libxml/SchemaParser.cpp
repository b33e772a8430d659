/*
 * Compiles an XML Schema from text or from a URL and ties the lifetimes of its parts together. The
 * constructor reads the text into a document and makes the schema parser context from it, while
 * parserForURL makes the context from the URL and leaves the document null. Both paths meet in
 * parse(), which gives up when there is no context and otherwise returns a schema that shares
 * ownership of the document, if there is one.
 */
#include "platform/libxml/SchemaParser.h"

#include "platform/libxml/SourceLines.h"
#include "platform/libxml/StructuredErrorScope.h"

#include <libxml/parser.h>

#include <optional>

namespace platform::libxml {

namespace {

// What libxml2 itself uses to read schema documents, with UTF-8 input.
constexpr int ReadOptions = XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC;

// Only when the caller gave a handler: otherwise this thread's own stays in charge.
class ErrorScope {
public:
    ErrorScope(xmlStructuredErrorFunc handler, void* context)
    {
        if (handler)
            m_scope.emplace(handler, context);
    }

private:
    std::optional<StructuredErrorScope> m_scope;
};

}  // namespace

SchemaParser::SchemaParser(const char* buffer, int size, const QString& url, xmlStructuredErrorFunc errors,
                           void* errorContext)
{
    if (!buffer || size <= 0)
        return;
    // Drops one terminating NUL, which XML does not allow as a character: a text of 4 bytes passed
    // with size 5 is read as 4 bytes.
    if (buffer[size - 1] == '\0')
        --size;
    m_errors = errors;
    m_errorContext = errorContext;
    const QByteArray name = url.toUtf8();
    xmlDocPtr document = nullptr;
    if (xmlParserCtxtPtr reader = xmlNewParserCtxt()) {
        {
            ErrorScope scope(m_errors, m_errorContext);
            // The schema's own problems name its elements' lines: the editor's, should it show the text.
            const NodeLineScope lines(reader, QByteArray::fromRawData(buffer, size));
            document = xmlCtxtReadMemory(reader, buffer, size, name.isEmpty() ? nullptr : name.constData(), nullptr,
                                         ReadOptions);
        }
        xmlFreeParserCtxt(reader);
    }
    if (!document)
        return;
    m_document.reset(document, xmlFreeDoc);
    // libxml2 leaves a document handed over this way to its caller, so m_document stays the owner
    // and frees it.
    m_context = xmlSchemaNewDocParserCtxt(document);
    if (m_context && errors)
        xmlSchemaSetParserStructuredErrors(m_context, errors, errorContext);
}

std::unique_ptr<SchemaParser> SchemaParser::parserForURL(const QString& url, xmlStructuredErrorFunc errors,
                                                         void* errorContext)
{
    std::unique_ptr<SchemaParser> parser(new SchemaParser);
    const QByteArray name = url.toUtf8();
    if (name.isEmpty())
        return parser;
    parser->m_context = xmlSchemaNewParserCtxt(name.constData());
    parser->setErrors(errors, errorContext);
    return parser;
}

void SchemaParser::setErrors(xmlStructuredErrorFunc errors, void* errorContext)
{
    m_errors = errors;
    m_errorContext = errorContext;
    if (m_context)
        xmlSchemaSetParserStructuredErrors(m_context, errors, errorContext);
}

// The context goes first, while m_document still holds the document it points into; members are
// destroyed only after this body.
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
        // Uses the handler last stored by the constructor or setErrors, so its errorContext must
        // still be alive when parse() is called.
        ErrorScope scope(m_errors, m_errorContext);
        schema = xmlSchemaParse(m_context);
    }
    if (!schema)
        return nullptr;
    // The deleter holds the document: it is freed after the schema.
    return std::shared_ptr<xmlSchema>(schema, [document = m_document](xmlSchemaPtr s) { xmlSchemaFree(s); });
}

}  // namespace platform::libxml
