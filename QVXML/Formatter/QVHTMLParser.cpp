#include "QVXML/Formatter/QVHTMLParser.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLDocumentEndTags.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/StringEncoder.h"
#include "platform/StringEncoding.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/PlaceholderEntities.h"
#include "platform/libxml/TreeBuilder.h"

#include <QByteArray>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <vector>

using platform::libxml::AttributeRange;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;
using platform::libxml::TreeBuilder;

namespace {

// Recovery, no network, no invented DOCTYPE, no size limits (nothing is expanded).
constexpr int HTMLParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | XML_PARSE_HUGE;

const char* text(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

// Whether XML 1.0 can hold the character `unit` of a text: not a C0 control other than tab,
// line feed and carriage return, not U+FFFE or U+FFFF. (Broken surrogate pairs never get here:
// a text that cannot be written in its encoding is refused before.)
bool isXMLCodeUnit(char16_t unit)
{
    if (unit < 0x20)
        return unit == u'\t' || unit == u'\n' || unit == u'\r';
    return unit != 0xFFFE && unit != 0xFFFF;
}

// Whether [begin, end) is a name an XML declaration can give as its encoding: a letter, then
// letters, digits, ".", "_" and "-". Another value would make the declaration unreadable.
bool isEncodingName(const char* begin, const char* end)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (begin == end || !isLetter(*begin))
        return false;
    return std::all_of(begin + 1, end, [&](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// Whether XML with namespaces reads `name`: one name, or two joined by a colon ("o:p"). A name
// HTML allows may not be one (".a", "a:b:9"), and a reader of the XML written would stop there.
bool isXMLName(const xmlChar* name)
{
    return name && xmlValidateQName(name, 0) == 0;
}

// The attributes of an HTML start tag with XML names. libxml2's HTML parser leaves attributes
// with unreadable names out of a tag, with a problem, but lets a few through that are not XML
// names.
class AttributesWithXMLNames {
public:
    // `attributes`: libxml2's name, value pairs ended by a null name (may be null).
    explicit AttributesWithXMLNames(const xmlChar** attributes) : m_attributes(attributes)
    {
        for (int i = 0; attributes && attributes[i]; i += 2) {
            if (!isXMLName(attributes[i])) {
                copy();
                return;
            }
        }
    }
    // The attributes to build the element with.
    const xmlChar** attributes() const { return m_attributes; }
    // The names left out.
    const QStringList& leftOut() const { return m_leftOut; }

private:
    void copy()
    {
        for (int i = 0; m_attributes[i]; i += 2) {
            if (!isXMLName(m_attributes[i])) {
                m_leftOut << QString::fromUtf8(text(m_attributes[i]));
                continue;
            }
            m_pointers.push_back(m_attributes[i]);
            m_pointers.push_back(m_attributes[i + 1]);
        }
        m_pointers.push_back(nullptr);
        m_attributes = m_pointers.data();
    }

    const xmlChar** m_attributes;
    std::vector<const xmlChar*> m_pointers;  // the copy's array, when one was made
    QStringList m_leftOut;
};

}  // namespace

// --- Class operations ------------------------------------------------------------------------

QString QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(const QString& html, bool checkForMarkup,
                                                                        platform::Error* error, const QString& indent)
{
    xmlDocPtr document = parseError(html, error);
    QString xml = QVFormatter::formattedXMLStringForDocumentCheckForMarkup(document, checkForMarkup, indent);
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

QVHTMLParser::QVHTMLParser() : m_entities(std::make_unique<platform::libxml::PlaceholderEntities>()) {}

QVHTMLParser::~QVHTMLParser() = default;

xmlEntityPtr QVHTMLParser::entityWithName(const xmlChar* name)
{
    return m_entities->entityWithName(name);
}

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
    m_leftOutElements.clear();
    // libxml2's HTML parser keeps a carriage return as a character, which the XML would then
    // write as "&#13;" at every line end: line ends are read as "\n", as HTML says.
    QString text = QVHTMLDocumentEndTags::removedFrom(html);
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    leaveOutNonXMLCharacters(text);
    parser->parse(text, HTMLParseOptions);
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
    // A declaration met inside the page names the encoding the XML will declare: the text must
    // fit that encoding as it must fit one declared at the start, or the XML would not read.
    if (document && m_parseCompleted && document->encoding) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(document->encoding));
        const platform::StringEncoding folded = platform::stringEncodingForIANACharSetName(name);
        if (folded != platform::InvalidStringEncoding && !platform::canEncodeStrictly(html, folded)) {
            QVParseErrors::addEncodingError(m_parseError, html, folded, "HTML");
            m_parseCompleted = false;
        }
    }
    return document;
}

// libxml2's HTML parser drops most of them with a problem, but keeps them in attribute values
// and in some of its recovery paths; the XML written would then not read.
void QVHTMLParser::leaveOutNonXMLCharacters(QString& text)
{
    const auto isKept = [&text](qsizetype i) { return isXMLCodeUnit(text[i].unicode()); };
    qsizetype first = 0;
    while (first < text.size() && isKept(first))
        ++first;
    if (first == text.size())
        return;
    const qsizetype line = QStringView(text).first(first).count(u'\n') + 1;
    const qsizetype column = first - (text.lastIndexOf(u'\n', first) + 1) + 1;
    const char16_t character = text[first].unicode();
    QString kept;
    kept.reserve(text.size());
    qsizetype leftOut = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isKept(i))
            kept += text[i];
        else
            ++leftOut;
    }
    text = std::move(kept);
    addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), QString(), line, column,
                                               QStringLiteral("Invalid char 0x%1 left out (%2 in all)")
                                                   .arg(QString::number(character, 16).toUpper())
                                                   .arg(leftOut));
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
        if (close && isEncodingName(open + 1, close)) {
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

// A DOCTYPE without a name, which libxml2 reads with a problem, would be written as
// "<!DOCTYPE >", which XML cannot read: it is left out.
void QVHTMLParser::internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                   const xmlChar* systemID)
{
    if (isXMLName(name))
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
    // libxml2's HTML parser reads names XML cannot read ("a:b:9"): such an element is left out
    // and its content goes to its parent.
    const bool leftOut = !isXMLName(name);
    self->m_leftOutElements.push_back(leftOut);
    if (leftOut) {
        self->addProblemAtCurrentLine(
            QStringLiteral("Invalid element name %1: left out, its content kept").arg(QString::fromUtf8(text(name))));
        return;
    }
    const AttributesWithXMLNames withXMLNames(attributes);
    for (const QString& attributeName : withXMLNames.leftOut())
        self->addProblemAtCurrentLine(QStringLiteral("Invalid attribute name %1").arg(attributeName));
    // An element met after the root element has closed ("<html/>" and then content) has no
    // parent. libxml2's tree builder then adds it to the document's first child: into the root
    // element, or beside it when a DOCTYPE comes first, which would make a second root. It goes
    // into the root element in both cases.
    const xmlParserCtxtPtr ctxt = self->context();
    if (!ctxt->node && ctxt->myDoc)
        ctxt->node = xmlDocGetRootElement(ctxt->myDoc);
    TreeBuilder::startElement(self->context(), name, tagLocation, tagLength, withXMLNames.attributes(),
                              attributeRanges);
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
    const bool leftOut = !self->m_leftOutElements.empty() && self->m_leftOutElements.back();
    if (!self->m_leftOutElements.empty())
        self->m_leftOutElements.pop_back();
    if (!leftOut)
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
    // HTML names are read in any case, and XML keeps "xml" in any case for its declaration.
    if (target && xmlStrcasecmp(target, reinterpret_cast<const xmlChar*>("xml")) == 0) {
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
