/*
 * Parses standalone DTD text by pushing it as an input onto a prepared context, collecting the
 * declarations in a throwaway document and handing the filled subset to the caller. prepare() has
 * to run on the context before parse(), which does not set those options and names itself.
 * Everything the two share lives in the context.
 */
#include "platform/libxml/DTDParser.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

namespace platform::libxml {

void DTDParser::prepare(xmlParserCtxtPtr context)
{
    context->options |= XML_PARSE_DTDLOAD | XML_PARSE_IGNORE_ENC;
    // What libxml2 (this build) decides for a handler when a parse starts.
    context->sax2 = context->sax && context->sax->initialized == XML_SAX2_MAGIC ? 1 : 0;
    // libxml2 compares these names by address, so they must come from the context's own
    // dictionary; 3, 5 and 36 are their byte lengths.
    context->str_xml = xmlDictLookup(context->dict, BAD_CAST("xml"), 3);
    context->str_xmlns = xmlDictLookup(context->dict, BAD_CAST("xmlns"), 5);
    context->str_xml_ns = xmlDictLookup(context->dict, XML_XML_NAMESPACE, 36);
}

xmlDtdPtr DTDParser::parse(xmlParserCtxtPtr context, const QByteArray& utf8, const QString& url, qint64 skip)
{
    skip = qBound<qint64>(0, skip, utf8.size());
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(utf8.constData() + skip, int(utf8.size() - skip), XML_CHAR_ENCODING_UTF8);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_UTF8);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    input->consumed = static_cast<unsigned long>(skip);
    input->line += int(utf8.left(skip).count('\n'));
    if (!url.isEmpty())
        input->filename = reinterpret_cast<const char*>(xmlStrdup(BAD_CAST(url.toUtf8().constData())));
    if (xmlPushInput(context, input) < 0)
        return nullptr;  // libxml2 has freed the input

    // With 2, libxml2's own declaration handlers add to extSubset, so the document and its subset
    // must exist before parsing starts.
    context->inSubset = 2;
    context->myDoc = xmlNewDoc(BAD_CAST("1.0"));
    if (!context->myDoc)
        return nullptr;
    context->myDoc->properties = XML_DOC_INTERNAL;
    context->myDoc->extSubset = xmlNewDtd(context->myDoc, BAD_CAST("none"), BAD_CAST("none"), BAD_CAST("none"));

    // libxml2 guesses an external subset's encoding from its first bytes unless the context
    // names one; the text is UTF-8 whatever it looks like ("<\0!\0" is four characters).
    const bool named = context->encoding != nullptr;
    if (!named)
        context->encoding = xmlStrdup(BAD_CAST("UTF-8"));
    xmlParseExternalSubset(context, BAD_CAST("none"), BAD_CAST("none"));
    if (!named) {
        xmlFree(const_cast<xmlChar*>(context->encoding));
        context->encoding = nullptr;
    }

    xmlDtdPtr dtd = nullptr;
    if (context->myDoc) {
        if (context->wellFormed) {
            dtd = context->myDoc->extSubset;
            // Unhooked first because xmlFreeDoc frees a subset the document still holds; malformed
            // text leaves it attached, so it goes with the document.
            context->myDoc->extSubset = nullptr;
            if (dtd) {
                dtd->doc = nullptr;
                for (xmlNodePtr node = dtd->children; node; node = node->next)
                    node->doc = nullptr;
            }
        }
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    return dtd;
}

}  // namespace platform::libxml
