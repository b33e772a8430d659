#include "QVXML/Formatter/QVHTMLParser.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLDocumentEndTags.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/TreeBuilder.h"

#include <QByteArray>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/tree.h>

#include <cstring>
#include <vector>

using platform::libxml::AttributeRange;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;
using platform::libxml::TreeBuilder;

namespace {

// Recovery, no network, no invented DOCTYPE, no size limits (nothing is expanded).
constexpr int ParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | XML_PARSE_HUGE;

const char* text(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

// The code point of the UTF-8 character at `c` when XML 1.0 cannot hold it (a C0 control other
// than tab, line feed and carriage return; U+FFFE, U+FFFF), else 0; `length` receives the
// character's length in bytes, 1 for any other character byte.
char32_t nonXMLCharacterAt(const xmlChar* c, int* length)
{
    *length = 1;
    if (*c < 0x20)
        return *c == '\t' || *c == '\n' || *c == '\r' ? 0 : *c;
    if (c[0] == 0xEF && c[1] == 0xBF && (c[2] == 0xBE || c[2] == 0xBF)) {
        *length = 3;
        return c[2] == 0xBE ? 0xFFFE : 0xFFFF;
    }
    return 0;
}

// The attributes of an HTML start tag as XML can hold them. libxml2's HTML parser leaves the
// characters XML cannot hold out of text, comments and instructions, and attributes with
// unreadable names out of tags, each with a problem; but it keeps such characters in attribute
// values and lets a few names through that are not XML names (".a"). Either would make the XML
// written from the tree unreadable: the same is done to them here.
class AttributesForXML {
public:
    // `attributes`: libxml2's name, value pairs ended by a null name (may be null).
    explicit AttributesForXML(const xmlChar** attributes) : m_attributes(attributes)
    {
        for (int i = 0; attributes && attributes[i]; i += 2) {
            if (!isXMLName(attributes[i]) || (attributes[i + 1] && holdsNonXMLCharacter(attributes[i + 1]))) {
                copy();
                return;
            }
        }
    }
    // The attributes to build the element with.
    const xmlChar** attributes() const { return m_attributes; }
    // One line per attribute left out or value changed.
    const QStringList& problems() const { return m_problems; }

private:
    static bool isXMLName(const xmlChar* name) { return xmlValidateName(name, 0) == 0; }
    static bool holdsNonXMLCharacter(const xmlChar* value)
    {
        int length = 0;
        for (const xmlChar* c = value; *c; c += length) {
            if (nonXMLCharacterAt(c, &length))
                return true;
        }
        return false;
    }
    void copy()
    {
        int count = 0;
        while (m_attributes[count])
            count += 2;
        m_values.reserve(size_t(count / 2));
        for (int i = 0; i < count; i += 2) {
            const xmlChar* const name = m_attributes[i];
            const xmlChar* const value = m_attributes[i + 1];
            if (!isXMLName(name)) {
                m_problems << QStringLiteral("Invalid attribute name %1").arg(QString::fromUtf8(text(name)));
                continue;
            }
            m_pointers.push_back(name);
            m_pointers.push_back(
                value ? reinterpret_cast<const xmlChar*>(m_values.emplace_back(kept(value)).constData()) : nullptr);
        }
        m_pointers.push_back(nullptr);
        m_attributes = m_pointers.data();
    }
    QByteArray kept(const xmlChar* value)
    {
        QByteArray kept;
        int length = 0;
        for (const xmlChar* c = value; *c; c += length) {
            if (const char32_t character = nonXMLCharacterAt(c, &length))
                m_problems << QStringLiteral("Invalid char in attribute value 0x%1")
                                  .arg(QString::number(quint32(character), 16).toUpper());
            else
                kept.append(char(*c));
        }
        return kept;
    }

    const xmlChar** m_attributes;
    std::vector<QByteArray> m_values;  // the values of the copy, when one was made
    std::vector<const xmlChar*> m_pointers;  // the copy's array
    QStringList m_problems;
};

}  // namespace

// --- Class operations ------------------------------------------------------------------------

QString QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(const QString& html, bool checkForMarkup,
                                                                        platform::Error* error)
{
    xmlDocPtr document = parseError(html, error);
    QString xml = QVFormatter::formattedXMLStringForDocumentCheckForMarkup(document, checkForMarkup);
    if (!xml.isNull() && QVFormatter::endsLinesWithCRLF(html))
        xml.replace(u'\n', QStringLiteral("\r\n"));
    if (!xml.isNull() && error)
        *error = platform::Error();
    xmlFreeDoc(document);
    return xml;
}

xmlDocPtr QVHTMLParser::parseError(const QString& html, platform::Error* error)
{
    QVHTMLParser parser;
    xmlDocPtr document = parser.parse(html);
    if (!parser.parseCompleted()) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    if (error)
        *error = parser.parseError();
    return document;
}

// --- Life ------------------------------------------------------------------------------------

QVHTMLParser::~QVHTMLParser() = default;

xmlParserCtxtPtr QVHTMLParser::context() const
{
    return m_context ? m_context->context() : nullptr;
}

void QVHTMLParser::addParseErrorWithKindFileLineColumnMessage(const QString& kind, const QString& file, qint64 line,
                                                             qint64 column, const QString& message)
{
    QVParseErrors::addProblem(m_parseError, kind, file, line, column, message);
}

// --- Parsing ---------------------------------------------------------------------------------

xmlDocPtr QVHTMLParser::parse(const QString& html)
{
    setParseError(platform::Error());
    m_parseCompleted = false;
    if (!QVParseErrors::checkDeclaredEncoding(m_parseError, html, "HTML"))
        return nullptr;
    xmlKeepBlanksDefault(1);
    const std::unique_ptr<ParserContext> parser = ParserContext::createHTMLPushParser(callbackTable(), this);
    if (!parser)
        return nullptr;
    m_context = parser.get();
    m_entityReferenceDepth = 0;
    m_depth = 0;
    // libxml2's HTML parser keeps a carriage return as a character, which the XML would then
    // write as "&#13;" at every line end: line ends are read as "\n", as HTML says.
    QString text = QVHTMLDocumentEndTags::removedFrom(html);
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    parser->parse(text, ParseOptions);
    m_context = nullptr;
    xmlDocPtr document = parser->takeDocument();
    if (const std::exception_ptr exception = parser->exception()) {
        xmlFreeDoc(document);
        std::rethrow_exception(exception);
    }
    // XML needs a root element: a page of white space, comments or instructions alone has
    // nothing to convert.
    if (document && m_parseCompleted && !xmlDocGetRootElement(document)) {
        addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), QString(), -1, -1,
                                                   QStringLiteral("The page has no element to convert."));
        m_parseCompleted = false;
    }
    return document;
}

void QVHTMLParser::addProblemAtCurrentLine(const QString& message)
{
    const xmlParserCtxtPtr ctxt = context();
    const qint64 line = ctxt && ctxt->input ? ctxt->input->line : -1;
    addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), QString(), line, -1, message);
}

// The encoding and standalone values of an XML declaration ("version=... encoding=\"...\"
// standalone=\"...\"" as the data of an "xml" instruction) go to the document. Only double
// quotes are read.
void QVHTMLParser::foldXMLDeclaration(const xmlChar* data)
{
    const xmlDocPtr document = context() ? context()->myDoc : nullptr;
    if (!document || !data)
        return;
    const char* encoding = std::strstr(text(data), "encoding=\"");
    if (encoding) {
        const char* open = std::strchr(encoding, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        if (close) {
            xmlFree(const_cast<xmlChar*>(document->encoding));
            document->encoding = xmlStrndup(reinterpret_cast<const xmlChar*>(open + 1), int(close - open - 1));
        }
    }
    if (std::strstr(text(data), "standalone=\"yes\""))
        document->standalone = 1;
    else if (std::strstr(text(data), "standalone=\"no\""))
        document->standalone = 0;
}

// --- The callback table ----------------------------------------------------------------------

const CallbackTable& QVHTMLParser::callbackTable()
{
    static const CallbackTable table = [] {
        CallbackTable t;
        t.internalSubset = &QVHTMLParser::internal_subset;
        t.getEntity = &QVHTMLParser::get_entity;
        t.setDocumentLocator = &QVHTMLParser::set_document_locator;
        t.startDocument = &QVHTMLParser::start_document;
        t.endDocument = &QVHTMLParser::end_document;
        t.startElement = &QVHTMLParser::start_element;
        t.endElement = &QVHTMLParser::end_element;
        t.characters = &QVHTMLParser::characters;
        t.processingInstruction = &QVHTMLParser::processing_instruction;
        t.comment = &QVHTMLParser::comment;
        t.cdataBlock = &QVHTMLParser::cdata_block;
        t.initialized = XML_SAX2_MAGIC;
        t.serror = &QVHTMLParser::parse_error;
        t.startEntityExpansion = &QVHTMLParser::begin_entity_expansion;
        t.endEntityExpansion = &QVHTMLParser::end_entity_expansion;
        return t;
    }();
    return table;
}

void QVHTMLParser::internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                   const xmlChar* systemID)
{
    xmlSAX2InternalSubset(parser(userData)->context(), name, externalID, systemID);
}

xmlEntityPtr QVHTMLParser::get_entity(void* userData, const xmlChar* name)
{
    return parser(userData)->entityWithName(name);
}

void QVHTMLParser::set_document_locator(void* userData, xmlSAXLocatorPtr locator)
{
    xmlSAX2SetDocumentLocator(parser(userData)->context(), locator);
}

// A new HTML document says it is standalone; the XML written from it should not, unless an
// XML declaration says so.
void QVHTMLParser::start_document(void* userData)
{
    const xmlParserCtxtPtr ctxt = parser(userData)->context();
    xmlSAX2StartDocument(ctxt);
    if (ctxt->myDoc && ctxt->myDoc->standalone >= 0)
        ctxt->myDoc->standalone = -1;
}

void QVHTMLParser::end_document(void* userData)
{
    QVHTMLParser* self = parser(userData);
    xmlSAX2EndDocument(self->context());
    self->m_parseCompleted = true;
}

void QVHTMLParser::start_element(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                                 const xmlChar** attributes, const AttributeRange* attributeRanges)
{
    QVHTMLParser* self = parser(userData);
    // The tree's copy and dump recurse: a deeper page stops the parse and gives no text.
    if (!QVFormatter::enterElement(self->m_depth, *self->m_context, self->m_parseError))
        return;
    const AttributesForXML forXML(attributes);
    for (const QString& problem : forXML.problems())
        self->addProblemAtCurrentLine(problem);
    // An element met after the root element has closed ("<html/>" and then content) has no
    // parent. libxml2's tree builder then adds it to the document's first child: into the root
    // element, or beside it when a DOCTYPE comes first, which would make a second root. It goes
    // into the root element in both cases.
    const xmlParserCtxtPtr ctxt = self->context();
    if (!ctxt->node && ctxt->myDoc)
        ctxt->node = xmlDocGetRootElement(ctxt->myDoc);
    TreeBuilder::startElement(self->context(), name, tagLocation, tagLength, forXML.attributes(), attributeRanges);
    // libxml2's tree builder drops the prefix of an HTML element ("o:p" of office pages
    // would become a "p"); the element keeps the name it was written with, as attributes do.
    const xmlNodePtr element = self->context()->node;
    if (element && element->type == XML_ELEMENT_NODE && !element->ns && name && xmlStrchr(name, ':')
        && !xmlStrEqual(element->name, name))
        xmlNodeSetName(element, name);
}

void QVHTMLParser::end_element(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength)
{
    QVHTMLParser* self = parser(userData);
    --self->m_depth;
    TreeBuilder::endElement(self->context(), name, tagLocation, tagLength);
}

void QVHTMLParser::characters(void* userData, const xmlChar* chars, int length)
{
    QVHTMLParser* self = parser(userData);
    if (self->m_entityReferenceDepth == 0)
        xmlSAX2Characters(self->context(), chars, length);
}

// HTML ends an instruction at its first ">", so the "?" of an XML-style "?>" arrives as the
// last character of the data; written back as XML it would read "??>".
void QVHTMLParser::processing_instruction(void* userData, const xmlChar* target, const xmlChar* data)
{
    QVHTMLParser* self = parser(userData);
    if (target && xmlStrEqual(target, reinterpret_cast<const xmlChar*>("xml"))) {
        self->foldXMLDeclaration(data);
        return;
    }
    const int length = xmlStrlen(data);
    if (length == 0 || data[length - 1] != '?') {
        xmlSAX2ProcessingInstruction(self->context(), target, data);
        return;
    }
    xmlChar* trimmed = xmlStrndup(data, length - 1);
    xmlSAX2ProcessingInstruction(self->context(), target, trimmed);
    xmlFree(trimmed);
}

// HTML lets a comment hold "--" and end with "-", XML does not: a blank goes between the two
// hyphens and after a last one, so that the XML written is well-formed.
void QVHTMLParser::comment(void* userData, const xmlChar* text, qint64, qint64)
{
    QByteArray content;
    for (const xmlChar* c = text; c && *c; ++c) {
        if (*c == '-' && c > text && c[-1] == '-')
            content += ' ';
        content += char(*c);
    }
    if (content.endsWith('-'))
        content += ' ';
    xmlSAX2Comment(parser(userData)->context(), reinterpret_cast<const xmlChar*>(content.constData()));
}

void QVHTMLParser::cdata_block(void* userData, const xmlChar* chars, int length)
{
    xmlSAX2CDataBlock(parser(userData)->context(), chars, length);
}

void QVHTMLParser::parse_error(void* userData, xmlErrorPtr error)
{
    if (void* receiver = QVParseErrors::receiverOfLibXMLError(userData, error))
        QVParseErrors::addLibXMLError(parser(receiver)->m_parseError, QStringLiteral("Parse Error"), *error);
}

void QVHTMLParser::begin_entity_expansion(void* userData)
{
    ++parser(userData)->m_entityReferenceDepth;
}

void QVHTMLParser::end_entity_expansion(void* userData)
{
    --parser(userData)->m_entityReferenceDepth;
}
