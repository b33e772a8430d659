#include "QVXML/Formatter/QVFormatter.h"

#include "QVXML/Formatter/QVFormatterDumpText.h"
#include "QVXML/Formatter/QVFormatterInternalSubset.h"
#include "QVXML/Formatter/QVFormatterReferenceGuard.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/Format.h"
#include "platform/libxml/FormatDump.h"
#include "platform/libxml/FormatLayoutScan.h"
#include "platform/libxml/FormatStreamWriter.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/PlaceholderEntities.h"
#include "platform/libxml/SourceLines.h"
#include "platform/libxml/TreeBuilder.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/hash.h>
#include <libxml/parserInternals.h>

#include <cstring>

using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;
using platform::libxml::TreeBuilder;

// --- Class operations ------------------------------------------------------------------------

QString QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(const QString& text, bool checkForMarkup,
                                                                      platform::Error* error, const QString& indent)
{
    QVFormatter formatter(checkForMarkup, indent);
    formatter.format(text);
    if (error)
        *error = formatter.parseError();
    return formatter.parseCompleted() ? formatter.formattedXMLString() : QString();
}

QString QVFormatter::formattedXMLStringForDocumentCheckForMarkup(xmlDocPtr document, bool checkForMarkup,
                                                                const QString& indent)
{
    return formattedXMLStringForDocument(document, checkForMarkup, 0, indent.toUtf8());
}

QString QVFormatter::formattedXMLStringForDocument(xmlDocPtr document, bool checkForMarkup, qsizetype expectedLength,
                                                   const QByteArray& indent)
{
    if (!document || !platform::libxml::FormatDump::isIndentUnit(indent))
        return QString();
    // Written as UTF-8, which indents while it writes: the tree is read, not changed.
    QVFormatterDumpText text(expectedLength);
    const bool written = platform::libxml::FormatDump::writeFormatted(
        document, checkForMarkup ? 1 : 0, [&text](const char* data, int length) { return text.append(data, length); },
        platform::libxml::FormatDump::Encoding::UTF8, indent);
    return written ? text.take() : QString();
}

// --- Life ------------------------------------------------------------------------------------

QVFormatter::QVFormatter(bool checkForMarkup, const QString& indent)
    : QVParser(nullptr, platform::URL(), -1, nullptr),
      m_checkForMarkup(checkForMarkup),
      m_indent(indent.toUtf8()),
      m_entities(std::make_unique<platform::libxml::PlaceholderEntities>())
{
}

QVFormatter::~QVFormatter() = default;

xmlEntityPtr QVFormatter::entityWithName(const xmlChar* name)
{
    return m_entities->entityWithName(name);
}

xmlParserCtxtPtr QVFormatter::context() const
{
    return m_context ? m_context->context() : nullptr;
}

// --- Formatting ------------------------------------------------------------------------------

bool QVFormatter::format(const QString& text)
{
    setParseError(platform::Error());
    m_formattedXMLString = QString();
    m_parseCompleted = false;
    if (!QVParseErrors::checkDeclaredEncoding(m_parseError, text, "xml"))
        return false;
    // The references are protected in what the parser reads of the text (its UTF-8).
    const QVFormatterReferenceGuard guard(text);
    m_protectedReference = guard.protectedCount() > 0 ? QString(QChar(guard.sentinel())).toUtf8() : QByteArray();
    QVFormatterInternalSubset subset(text);
    subset.protectReferences(guard);
    // Keep every blank: the dump decides which white space is layout.
    xmlKeepBlanksDefault(1);
    const qsizetype expectedLength = text.size() + text.size() / 4;
    // Written while parsing unless libxml2 would see references (no sentinel was free).
    bool streamed = false;
    if (m_streams && platform::libxml::FormatDump::isIndentUnit(m_indent)
        && (guard.isActive() || !text.contains(u'&'))) {
        platform::libxml::FormatLayoutScan scan(text);
        if (scan.usable())
            streamed = streamXMLData(text, guard, scan.elements(), expectedLength);
    }
    m_wroteWhileParsing = streamed;
    if (!streamed) {
        setParseError(platform::Error());
        m_parseCompleted = false;
        m_formattedXMLString = QString();
        // The tree's parse reads the whole UTF-8, protected in place (the same sentinel).
        QByteArray utf8 = text.toUtf8();
        const QVFormatterReferenceGuard inPlace(text, utf8);
        parseXMLDataCallbacks(text, std::move(utf8), callbackTable());
        // The tree is dumped: it is freed on the closing worker (a twentieth of a format, and
        // the allocator's work after it), not before the text is answered.
        QVDocumentCloser::closeTree(std::move(m_tree));
    }
    // libxml2 reads every line end as "\n"; a text written with "\r\n" throughout keeps them.
    if (!m_formattedXMLString.isNull() && endsLinesWithCRLF(text))
        m_formattedXMLString.replace(u'\n', QStringLiteral("\r\n"));
    restoreInternalSubset(subset);
    restoreReferences(guard, text);
    return true;
}

bool QVFormatter::endsLinesWithCRLF(const QString& text)
{
    // One pass that stops at the first LF without a CR.
    qsizetype at = text.indexOf(u'\n');
    if (at < 0)
        return false;
    for (; at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (at == 0 || text[at - 1] != u'\r')
            return false;
    }
    return true;
}

void QVFormatter::restoreInternalSubset(const QVFormatterInternalSubset& subset)
{
    if (m_formattedXMLString.isNull() || subset.restore(m_formattedXMLString))
        return;
    m_formattedXMLString = QString();
    addParseErrorWithKindFileLineColumnMessage(
        QStringLiteral("Format Error"), QString(), -1, -1,
        QStringLiteral("The document was not formatted: its internal subset would have been lost."));
}

// The formatted text keeps the references exactly as written. Should any have gone missing
// on the way, the text would silently lose data: it is refused with a problem that says so.
void QVFormatter::restoreReferences(const QVFormatterReferenceGuard& guard, const QString& text)
{
    if (m_formattedXMLString.isNull())
        return;
    if (!guard.isActive()) {
        // No sentinel was free (the text holds every candidate): after an error libxml2 may
        // have dropped references.
        if (m_parseError.isNull() || !text.contains(u'&'))
            return;
        m_formattedXMLString = QString();
        addParseErrorWithKindFileLineColumnMessage(
            QStringLiteral("Format Error"), QString(), -1, -1,
            QStringLiteral("The document was not formatted: the references after its first error could have been "
                           "lost."));
        return;
    }
    const qint64 restored = guard.restore(m_formattedXMLString);
    if (restored == guard.protectedCount())
        return;
    m_formattedXMLString = QString();
    addParseErrorWithKindFileLineColumnMessage(
        QStringLiteral("Format Error"), QString(), -1, -1,
        platform::format("The document was not formatted: %ld of its %ld entity and character references "
                         "would have been lost.",
                         long(guard.protectedCount() - restored), long(guard.protectedCount())));
}

bool QVFormatter::parseXMLDataCallbacks(const QString& text, const CallbackTable& callbacks)
{
    return parseXMLDataCallbacks(text, text.toUtf8(), callbacks);
}

bool QVFormatter::parseXMLDataCallbacks(const QString& text, QByteArray utf8, const CallbackTable& callbacks)
{
    std::unique_ptr<ParserContext> parser = ParserContext::createPushParser(callbacks, this);
    if (!parser)
        return false;
    parser->setReportsPositions(false);
    m_context = parser.get();
    m_lines = std::make_unique<platform::libxml::SourceLines>(text);
    m_entityReferenceDepth = 0;
    m_depth = 0;
    parser->parseUTF8(text, std::move(utf8), parseOptions());
    m_context = nullptr;
    const std::exception_ptr exception = parser->exception();
    // The tree outlives the context (it keeps the context's name dictionary alive).
    m_tree.reset(parser->takeDocument());
    parser.reset();
    if (exception) {
        m_tree.reset();
        std::rethrow_exception(exception);
    }
    const qsizetype expectedLength = text.size() + text.size() / 4;
    m_formattedXMLString = formattedXMLStringForDocument(m_tree.get(), m_checkForMarkup, expectedLength, m_indent);
    return true;
}

// Recovery, no size limits. (The tree shares the context's name dictionary, which it keeps
// alive as long as it needs it.)
int QVFormatter::parseOptions()
{
    return XML_PARSE_RECOVER | XML_PARSE_HUGE;
}

bool QVFormatter::enterElement(int& depth, ParserContext& context, platform::Error& record)
{
    if (++depth <= MaximumDepth)
        return true;
    const xmlParserCtxtPtr ctxt = context.context();
    const qint64 line = ctxt && ctxt->input ? ctxt->input->line : -1;
    const qint64 column = ctxt && ctxt->input ? ctxt->input->col : -1;
    QVParseErrors::addProblem(record, QStringLiteral("Parse Error"), QString(), line, column,
                              platform::format("Excessive depth in document: %d", MaximumDepth));
    context.stop();
    return false;
}

// --- The callback table ----------------------------------------------------------------------

const CallbackTable& QVFormatter::callbackTable()
{
    static const CallbackTable table = [] {
        CallbackTable t;
        t.internalSubset = &QVFormatter::internal_subset;
        t.isStandalone = &QVFormatter::is_standalone;
        t.hasInternalSubset = &QVFormatter::has_internal_subset;
        t.hasExternalSubset = &QVFormatter::has_external_subset;
        t.resolveEntity = &QVFormatter::resolve_entity;
        t.getEntity = &QVFormatter::get_entity;
        t.entityDecl = &QVFormatter::entity_declaration;
        t.notationDecl = &QVFormatter::notation_declaration;
        t.attributeDecl = &QVFormatter::attribute_declaration;
        t.elementDecl = &QVFormatter::element_declaration;
        t.unparsedEntityDecl = &QVFormatter::unparsed_entity_declaration;
        t.startDocument = &QVFormatter::start_document;
        t.endDocument = &QVFormatter::end_document;
        t.reference = &QVFormatter::entity_reference;
        t.characters = &QVFormatter::characters;
        // The same function: white space is never dropped as ignorable (an element declared
        // with element content would lose it otherwise, xml:space="preserve" or not).
        t.ignorableWhitespace = &QVFormatter::characters;
        t.processingInstruction = &QVFormatter::processing_instruction;
        t.comment = &QVFormatter::comment;
        t.getParameterEntity = &QVFormatter::get_parameter_entity;
        t.cdataBlock = &QVFormatter::cdata_block;
        t.externalSubset = &QVFormatter::external_subset;
        t.initialized = XML_SAX2_MAGIC;
        t.startElementNs = &QVFormatter::start_element_ns;
        t.endElementNs = &QVFormatter::end_element_ns;
        t.serror = &QVFormatter::parse_error;
        t.startEntityExpansion = &QVFormatter::begin_entity_expansion;
        t.endEntityExpansion = &QVFormatter::end_entity_expansion;
        return t;
    }();
    return table;
}

void QVFormatter::internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                  const xmlChar* systemID)
{
    xmlSAX2InternalSubset(formatter(userData)->context(), name, externalID, systemID);
}

int QVFormatter::is_standalone(void* userData)
{
    return xmlSAX2IsStandalone(formatter(userData)->context());
}

int QVFormatter::has_internal_subset(void* userData)
{
    return xmlSAX2HasInternalSubset(formatter(userData)->context());
}

int QVFormatter::has_external_subset(void* userData)
{
    return xmlSAX2HasExternalSubset(formatter(userData)->context());
}

xmlParserInputPtr QVFormatter::resolve_entity(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

xmlEntityPtr QVFormatter::get_entity(void* userData, const xmlChar* name)
{
    return formatter(userData)->entityWithName(name);
}

void QVFormatter::entity_declaration(void* userData, const xmlChar* name, int type, const xmlChar* publicID,
                                     const xmlChar* systemID, xmlChar* content)
{
    xmlSAX2EntityDecl(formatter(userData)->context(), name, type, publicID, systemID, content);
}

void QVFormatter::notation_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                       const xmlChar* systemID)
{
    xmlSAX2NotationDecl(formatter(userData)->context(), name, publicID, systemID);
}

void QVFormatter::attribute_declaration(void* userData, const xmlChar* element, const xmlChar* name, int type,
                                        int def, const xmlChar* defaultValue, xmlEnumerationPtr tree)
{
    xmlSAX2AttributeDecl(formatter(userData)->context(), element, name, type, def, defaultValue, tree);
}

void QVFormatter::element_declaration(void* userData, const xmlChar* name, int type, xmlElementContentPtr content)
{
    xmlSAX2ElementDecl(formatter(userData)->context(), name, type, content);
}

void QVFormatter::unparsed_entity_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                              const xmlChar* systemID, const xmlChar* notationName)
{
    xmlSAX2UnparsedEntityDecl(formatter(userData)->context(), name, publicID, systemID, notationName);
}

void QVFormatter::start_document(void* userData)
{
    xmlSAX2StartDocument(formatter(userData)->context());
}

namespace {

// Whether the parse leaves anything but white space of its text unread: libxml2 ends a
// document whose last characters it cannot take (one character after the root element, a
// "<" at the end) with an error and without them.
bool leavesTextUnread(xmlParserCtxtPtr ctxt)
{
    const xmlParserInputPtr input = ctxt->inputNr > 0 && ctxt->inputTab ? ctxt->inputTab[0] : nullptr;
    if (!input || !input->cur || !input->end)
        return false;
    for (const xmlChar* p = input->cur; p < input->end; ++p) {
        if (!IS_BLANK_CH(*p))
            return true;
    }
    return false;
}

}  // namespace

// libxml2 also reports the end of the document when it gives up early (content after the
// root element, an empty text); the rest of the text would be missing from the tree then.
void QVFormatter::end_document(void* userData)
{
    QVFormatter* self = formatter(userData);
    const xmlParserCtxtPtr ctxt = self->context();
    xmlSAX2EndDocument(ctxt);
    if (ctxt->instate != XML_PARSER_EOF && !leavesTextUnread(ctxt)) {
        self->m_parseCompleted = true;
        return;
    }
    const qint64 column = ctxt->input ? ctxt->input->col : -1;
    const qint64 line = ctxt->input ? self->editorLine(ctxt, ctxt->input->line, column) : -1;
    self->addParseErrorWithKindFileLineColumnMessage(
        QStringLiteral("Format Error"), QString(), line, column,
        QStringLiteral("The document was not formatted: the parse stopped before the end of the text."));
}

void QVFormatter::entity_reference(void* userData, const xmlChar* name)
{
    xmlSAX2Reference(formatter(userData)->context(), name);
}

void QVFormatter::characters(void* userData, const xmlChar* chars, int length)
{
    QVFormatter* self = formatter(userData);
    if (self->m_entityReferenceDepth == 0)
        xmlSAX2Characters(self->context(), chars, length);
}

void QVFormatter::processing_instruction(void* userData, const xmlChar* target, const xmlChar* data)
{
    xmlSAX2ProcessingInstruction(formatter(userData)->context(), target, data);
}

void QVFormatter::comment(void* userData, const xmlChar* text, qint64, qint64)
{
    xmlSAX2Comment(formatter(userData)->context(), text);
}

xmlEntityPtr QVFormatter::get_parameter_entity(void* userData, const xmlChar* name)
{
    return xmlSAX2GetParameterEntity(formatter(userData)->context(), name);
}

void QVFormatter::cdata_block(void* userData, const xmlChar* chars, int length)
{
    xmlSAX2CDataBlock(formatter(userData)->context(), chars, length);
}

// Called where the DOCTYPE ends, to read an external subset: nothing is read. libxml2 has
// noted by then which attributes the internal subset declares with a type other than CDATA,
// and would collapse the blanks in their values in every start tag that follows; forgetting
// them keeps the values as written.
void QVFormatter::external_subset(void* userData, const xmlChar*, const xmlChar*, const xmlChar*)
{
    const xmlParserCtxtPtr ctxt = formatter(userData)->context();
    if (ctxt && ctxt->attsSpecial) {
        xmlHashFree(ctxt->attsSpecial, nullptr);
        ctxt->attsSpecial = nullptr;
    }
}

void QVFormatter::start_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                   const xmlChar* URI, qint64 tagLocation, qint64 tagLength, int namespaceCount,
                                   const xmlChar** namespaces, int attributeCount, int defaultedCount,
                                   const xmlChar** attributes)
{
    QVFormatter* self = formatter(userData);
    if (!enterElement(self->m_depth, *self->m_context, self->m_parseError))
        return;
    TreeBuilder::startElementNs(self->context(), localName, prefix, URI, tagLocation, tagLength, namespaceCount,
                                namespaces, attributeCount, defaultedCount, attributes);
}

void QVFormatter::end_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                                 qint64 tagLocation, qint64 tagLength)
{
    QVFormatter* self = formatter(userData);
    --self->m_depth;
    TreeBuilder::endElementNs(self->context(), localName, prefix, URI, tagLocation, tagLength);
}

void QVFormatter::parse_error(void* userData, xmlErrorPtr error)
{
    void* receiver = QVParseErrors::receiverOfLibXMLError(userData, error);
    if (!receiver)
        return;
    QVFormatter* self = formatter(receiver);
    if (self->concernsProtectedReference(*error))
        return;
    // Recovery from an error may build what no event tells: that text goes through the tree.
    if (self->m_stream && error->level >= XML_ERR_ERROR) {
        self->stopStreaming();
        return;
    }
    xmlError placed = *error;  // shares the strings of libxml2's record
    if (error->ctxt)
        placed.line = int(self->editorLine(static_cast<xmlParserCtxtPtr>(error->ctxt), error->line, error->int2));
    QVParseErrors::addLibXMLError(self->m_parseError, QStringLiteral("Parse Error"), placed);
}

qint64 QVFormatter::editorLine(const xmlParserCtxt* context, qint64 line, qint64 column) const
{
    const bool ownText = m_context && m_lines && context == m_context->context() && context->inputNr <= 1;
    return ownText && line > 0 ? m_lines->lineOfLibxmlLineColumn(line, column) : line;
}

// libxml2 checks namespace names as it reads them; one that holds a protected reference
// (xmlns="&ns_svg;", common in drawings) reads as no URI at all, though the reference may
// well name one: what libxml2 says of such a name does not hold for the document.
bool QVFormatter::concernsProtectedReference(const xmlError& error) const
{
    if (error.domain != XML_FROM_NAMESPACE || m_protectedReference.isEmpty())
        return false;
    for (const char* text : {error.str1, error.str2, error.str3}) {
        if (text && std::strstr(text, m_protectedReference.constData()))
            return true;
    }
    return false;
}

void QVFormatter::begin_entity_expansion(void* userData)
{
    ++formatter(userData)->m_entityReferenceDepth;
}

void QVFormatter::end_entity_expansion(void* userData)
{
    --formatter(userData)->m_entityReferenceDepth;
}
