/*
 * Rebuilds libxml2's textual error messages from an error record, piece by piece: position,
 * element, domain, level, message, then the source excerpt. report() sends the pieces to a
 * printf-style channel, and text() passes collect() as that channel to gather them in a byte
 * array. The excerpt is printed by libxml2 itself, which knows only the thread's generic error
 * channel, so that one is swapped for the call and put back.
 */
#include "platform/libxml/ErrorReport.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform::libxml {

namespace {

// Each word ends in a space because the level word follows directly; an unlisted domain adds
// nothing.
const char* domainWord(int domain)
{
    switch (domain) {
    case XML_FROM_PARSER: return "parser ";
    case XML_FROM_NAMESPACE: return "namespace ";
    case XML_FROM_DTD:
    case XML_FROM_VALID: return "validity ";
    case XML_FROM_HTML: return "HTML parser ";
    case XML_FROM_MEMORY: return "memory ";
    case XML_FROM_OUTPUT: return "output ";
    case XML_FROM_IO: return "I/O ";
    case XML_FROM_XINCLUDE: return "XInclude ";
    case XML_FROM_XPATH: return "XPath ";
    case XML_FROM_XPOINTER: return "parser ";
    case XML_FROM_REGEXP: return "regexp ";
    case XML_FROM_MODULE: return "module ";
    case XML_FROM_SCHEMASV: return "Schemas validity ";
    case XML_FROM_SCHEMASP: return "Schemas parser ";
    case XML_FROM_RELAXNGP: return "Relax-NG parser ";
    case XML_FROM_RELAXNGV: return "Relax-NG validity ";
    case XML_FROM_CATALOG: return "Catalog ";
    case XML_FROM_C14N: return "C14N ";
    case XML_FROM_XSLT: return "XSLT ";
    case XML_FROM_I18N: return "encoding ";
    case XML_FROM_SCHEMATRONV: return "schematron ";
    case XML_FROM_BUFFER: return "internal buffer ";
    case XML_FROM_URI: return "URI ";
    default: return "";
    }
}

const char* levelWord(xmlErrorLevel level)
{
    switch (level) {
    case XML_ERR_NONE: return ": ";
    case XML_ERR_WARNING: return "warning : ";
    case XML_ERR_ERROR:
    case XML_ERR_FATAL: return "error : ";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

// Domains whose records carry a line worth naming when no file is known.
bool namesEntityLine(int domain)
{
    return domain == XML_FROM_PARSER || domain == XML_FROM_SCHEMASV || domain == XML_FROM_SCHEMASP
        || domain == XML_FROM_DTD || domain == XML_FROM_RELAXNGP || domain == XML_FROM_RELAXNGV;
}

// xmlParserPrintFileContext writes to this thread's generic error channel; it is pointed
// at `channel` for the call.
void printInputContext(xmlParserInputPtr input, xmlGenericErrorFunc channel, void* data)
{
    // Handler and data are saved as a pair. If they were not restored, later messages on this
    // thread would still go to `data`, which for text() is a local array that no longer exists.
    const xmlGenericErrorFunc savedChannel = xmlGenericError;
    void* const savedData = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(data, channel);
    xmlParserPrintFileContext(input);
    xmlSetGenericErrorFunc(savedData, savedChannel);
}

// Formats into a stack buffer first and allocates only for long output. A negative length, meaning
// the formatting failed, appends nothing.
void collect(void* data, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[4096];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    auto* text = static_cast<QByteArray*>(data);
    // vsnprintf answers the length the whole text needs without its terminator, so 4095 fits and
    // 4096 does not. The first pass used up the argument list, so it is started again.
    if (length >= int(sizeof buffer)) {
        va_start(arguments, format);
        QByteArray big(length, '\0');
        std::vsnprintf(big.data(), size_t(length) + 1, format, arguments);
        va_end(arguments);
        text->append(big);
    } else if (length > 0) {
        text->append(buffer, length);
    }
}

}  // namespace

void ErrorReport::report(const xmlError* error, xmlParserCtxtPtr context, const char* message,
                         xmlGenericErrorFunc channel, void* data)
{
    if (!error || error->code == XML_ERR_OK)
        return;
    // The data pointer belongs to its handler, so both are replaced together and a `data` passed
    // without a channel is ignored.
    if (!channel) {
        channel = xmlGenericError;
        data = xmlGenericErrorContext;
    }
    const int domain = error->domain;

    // The input to show: an entity's input without a name gives way to the one below it.
    xmlParserInputPtr input = nullptr;
    xmlParserInputPtr entityInput = nullptr;
    if (context) {
        input = context->input;
        if (input && !input->filename && context->inputNr > 1) {
            entityInput = input;
            input = context->inputTab[context->inputNr - 2];
        }
        if (input) {
            // The position comes from the input's current line; the record's line only decides
            // whether an unnamed input is mentioned.
            if (input->filename)
                channel(data, "%s:%d: ", input->filename, input->line);
            else if (error->line != 0 && domain == XML_FROM_PARSER)
                channel(data, "Entity: line %d: ", input->line);
        }
    } else if (error->file) {
        channel(data, "%s:%d: ", error->file, error->line);
    } else if (error->line != 0 && namesEntityLine(domain)) {
        channel(data, "Entity: line %d: ", error->line);
    }

    // Problems can also be attached to other kinds of node, such as attributes or the document,
    // and those add no element name.
    const auto* node = static_cast<const xmlNode*>(error->node);
    if (node && node->type == XML_ELEMENT_NODE && node->name)
        channel(data, "element %s: ", reinterpret_cast<const char*>(node->name));
    channel(data, "%s", domainWord(domain));
    channel(data, "%s", levelWord(error->level));

    if (!message) {
        channel(data, "%s\n", "out of memory error");
    } else {
        const size_t length = std::strlen(message);
        // Adds a line break only where the message lacks one. The length test keeps an empty
        // message from reading before its start, and passing the text as an argument keeps its
        // percent signs from acting as format codes.
        channel(data, length > 0 && message[length - 1] != '\n' ? "%s\n" : "%s", message);
    }

    // The excerpts come after the message, the named input's before the entity's.
    if (context) {
        printInputContext(input, channel, data);
        if (entityInput) {
            if (entityInput->filename)
                channel(data, "%s:%d: \n", entityInput->filename, entityInput->line);
            else if (error->line != 0 && domain == XML_FROM_PARSER)
                channel(data, "Entity: line %d: \n", entityInput->line);
            printInputContext(entityInput, channel, data);
        }
    }

    // XPath errors show the expression with a caret under the failing character.
    if (domain == XML_FROM_XPATH && error->str1 && error->int1 >= 0 && error->int1 < 100
        && error->int1 < int(std::strlen(error->str1))) {
        // For the expression "//a[" with int1 at 3, the second line is three spaces and a caret,
        // which lands under the bracket. The bounds keep the caret within the expression and below
        // column 100.
        channel(data, "%s\n", error->str1);
        channel(data, "%s^\n", QByteArray(error->int1, ' ').constData());
    }
}

QString ErrorReport::text(const xmlError* error, xmlParserCtxtPtr context)
{
    QByteArray text;
    // A null error makes report() return at once, so the text is then empty.
    report(error, context, error ? error->message : nullptr, &collect, &text);
    return QString::fromUtf8(text);
}

}  // namespace platform::libxml
