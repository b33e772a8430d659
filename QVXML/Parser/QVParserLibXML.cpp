/*
 * Reads a text with libxml2, as an XML document or as a bare DTD, and builds the node model from
 * the parser's callbacks. parseAsDocumentKindOptions() is the entry point: it picks the parse, or
 * tries the DTD and then XML, and afterwards processes includes. The static callbacks receive the
 * parser as user data and do their work inside guarded(). start_document() makes the document and
 * resets the state, after which new nodes go to m_parent, a bare pointer into the tree. m_context
 * is set while libxml2 runs and cleared when either parse finishes, and the helpers accept it
 * being null.
 */
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/UTF8Text.h"
#include "platform/libxml/ParserContext.h"
#include "platform/text/LineEnds.h"

using platform::Range;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;

namespace {

// Whether the first markup after the prolog's declaration, comments, processing instructions
// and white space is a DOCTYPE or a start tag: then a DTD parse would stop at once without a
// declaration, and detection can go straight to the XML parse (saving the DTD attempt's copy
// of a large text).
bool startsLikeXMLDocument(const QString& text)
{
    // A byte order mark is not white space to QChar::isSpace(), so it is skipped separately.
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"<?")) {
            // The search starts behind the opening "<?", so its question mark cannot double as
            // part of the end. For a 21-character declaration followed by a line feed and "<a>",
            // `end` is 19, the scan resumes at 21, and the tag is found at 22.
            const qsizetype end = text.indexOf(QLatin1String("?>"), i + 2);
            // False costs at most an extra attempt: detection then tries the DTD parse first and
            // still falls back to XML when that finds no declaration.
            if (end < 0)
                return false;
            i = end + 2;
        } else if (rest.startsWith(u"<!--")) {
            // Starting 4 characters on keeps the dashes of "<!--" from being taken for those of
            // "-->".
            const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                return false;
            i = end + 3;
        } else {
            if (rest.startsWith(u"<!DOCTYPE"))
                return true;
            // The second character separates a start tag from "<!ELEMENT" and its like, which must
            // go to the DTD parse. The size test comes first, so an empty text or a lone "<" gives
            // false without reading past the end.
            return rest.size() > 1 && rest[0] == u'<' && (rest[1].isLetter() || rest[1] == u'_' || rest[1] == u':');
        }
    }
}

}  // namespace

QVParserLibXML::QVParserLibXML(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
                               const std::atomic<qint64>* versionCheck)
    : QVParser(std::move(document), URL, version, versionCheck)
{
}

QVParserLibXML::~QVParserLibXML() = default;

const CallbackTable& QVParserLibXML::callbackTable()
{
    // Built once, on first use; C++ makes the initialisation of a local static thread-safe, so
    // parsers on several threads may share it.
    static const CallbackTable table = [] {
        CallbackTable t;
        t.internalSubset = &QVParserLibXML::internal_subset;
        t.getEntity = &QVParserLibXML::get_entity;
        t.entityDecl = &QVParserLibXML::entity_declaration;
        t.notationDecl = &QVParserLibXML::notation_declaration;
        t.attributeDecl = &QVParserLibXML::attribute_declaration;
        t.elementDecl = &QVParserLibXML::element_declaration;
        t.unparsedEntityDecl = &QVParserLibXML::unparsed_entity_declaration;
        t.startDocument = &QVParserLibXML::start_document;
        t.endDocument = &QVParserLibXML::end_document;
        t.startElement = &QVParserLibXML::start_element;
        t.endElement = &QVParserLibXML::end_element;
        t.reference = &QVParserLibXML::entity_reference;
        t.characters = &QVParserLibXML::characters;
        // The same function: white space reaches us as character data, decided on at the flush.
        t.ignorableWhitespace = &QVParserLibXML::characters;
        t.processingInstruction = &QVParserLibXML::processing_instruction;
        t.comment = &QVParserLibXML::comment;
        t.getParameterEntity = &QVParserLibXML::get_parameter_entity;
        t.cdataBlock = &QVParserLibXML::cdata_block;
        t.externalSubset = &QVParserLibXML::external_subset;
        // libxml2 calls the structured error handler `serror` just when this magic number is
        // present; without it parse_error() would not be reached.
        t.initialized = XML_SAX2_MAGIC;
        t.serror = &QVParserLibXML::parse_error;
        // These two have no counterpart in libxml2's own SAX handler; they belong to the wrapper's
        // table.
        t.startEntityExpansion = &QVParserLibXML::begin_entity_expansion;
        t.endEntityExpansion = &QVParserLibXML::end_entity_expansion;
        return t;
    }();
    return table;
}

// --- The parse ------------------------------------------------------------------------------

bool QVParserLibXML::parseAsDocumentKindOptions(const QString& text, const QVXMLDocumentKind* kind, quint64 options)
{
    // However the parse ends, the document it leaves is built.
    const struct EndLeanBuilding {
        QVParserLibXML* parser;
        ~EndLeanBuilding()
        {
            // m_document is read when the scope ends, not when the guard is made, so it is the
            // document of the last parse. This covers the early return and exceptions as well, and
            // pairs with beginLeanBuilding() in start_document().
            if (parser->m_document)
                parser->m_document->endLeanBuilding();
        }
    } endLeanBuilding{this};
    try {
        setXMLString(text);
        // Cleared before the encoding check, which writes its problem into the same field. A
        // mismatch there is the one case that returns false; problems in the markup, and even a
        // caught exception, still return true, so callers have to look at the parse error.
        setParseError(platform::Error());
        setParseOptions(options);
        if (!QVParseErrors::checkDeclaredEncoding(m_parseError, m_XMLString, "XML"))
            return false;
        const CallbackTable callbacks = callbackTable();
        const qint32 requested = kind ? *kind : QVXMLDocumentKindDetect;
        switch (requested) {
        case QVXMLDocumentKindDetect:
            if (!startsLikeXMLDocument(m_XMLString))
                parseAsDTD(callbacks);
            // The DTD attempt stands if it found at least one declaration. Otherwise cleanup()
            // must run before the XML parse, so that the attempt's stack, includes and parent do
            // not leak into it.
            if (!DTDHasDeclarations(m_document ? m_document->DTD().get() : nullptr)) {
                cleanup();
                parseAsXML(callbacks);
            }
            break;
        case QVXMLDocumentKindDTD:
            parseAsDTD(callbacks);
            break;
        case QVXMLDocumentKindXML:
            parseAsXML(callbacks);
            break;
        default:
            QVReportInternalError("Unknown QVXMLDocumentKind %u!", static_cast<unsigned>(requested));
            break;
        }
        // By now m_context is null, so a problem added through addParseErrorWithKindMessage()
        // carries this document's URL and line -1.
        processIncludes();
    } catch (...) {
        QVReportCaughtException();  // the parse's entry point: nothing is thrown to the caller
    }
    return true;
}

bool QVParserLibXML::parseAsXML(const CallbackTable& callbacks)
{
    const QString url = m_URL.absoluteString();
    const std::unique_ptr<ParserContext> context = ParserContext::createPushParser(callbacks, this, url);
    if (!context)
        return false;
    if (!url.isEmpty())
        context->setDocumentURL(url);
    // A borrowed pointer: the callbacks reach libxml2 through it while `context` owns the object,
    // and it is cleared below before the owner goes out of scope.
    m_context = context.get();
    // Kept for comparison alone. If m_document is still the same object after the parse, no
    // document was started.
    const QVXMLDocument* const before = m_document.get();
    // External parameter entities of the internal subset are read too (through the entity
    // loader); without the option libxml2 2.9 skips their references.
    context->parse(m_XMLString, XML_PARSE_DTDLOAD);
    // libxml2 starts no document for a text too short to hold any markup (an empty one, say,
    // a new untitled document): it still gets one, empty, beside the problem, as a DTD does.
    if (m_document.get() == before && !versionChanged())
        start_document(this);
    // Text read last is still pending when the parse ends without an end tag after it (an
    // unclosed element, a fatal error): it goes to the element that holds it, unless it is the
    // text of an expansion that never ended.
    if (m_parent && m_parent != m_document.get() && !insideExpansion())
        flushElementText();
    // Comes after the flush because texts join a reference's group when they are flushed; closing
    // first would leave the last one out.
    closeGroup();
    m_context = nullptr;
    m_parent = nullptr;
    // The stack and m_parent describe a parse in progress, so they are emptied, while m_document
    // stays as the result.
    m_elementStack.clear();
    return true;
}

bool QVParserLibXML::parseAsDTD(const CallbackTable& callbacks)
{
    const std::unique_ptr<ParserContext> context = ParserContext::createDTDParser(callbacks, this);
    if (!context)
        return false;
    const QString url = m_URL.absoluteString();
    if (!url.isEmpty())
        context->setDocumentURL(url);
    context->setText(m_XMLString);
    m_context = context.get();
    // The document events are raised by hand around a DTD parse. start_document() has to come
    // first, since it resets m_parent to the new document.
    start_document(this);
    if (m_document)
        m_document->setDocumentKind(QVXMLDocumentKindDTD);
    // With the document as parent, this call creates the DTD and makes it the parent, so that the
    // declarations read next are attached to it.
    external_subset(this, nullptr, nullptr, nullptr);
    if (xmlDtdPtr DTD = context->parseDTD())
        xmlFreeDtd(DTD);  // the node model keeps its own
    // No element is open in a DTD, so this reports no missing tag.
    end_document(this);
    m_context = nullptr;
    m_parent = nullptr;
    m_elementStack.clear();
    return true;
}

void QVParserLibXML::cleanup()
{
    m_elementStack.clear();
    m_includes.clear();
    // m_parent points into the tree without owning it, so it is let go before the base class
    // cleans up.
    m_parent = nullptr;
    QVParser::cleanup();
}

// The presence of a DTD proves nothing, because parseAsDTD() creates one for whatever text it
// gets. What counts is a child that is a QVXMLDTDNode; other children are passed over.
bool QVParserLibXML::DTDHasDeclarations(const QVXMLDTD* DTD)
{
    if (!DTD)
        return false;
    for (const QVXMLNodePtr& child : DTD->childNodes()) {
        if (QVXMLNodeAs<QVXMLDTDNode>(child.get()))
            return true;
    }
    return false;
}

// --- Document-level callbacks ---------------------------------------------------------------

void QVParserLibXML::start_document(void* userData)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        QVXMLRef<QVXMLDocument> document = QVXMLDocument::document();
        document->setOriginalURL(parser->m_URL);
        document->setOriginalXMLString(parser->m_XMLString);
        document->setDocumentContentKind(platform::XMLDocumentContentKind::XML);
        // Its nodes get platform nodes only when something needs them: most documents are
        // read through the model alone (colouring, outline, completions of names).
        document->beginLeanBuilding();
        // The local reference is moved away here, so the calls after it work through m_document.
        // resetParseState() must follow setDocument(), or m_parent would point at the previous
        // document.
        parser->setDocument(std::move(document));
        parser->xmlDeclaration();
        parser->resetParseState();
    });
}

void QVParserLibXML::resetParseState()
{
    m_parent = m_document.get();
    m_elementStack.clear();
    m_includes.clear();
    m_subschemas.clear();
    m_subschemaURLs.clear();
    // The document itself is the first node. Starting the counters and pending state afresh also
    // keeps a failed DTD attempt from affecting the XML parse that follows it.
    m_nodeCount = 1;
    m_previousParserLocation = -1;
    m_entityReferenceDepth = 0;
    m_outerEntityReferenceLocation = platform::NotFound;
    m_unplacedReference = Range{platform::NotFound, 0};
    m_referenceParent = nullptr;
    m_pendingTextInGroup = false;
    m_group = ReferenceGroup{};
    m_expandedCharacters = 0;
    dropPendingText();
}

void QVParserLibXML::external_subset(void* userData, const xmlChar* name, const xmlChar*, const xmlChar*)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        // The callback has two roles. When a DTD is the current parent, the DOCTYPE has just been
        // read and is closed; otherwise a DTD is created and becomes the parent, as parseAsDTD()
        // needs.
        if (QVXMLNodeAs<QVXMLDTD>(parser->m_parent)) {
            parser->closeDocumentType();
            return;
        }
        if (!parser->m_document)
            return;
        QVXMLRef<QVXMLDTD> DTD = QVXMLDTD::DTD();
        // A missing name is stored as an empty string, not as a null one.
        DTD->setName(name ? platform::stringFromUTF8(name) : QString(""));
        DTD->setRootDocument(parser->m_document.get());
        parser->m_document->setDTD(DTD);
        // m_parent owns nothing, so once the local reference ends it relies on the document
        // holding the DTD.
        parser->m_parent = DTD.get();
        ++parser->m_nodeCount;
    });
}

void QVParserLibXML::end_document(void* userData)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        // Searching from the back finds the innermost open element; null entries on the stack are
        // skipped. For "<a><b>" that is b.
        const auto open = std::find_if(parser->m_elementStack.rbegin(), parser->m_elementStack.rend(),
                                       [](const auto& element) { return element != nullptr; });
        // A missing tag is reported just when the whole text was consumed. If the parse stopped
        // earlier, open elements are a consequence of the stop and not a problem of their own.
        if (open != parser->m_elementStack.rend() && parser->consumedPosition() == parser->m_XMLString.size()) {
            parser->addParseErrorWithKindMessage(
                QStringLiteral("Parse Error"),
                platform::format("Missing closing tag for element %@", (*open)->name()));
        }
        parser->m_elementStack.clear();
    });
}

// --- Problems -------------------------------------------------------------------------------

void QVParserLibXML::addParseErrorWithKindMessage(const QString& kind, const QString& message)
{
    QString file = m_URL.absoluteString();
    if (file.isEmpty())
        file = QString();
    qint64 line = -1;
    const xmlParserCtxtPtr context = m_context ? m_context->context() : nullptr;
    if (context && context->input) {
        if (context->input->filename && *context->input->filename)
            file = QString::fromUtf8(context->input->filename);
        // With more than one input on libxml2's stack the line counts in the nested input, so it
        // is used as it is. For the parsed text itself it goes through editorLine(). Without a
        // context it stays -1.
        line = context->inputNr > 1 ? context->input->line : editorLine(context->input->line, context->input->col);
    }
    addParseErrorWithKindFileLineColumnMessage(kind, file, line, -1, message);
}

bool QVParserLibXML::lineColumnForRange(qint64* line, qint64* column, const Range& range) const
{
    // A location equal to the text's size is accepted, as it marks the end. On failure neither
    // output is written, and either pointer may be null; the range's length plays no part.
    if (range.isNotFound() || range.location > quint64(m_XMLString.size()))
        return false;
    const platform::LineColumn place = platform::lineColumnAtLocation(m_XMLString, qsizetype(range.location));
    if (line)
        *line = place.line;
    if (column)
        *column = place.column;
    return true;
}

// --- Shared by the callbacks ----------------------------------------------------------------

void QVParserLibXML::reportException(const platform::SourceLocation& where, OnException onException)
{
    // std::current_exception() has a value just while an exception is being handled, so this must
    // be called from within a catch block.
    QVErrorRecoveryAttempter::reportCaughtException(quorvel_operation_name(where.function_name()), int(where.line()),
                                                    this, std::current_exception());
    if (onException == OnException::StopParse && m_context)
        m_context->stop();
}

bool QVParserLibXML::versionCheckPasses()
{
    if (!versionChanged())
        return true;
    // The check also acts: once the version has changed it stops libxml2, so a caller that gets
    // false should simply return.
    if (m_context)
        m_context->stop();
    return false;
}

bool QVParserLibXML::readingParsedText() const
{
    const xmlParserCtxtPtr context = m_context ? m_context->context() : nullptr;
    // No context counts as the parsed text too. A count above 1 means that libxml2 is inside a
    // nested input, whose positions do not apply to m_XMLString.
    return !context || context->inputNr <= 1;
}

qint64 QVParserLibXML::consumedPosition() const
{
    return m_context ? m_context->characterConsumed() : 0;
}

Range QVParserLibXML::eventRange() const
{
    return m_context ? m_context->eventRange() : Range{};
}

qint64 QVParserLibXML::lastIndexOfBetween(const QString& needle, qint64 from, qint64 to) const
{
    // The needle must lie wholly between `from` and `to`. Clamping `to` first lets the next test
    // also reject a `from` beyond the text, since the difference is then negative.
    to = qMin<qint64>(to, m_XMLString.size());
    if (from < 0 || to - from < needle.size())
        return -1;
    const qint64 found = QStringView(m_XMLString).mid(from, to - from).lastIndexOf(needle);
    // The search ran on a slice, so `from` is added back: "<" in "<a><b>" between 1 and 6 is found
    // at 2 in the slice, which is 3 in the text.
    return found < 0 ? -1 : from + found;
}

void QVParserLibXML::addChildToParent(const QVXMLRef<QVXMLNode>& child)
{
    // Without a parent, as after a finished parse, the child is dropped.
    if (!m_parent)
        return;
    m_parent->appendNewChild(child);
    // Texts join a reference's group as they are flushed (they may hold written text too).
    if (atReferenceLevel() && child->kind() != QVXMLNodeKind::Text)
        addToGroup(child);
}
