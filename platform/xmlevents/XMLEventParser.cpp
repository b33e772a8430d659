/*
 * Turns XML text into a sequence of structure callbacks: create, add to parent, end. parse decodes
 * the data and runs a Handler, whose static functions receive the parser events, build an
 * XMLEventNode with its range in the text and pass it to leaf, open or close. These share a stack
 * of open structures, a counter for skipped subtrees and the end of the last construct, from which
 * white space between constructs is recovered. Character data is gathered first, so an event that
 * follows text must call flushText before reporting its own node.
 */
#include "platform/xmlevents/XMLEventParser.h"

#include "platform/UTF8Text.h"
#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/PlaceholderEntities.h"

#include <libxml/parserInternals.h>

namespace platform {

namespace {

QString fromUTF8(const xmlChar* text)
{
    return stringFromUTF8(text);
}

// For text given with a length, which need not end in a null byte.
QString fromUTF8(const xmlChar* text, int length)
{
    return stringFromUTF8(QByteArrayView(reinterpret_cast<const char*>(text), length));
}

// Accepts just the four white space characters of XML; a no-break space, for example, is content.
// An empty text counts as white space.
bool isWhiteSpace(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

}  // namespace

// The libxml2 side: turns the layer's SAX events into structure calls.
class XMLEventParser::Handler {
public:
    explicit Handler(XMLEventParser& parser) : m_parser(parser) {}

    bool run();

private:
    // userData is the Handler that run passes to createPushParser.
    static Handler& of(void* userData) { return *static_cast<Handler*>(userData); }
    static libxml::CallbackTable table();

    // A node reported whole (no content of its own) over [start, end).
    void leaf(const XMLEventNode& node, qint64 start, qint64 end);
    // A node with content: it stays open until close().
    void open(const XMLEventNode& node, qint64 start, qint64 end);
    void close(qint64 end);
    void report(const XMLEventNode& node, qint64 start, qint64 end, bool hasContent);
    // White space between the last construct and `start`, as a construct of its own.
    void whiteSpaceBefore(qint64 start);
    void flushText();
    Range eventRange() const { return m_context->eventRange(); }
    // The fallback position for events without a range of their own. A negative count from the
    // context is taken as 0.
    qint64 consumed() const { return qMax<qint64>(m_context->characterConsumed(), 0); }

    static void startDocument(void* userData);
    static void endDocument(void* userData);
    static void internalSubset(void* userData, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID);
    static void externalSubset(void* userData, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID);
    static void entityDecl(void* userData, const xmlChar* name, int type, const xmlChar* publicID,
                           const xmlChar* systemID, xmlChar* content);
    static void notationDecl(void* userData, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID);
    static void attributeDecl(void* userData, const xmlChar* element, const xmlChar* name, int type, int def,
                              const xmlChar* defaultValue, xmlEnumerationPtr tree);
    static void elementDecl(void* userData, const xmlChar* name, int type, xmlElementContentPtr content);
    static xmlEntityPtr getEntity(void* userData, const xmlChar* name);
    static void startElement(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                             const xmlChar** attributes, const libxml::AttributeRange* attributeRanges);
    static void endElement(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength);
    static void characters(void* userData, const xmlChar* chars, int length);
    static void reference(void* userData, const xmlChar* name);
    static void cdataBlock(void* userData, const xmlChar* chars, int length);
    static void comment(void* userData, const xmlChar* text, qint64 location, qint64 length);
    static void processingInstruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void structuredError(void* userData, xmlErrorPtr error);

    XMLEventParser& m_parser;
    std::unique_ptr<libxml::ParserContext> m_context;
    libxml::PlaceholderEntities m_entities;
    // The last entry is the parent of the next reported node. Skipped nodes are not on the stack;
    // m_skipped counts them instead.
    std::vector<Structure> m_open;  // the open document, document type and elements
    int m_skipped = 0;              // open nodes inside a skipped one (itself included)
    QString m_text;                 // a run of character data not reported yet, and its range
    // Negative while no run is being gathered.
    qint64 m_textStart = -1;
    qint64 m_textEnd = -1;
    qint64 m_lastEnd = 0;           // end of the last construct reported
    Range m_attributeList;          // the ATTLIST declaration reported last
    // Set by the first error and kept, so parsing fails even when the error callback chose to go
    // on.
    bool m_failed = false;
    // Set when the error callback ends the parse or there is none; from then on report and close
    // do nothing.
    bool m_stopped = false;
};

// ---- the parser ---------------------------------------------------------------------------

XMLEventParser::XMLEventParser(const QByteArray& data, StringEncoding encoding, const Callbacks& callbacks,
                               void* info)
    : m_data(data), m_encoding(encoding), m_callbacks(callbacks), m_info(info)
{
}

// Defined here, where Handler is complete, because deleting m_handler needs the full type.
XMLEventParser::~XMLEventParser() = default;

bool XMLEventParser::parse()
{
    qint64 badOffset = 0;
    // The whole text is decoded before parsing, so the ranges used later are positions in m_text,
    // not byte offsets in the data.
    if (!decodeStrictly(m_data, m_encoding, &m_text, &badOffset)) {
        m_location = 1;
        m_errorLine = 1;
        m_errorDescription = QStringLiteral("Encoding error: the data cannot be read in its encoding");
        // The callback's answer is ignored: without decoded text there is nothing to go on with.
        if (m_callbacks.handleError)
            m_callbacks.handleError(*this, XML_ERR_INVALID_ENCODING, m_info);
        return false;
    }
    // A new handler for each parse starts with empty stacks and counters.
    m_handler = std::make_unique<Handler>(*this);
    const bool parsed = m_handler->run();
    m_handler.reset();
    return parsed;
}

qint64 XMLEventParser::lineNumber() const
{
    // While an error is being reported, the parser's own line number takes precedence over
    // counting.
    if (m_errorLine > 0)
        return m_errorLine;
    const qint64 end = qBound<qint64>(0, m_location - 1, m_text.size());
    return QStringView(m_text).left(end).count(u'\n') + 1;
}

// ---- the handler --------------------------------------------------------------------------

libxml::CallbackTable XMLEventParser::Handler::table()
{
    libxml::CallbackTable t;
    t.internalSubset = &Handler::internalSubset;
    t.getEntity = &Handler::getEntity;
    t.entityDecl = &Handler::entityDecl;
    t.notationDecl = &Handler::notationDecl;
    t.attributeDecl = &Handler::attributeDecl;
    t.elementDecl = &Handler::elementDecl;
    t.startDocument = &Handler::startDocument;
    t.endDocument = &Handler::endDocument;
    t.startElement = &Handler::startElement;
    t.endElement = &Handler::endElement;
    t.reference = &Handler::reference;
    t.characters = &Handler::characters;
    // White space in element-only content takes the same path as other text, so it is not lost;
    // flushText decides how it is typed.
    t.ignorableWhitespace = &Handler::characters;
    t.processingInstruction = &Handler::processingInstruction;
    t.comment = &Handler::comment;
    t.cdataBlock = &Handler::cdataBlock;
    t.externalSubset = &Handler::externalSubset;
    t.initialized = XML_SAX2_MAGIC;  // with SAX1 element events: xmlns stays an attribute
    // libxml2 uses serror only when initialized holds the magic number set above.
    t.serror = &Handler::structuredError;
    return t;
}

bool XMLEventParser::Handler::run()
{
    m_context = libxml::ParserContext::createPushParser(table(), this);
    // No context means no parse: the result is false and the error callback is not called.
    if (!m_context)
        return false;
    m_context->parse(m_parser.m_text);
    // An exception held by the context is thrown again here, after the parser has returned, so it
    // does not have to unwind through libxml2's C frames.
    if (const std::exception_ptr exception = m_context->exception())
        std::rethrow_exception(exception);
    return !m_failed;
}

// The one place where nodes are created. start is negative when the position is unknown or the
// node is itself white space; either way no gap is looked for.
void XMLEventParser::Handler::report(const XMLEventNode& node, qint64 start, qint64 end, bool hasContent)
{
    if (m_stopped)
        return;
    // Inside a skipped node nothing is reported, but nodes with content still count, so that close
    // can find the matching end. If <a> in <a><b></b></a> is skipped, the counter goes 1, 2, 1, 0.
    if (m_skipped > 0) {
        m_skipped += hasContent ? 1 : 0;
        return;
    }
    if (start >= 0)
        whiteSpaceBefore(start);
    const Callbacks& callbacks = m_parser.m_callbacks;
    // Set before the callbacks, which can ask for the location or line. It counts from 1 and
    // points just past the construct: a node ending at offset 5 gives 6.
    m_parser.m_location = qMin<qint64>(end, m_parser.m_text.size()) + 1;
    // The maximum keeps the mark from moving back, which would report the same white space twice.
    m_lastEnd = qMax(m_lastEnd, end);
    const Structure structure =
        callbacks.createStructure ? callbacks.createStructure(m_parser, node, m_parser.m_info) : Structure();
    // An empty structure, also the result when there is no createStructure callback, skips the
    // node. One with content takes its whole subtree with it; a leaf skips just itself.
    if (!structure.has_value()) {
        m_skipped = hasContent ? 1 : 0;
        return;
    }
    // Done before the push, while the last open entry is still the parent. The document comes
    // first and has no parent, so it is not added to anything.
    if (!m_open.empty() && callbacks.addChild)
        callbacks.addChild(m_parser, m_open.back(), structure, m_parser.m_info);
    // A node with content gets its endStructure call from close; a leaf ends right away.
    if (hasContent)
        m_open.push_back(structure);
    else if (callbacks.endStructure)
        callbacks.endStructure(m_parser, structure, m_parser.m_info);
}

void XMLEventParser::Handler::leaf(const XMLEventNode& node, qint64 start, qint64 end)
{
    report(node, start, end, false);
}

void XMLEventParser::Handler::open(const XMLEventNode& node, qint64 start, qint64 end)
{
    report(node, start, end, true);
}

void XMLEventParser::Handler::close(qint64 end)
{
    if (m_stopped)
        return;
    // The end belongs to a skipped node, which was not pushed and gets no endStructure call.
    if (m_skipped > 0) {
        --m_skipped;
        return;
    }
    if (m_open.empty())
        return;
    m_parser.m_location = qMin<qint64>(end, m_parser.m_text.size()) + 1;
    m_lastEnd = qMax(m_lastEnd, end);
    // Copied out and popped first, so the stack already shows the parent when the callback runs.
    const Structure structure = m_open.back();
    m_open.pop_back();
    if (m_parser.m_callbacks.endStructure)
        m_parser.m_callbacks.endStructure(m_parser, structure, m_parser.m_info);
}

// Recovers white space for which there is no event, such as line breaks between declarations or
// around the root element. In <?xml version="1.0"?> followed by a line break and <a>, the
// declaration ends at 21 and the tag starts at 22, so the character at 21 becomes a Whitespace
// node.
void XMLEventParser::Handler::whiteSpaceBefore(qint64 start)
{
    if (start <= m_lastEnd || m_open.empty())
        return;
    const QStringView gap = QStringView(m_parser.m_text).mid(m_lastEnd, start - m_lastEnd);
    if (!isWhiteSpace(gap)) {
        m_lastEnd = start;  // a parameter entity reference in the internal subset
        return;
    }
    XMLEventNode node;
    node.type = XMLEventNode::Whitespace;
    node.string = gap.toString();
    // The negative start stops report from calling back into this method; passing start as the end
    // moves m_lastEnd up to the next construct.
    leaf(node, -1, start);
}

// Reports the gathered run as one node and does nothing without a run. Called before any other
// node is opened, closed or reported inside an element, so that text keeps its place among its
// siblings.
void XMLEventParser::Handler::flushText()
{
    if (m_textStart < 0)
        return;
    XMLEventNode node;
    node.type = isWhiteSpace(m_text) ? XMLEventNode::Whitespace : XMLEventNode::Text;
    node.string = m_text;
    // The run is cleared before leaf, because leaf calls out to the callbacks and the same text
    // must not be reported again.
    const qint64 start = m_textStart;
    m_text.clear();
    m_textStart = -1;
    leaf(node, start, m_textEnd);
}

// ---- events -------------------------------------------------------------------------------

void XMLEventParser::Handler::startDocument(void* userData)
{
    Handler& self = of(userData);
    XMLEventNode document;
    document.type = XMLEventNode::Document;
    // The document takes up no text, so its end is 0 and white space is looked for from the very
    // beginning.
    self.open(document, -1, 0);
    const libxml::XMLDeclaration& declaration = self.m_context->declaration();
    if (!declaration.present)
        return;
    // The XML declaration does not arrive as a processing instruction event, so one is made from
    // the source text.
    XMLEventNode instruction;
    instruction.type = XMLEventNode::ProcessingInstruction;
    instruction.string = QStringLiteral("xml");
    // Cuts off the 5 characters of "<?xml" and the 2 of "?>". For <?xml version="1.0"?>, end is 21
    // and dataEnd 19, leaving version="1.0" after trimming. The minimum of 5 prevents a negative
    // length, which mid would read as "to the end of the text".
    const qint64 dataEnd = qMax<qint64>(5, declaration.end - 2);
    instruction.data = self.m_parser.m_text.mid(5, dataEnd - 5).trimmed();
    self.leaf(instruction, 0, declaration.end);
}

void XMLEventParser::Handler::endDocument(void* userData)
{
    Handler& self = of(userData);
    self.flushText();
    const qint64 end = self.m_parser.m_text.size();
    // White space after the root element, reported while the document is still open to take it.
    self.whiteSpaceBefore(end);
    while (!self.m_open.empty() || self.m_skipped > 0)
        self.close(end);
}

void XMLEventParser::Handler::internalSubset(void* userData, const xmlChar* name, const xmlChar* publicID,
                                             const xmlChar* systemID)
{
    Handler& self = of(userData);
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::DocumentType;
    node.string = fromUTF8(name);
    node.publicID = fromUTF8(publicID);
    node.systemID = fromUTF8(systemID);
    const Range range = self.eventRange();
    const qint64 start = range.isNotFound() ? -1 : qint64(range.location);
    const qint64 end = range.isNotFound() ? self.consumed() : qint64(range.end());
    // Opened rather than reported as a leaf, so the declarations become its children;
    // externalSubset closes it.
    self.open(node, start, end);
    // The declarations start after the "[" of the internal subset.
    if (end < self.m_parser.m_text.size() && self.m_parser.m_text[end] == u'[')
        self.m_lastEnd = end + 1;
}

void XMLEventParser::Handler::externalSubset(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // libxml2 makes this call when the document type declaration is over, with or without an
    // external identifier, so it marks the end of the node opened by internalSubset. Nothing
    // external is loaded here.
    Handler& self = of(userData);
    const Range range = self.eventRange();
    const qint64 end = range.isNotFound() ? self.consumed() : qint64(range.end());
    // White space at the end of the internal subset, before its "]".
    const qint64 bracket = end > 0 ? self.m_parser.m_text.lastIndexOf(u']', end - 1) : -1;
    // In <!DOCTYPE a [ ]> the "[" is at 12, so m_lastEnd is 13; with the declaration ending at 16,
    // the bracket is found at 14 and the space at 13 is reported. Without an internal subset, a
    // "]" found further back lies before m_lastEnd and is ignored.
    if (bracket > self.m_lastEnd)
        self.whiteSpaceBefore(bracket);
    self.close(end);
}

void XMLEventParser::Handler::entityDecl(void* userData, const xmlChar* name, int type, const xmlChar* publicID,
                                         const xmlChar* systemID, xmlChar*)
{
    Handler& self = of(userData);
    // Parameter entities get no node. Their text then lies in a gap that is not white space, which
    // whiteSpaceBefore steps over.
    if (type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY)
        return;
    XMLEventNode node;
    node.type = XMLEventNode::Entity;
    node.string = fromUTF8(name);
    node.publicID = fromUTF8(publicID);
    node.systemID = fromUTF8(systemID);
    // A declaration without a range in the text is not reported. The other declaration events keep
    // the same rule.
    const Range range = self.eventRange();
    if (!range.isNotFound())
        self.leaf(node, qint64(range.location), qint64(range.end()));
}

void XMLEventParser::Handler::notationDecl(void* userData, const xmlChar* name, const xmlChar* publicID,
                                           const xmlChar* systemID)
{
    Handler& self = of(userData);
    XMLEventNode node;
    node.type = XMLEventNode::Notation;
    node.string = fromUTF8(name);
    node.publicID = fromUTF8(publicID);
    node.systemID = fromUTF8(systemID);
    const Range range = self.eventRange();
    if (!range.isNotFound())
        self.leaf(node, qint64(range.location), qint64(range.end()));
}

// libxml2 reports each attribute of an ATTLIST declaration; the declaration is one node.
void XMLEventParser::Handler::attributeDecl(void* userData, const xmlChar* element, const xmlChar*, int, int,
                                            const xmlChar*, xmlEnumerationPtr tree)
{
    // libxml2 hands the enumeration over to this callback, so it is freed first, ahead of the
    // early return.
    xmlFreeEnumeration(tree);
    Handler& self = of(userData);
    const Range range = self.eventRange();
    // Calls from one declaration share its range, so a repeated range is a further attribute of
    // the same list. Two attributes declared in one ATTLIST give one node.
    if (range.isNotFound() || range == self.m_attributeList)
        return;
    self.m_attributeList = range;
    XMLEventNode node;
    node.type = XMLEventNode::AttributeListDeclaration;
    node.string = fromUTF8(element);
    self.leaf(node, qint64(range.location), qint64(range.end()));
}

void XMLEventParser::Handler::elementDecl(void* userData, const xmlChar* name, int, xmlElementContentPtr)
{
    // The content model is left alone: unlike the enumeration of attributeDecl, it is freed by
    // libxml2 after the call.
    Handler& self = of(userData);
    XMLEventNode node;
    node.type = XMLEventNode::ElementTypeDeclaration;
    node.string = fromUTF8(name);
    const Range range = self.eventRange();
    if (!range.isNotFound())
        self.leaf(node, qint64(range.location), qint64(range.end()));
}

xmlEntityPtr XMLEventParser::Handler::getEntity(void* userData, const xmlChar* name)
{
    // entityDecl stores nothing in a document, so lookups are answered from the handler's own
    // entities.
    return of(userData).m_entities.entityWithName(name);
}

void XMLEventParser::Handler::startElement(void* userData, const xmlChar* name, qint64 tagLocation,
                                           qint64 tagLength, const xmlChar** attributes,
                                           const libxml::AttributeRange*)
{
    Handler& self = of(userData);
    // Must come before open, or the text in front of the tag would be added to the new element
    // instead of its parent.
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::Element;
    node.string = fromUTF8(name);
    // Names and values alternate and a null name ends the array; the array itself is null for an
    // element without attributes.
    for (int i = 0; attributes && attributes[i]; i += 2) {
        // Without substitution libxml2 writes an ampersand of the value as "&#38;".
        QString value = attributes[i + 1] ? fromUTF8(attributes[i + 1]) : QString("");
        // A value written as x&amp;y arrives as x&#38;y and is reported as x&y.
        value.replace(QLatin1String("&#38;"), QLatin1String("&"));
        node.attributes.append({fromUTF8(attributes[i]), value});
    }
    if (tagLocation >= 0)
        self.open(node, tagLocation, tagLocation + tagLength);
    else
        self.open(node, -1, self.consumed());
}

void XMLEventParser::Handler::endElement(void* userData, const xmlChar*, qint64 tagLocation, qint64 tagLength)
{
    Handler& self = of(userData);
    // Done before close, while the element is still the parent, so its trailing text becomes its
    // child.
    self.flushText();
    self.close(tagLocation >= 0 ? tagLocation + tagLength : self.consumed());
}

// Character data gathers into one run; a predefined entity reference, delivered by libxml2
// as its character, is a reference of its own.
void XMLEventParser::Handler::characters(void* userData, const xmlChar* chars, int length)
{
    Handler& self = of(userData);
    const Range range = self.eventRange();
    const QString& text = self.m_parser.m_text;
    // The source text tells a named reference from plain characters, and the "#" test keeps
    // character references in the run. "a&lt;b" gives text, a reference named lt and text;
    // "a&#60;b" gives the single text "a<b". The length test ensures there is a name between "&"
    // and ";".
    if (!range.isNotFound() && range.length > 2 && text[qsizetype(range.location)] == u'&'
        && text[qsizetype(range.location) + 1] != u'#') {
        self.flushText();
        XMLEventNode node;
        node.type = XMLEventNode::EntityReference;
        node.string = text.mid(qsizetype(range.location) + 1, qsizetype(range.length) - 2);
        self.leaf(node, qint64(range.location), qint64(range.end()));
        return;
    }
    // libxml2 may deliver one stretch of text in several calls: the first sets the start, and each
    // one moves the end and adds its characters.
    if (self.m_textStart < 0)
        self.m_textStart = range.isNotFound() ? self.m_lastEnd : qint64(range.location);
    self.m_textEnd = range.isNotFound() ? self.consumed() : qint64(range.end());
    self.m_text += fromUTF8(chars, length);
}

void XMLEventParser::Handler::reference(void* userData, const xmlChar* name)
{
    Handler& self = of(userData);
    const Range range = self.eventRange();
    if (range.isNotFound())
        return;  // a reference inside another one's text: none here, none is expanded
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::EntityReference;
    node.string = fromUTF8(name);
    self.leaf(node, qint64(range.location), qint64(range.end()));
}

void XMLEventParser::Handler::cdataBlock(void* userData, const xmlChar* chars, int length)
{
    Handler& self = of(userData);
    // A CDATA section is a node of its own and is not joined with the text before it.
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::CDATASection;
    node.string = fromUTF8(chars, length);
    const Range range = self.eventRange();
    if (range.isNotFound())
        self.leaf(node, -1, self.consumed());
    else
        self.leaf(node, qint64(range.location), qint64(range.end()));
}

void XMLEventParser::Handler::comment(void* userData, const xmlChar* text, qint64 location, qint64 length)
{
    Handler& self = of(userData);
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::Comment;
    node.string = fromUTF8(text);
    // The location comes with the call rather than from eventRange; a negative one means it is
    // unknown, and the end falls back to what has been consumed.
    if (location >= 0)
        self.leaf(node, location, location + length);
    else
        self.leaf(node, -1, self.consumed());
}

void XMLEventParser::Handler::processingInstruction(void* userData, const xmlChar* target, const xmlChar* data)
{
    Handler& self = of(userData);
    self.flushText();
    XMLEventNode node;
    node.type = XMLEventNode::ProcessingInstruction;
    node.string = fromUTF8(target);
    // Missing data becomes an empty string, not a null one.
    node.data = data ? fromUTF8(data) : QString("");
    const Range range = self.eventRange();
    if (range.isNotFound())
        self.leaf(node, -1, self.consumed());
    else
        self.leaf(node, qint64(range.location), qint64(range.end()));
}

void XMLEventParser::Handler::structuredError(void* userData, xmlErrorPtr error)
{
    Handler& self = of(userData);
    // Warnings are dropped and do not make the parse fail.
    if (!error || error->level < XML_ERR_ERROR || self.m_stopped)
        return;
    self.m_failed = true;
    // Text before the error is reported first. This comes before the location is set, because
    // reporting that text moves the location itself.
    self.flushText();
    XMLEventParser& parser = self.m_parser;
    parser.m_location = qMin<qint64>(self.consumed(), parser.m_text.size()) + 1;
    parser.m_errorLine = error->line;
    parser.m_errorDescription = fromUTF8(reinterpret_cast<const xmlChar*>(error->message)).trimmed();
    // Without an error callback the first error ends the parse. With one, returning true lets it
    // go on.
    const bool goOn = parser.m_callbacks.handleError && parser.m_callbacks.handleError(parser, error->code, parser.m_info);
    // The error line applies during the callback only; afterwards lineNumber counts from the
    // location again.
    parser.m_errorLine = -1;
    if (!goOn) {
        // Set as well as stopping the context, so that events still delivered on the way out reach
        // no callback.
        self.m_stopped = true;
        self.m_context->stop();
    }
}

}  // namespace platform
