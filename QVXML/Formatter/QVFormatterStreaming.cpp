// The formatter's parse written while it runs (see QVFormatter.h): the events go to a
// FormatStreamWriter instead of libxml2's tree builder; only the document node and its DOCTYPE
// are built, by the tree builder, as the DOCTYPE is written by libxml2 from its node.
#include "QVXML/Formatter/QVFormatter.h"

#include "QVXML/Formatter/QVFormatterDumpText.h"
#include "QVXML/Formatter/QVFormatterReferenceGuard.h"
#include "platform/libxml/FormatStreamWriter.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/SourceLines.h"

#include <libxml/SAX2.h>
#include <libxml/hash.h>
#include <libxml/parserInternals.h>

using platform::libxml::CallbackTable;
using platform::libxml::FormatDump;
using platform::libxml::FormatStreamWriter;
using platform::libxml::ParserContext;

namespace {

// UTF-16 units of the text converted for the parser at a time.
constexpr qsizetype PieceLength = qsizetype(128) << 10;

// Whether the internal subset declares what the tree builder acts on: an ID attribute (it
// registers the values and reports duplicates) or a default for xml:space (the layout reads
// it from the declaration).
bool declaresWhatTheTreeActsOn(xmlDtdPtr subset)
{
    if (!subset || !subset->attributes)
        return false;
    bool found = false;
    xmlHashScan(
        static_cast<xmlHashTablePtr>(subset->attributes),
        [](void* payload, void* data, const xmlChar*) {
            const auto* attribute = static_cast<const xmlAttribute*>(payload);
            const bool space = xmlStrEqual(attribute->name, BAD_CAST "xml:space")
                || (xmlStrEqual(attribute->name, BAD_CAST "space") && xmlStrEqual(attribute->prefix, BAD_CAST "xml"));
            *static_cast<bool*>(data) |= attribute->atype == XML_ATTRIBUTE_ID || space;
        },
        &found);
    return found;
}

}  // namespace

bool QVFormatter::streamXMLData(const QString& text, const QVFormatterReferenceGuard& guard,
                                std::vector<uint8_t> layout, qsizetype expectedLength)
{
    std::unique_ptr<ParserContext> parser = ParserContext::createPushParser(streamCallbackTable(), this);
    if (!parser)
        return false;
    parser->setReportsPositions(false);
    QVFormatterDumpText output(expectedLength);
    const FormatDump::Writer write = [&output](const char* data, int length) { return output.append(data, length); };
    m_stream = std::make_unique<FormatStreamWriter>(write, m_checkForMarkup, m_indent, std::move(layout));
    m_streamFailed = false;
    m_streamDeclaration = QByteArray();
    m_context = parser.get();
    m_lines = std::make_unique<platform::libxml::SourceLines>(text);
    m_entityReferenceDepth = 0;
    m_depth = 0;
    // The UTF-8 is made a piece at a time, each ending after a ">" (no reference, and no
    // character, is cut), so that the text is never held twice.
    qsizetype at = 0;
    parser->parseUTF8Pieces(
        text,
        [&]() {
            if (at >= text.size())
                return QByteArray();
            qsizetype end = std::min(text.size(), at + PieceLength);
            if (end < text.size()) {
                const qsizetype close = text.lastIndexOf(u'>', end - 1);
                const qsizetype further = close >= at ? close : text.indexOf(u'>', end);
                end = further < 0 ? text.size() : further + 1;
            }
            const QStringView piece = QStringView(text).mid(at, end - at);
            at = end;
            return guard.protectedCount() > 0 ? guard.protectedPart(piece).toUtf8() : piece.toUtf8();
        },
        parseOptions());
    m_context = nullptr;
    const std::exception_ptr exception = parser->exception();
    const platform::libxml::OwnedTree document(parser->takeDocument());
    parser.reset();
    const bool written = m_stream->finish() && !m_streamFailed;
    m_stream.reset();
    if (exception)
        std::rethrow_exception(exception);
    // The declaration was written from the start of the document; the tree's names the
    // encoding the parse ends with.
    if (!written || !m_parseCompleted || !document
        || FormatDump::xmlDeclaration(document.get(), reinterpret_cast<const char*>(document->encoding))
            != m_streamDeclaration)
        return false;
    m_formattedXMLString = output.take();
    return true;
}

void QVFormatter::stopStreaming()
{
    m_streamFailed = true;
    if (m_context)
        m_context->stop();
}

const CallbackTable& QVFormatter::streamCallbackTable()
{
    static const CallbackTable table = [] {
        CallbackTable t = callbackTable();
        t.startDocument = &QVFormatter::stream_start_document;
        t.startElementNs = &QVFormatter::stream_start_element_ns;
        t.endElementNs = &QVFormatter::stream_end_element_ns;
        t.characters = &QVFormatter::stream_characters;
        t.ignorableWhitespace = &QVFormatter::stream_characters;
        t.cdataBlock = &QVFormatter::stream_cdata_block;
        t.reference = &QVFormatter::stream_reference;
        t.comment = &QVFormatter::stream_comment;
        t.processingInstruction = &QVFormatter::stream_processing_instruction;
        t.externalSubset = &QVFormatter::stream_external_subset;
        return t;
    }();
    return table;
}

// The document node is built (the DOCTYPE hangs from it); the XML declaration is written
// from what the parse read of it, the encoding still in the context.
void QVFormatter::stream_start_document(void* userData)
{
    QVFormatter* self = formatter(userData);
    const xmlParserCtxtPtr ctxt = self->context();
    xmlSAX2StartDocument(ctxt);
    if (!ctxt->myDoc) {
        self->stopStreaming();
        return;
    }
    const xmlChar* encoding = ctxt->myDoc->encoding ? ctxt->myDoc->encoding : ctxt->encoding;
    self->m_streamDeclaration = FormatDump::xmlDeclaration(ctxt->myDoc, reinterpret_cast<const char*>(encoding));
    self->m_stream->put(self->m_streamDeclaration.constData(), size_t(self->m_streamDeclaration.size()));
}

void QVFormatter::stream_start_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                          const xmlChar*, qint64, qint64, int namespaceCount,
                                          const xmlChar** namespaces, int attributeCount, int defaultedCount,
                                          const xmlChar** attributes)
{
    QVFormatter* self = formatter(userData);
    if (!enterElement(self->m_depth, *self->m_context, self->m_parseError))
        return;
    self->m_stream->startElement(localName, prefix, namespaceCount, namespaces, attributeCount, defaultedCount,
                                 attributes);
    // More elements than the scan counted: no use reading on.
    if (self->m_stream->failed())
        self->stopStreaming();
}

void QVFormatter::stream_end_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                                        qint64, qint64)
{
    QVFormatter* self = formatter(userData);
    --self->m_depth;
    self->m_stream->endElement(localName, prefix);
}

void QVFormatter::stream_characters(void* userData, const xmlChar* chars, int length)
{
    QVFormatter* self = formatter(userData);
    if (self->m_entityReferenceDepth == 0)
        self->m_stream->characters(chars, length);
}

void QVFormatter::stream_cdata_block(void* userData, const xmlChar* chars, int length)
{
    formatter(userData)->m_stream->cdata(chars, length);
}

void QVFormatter::stream_reference(void* userData, const xmlChar* name)
{
    formatter(userData)->m_stream->reference(name);
}

// Comments and processing instructions of the internal subset belong to the DOCTYPE's node.
void QVFormatter::stream_comment(void* userData, const xmlChar* text, qint64, qint64)
{
    QVFormatter* self = formatter(userData);
    if (self->context()->inSubset)
        xmlSAX2Comment(self->context(), text);
    else
        self->m_stream->comment(text);
}

void QVFormatter::stream_processing_instruction(void* userData, const xmlChar* target, const xmlChar* data)
{
    QVFormatter* self = formatter(userData);
    if (self->context()->inSubset)
        xmlSAX2ProcessingInstruction(self->context(), target, data);
    else
        self->m_stream->processingInstruction(target, data);
}

// The end of the DOCTYPE: its node is complete and is written.
void QVFormatter::stream_external_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                         const xmlChar* systemID)
{
    QVFormatter* self = formatter(userData);
    external_subset(userData, name, externalID, systemID);
    const xmlParserCtxtPtr ctxt = self->context();
    if (!ctxt->myDoc || declaresWhatTheTreeActsOn(ctxt->myDoc->intSubset)) {
        self->stopStreaming();
        return;
    }
    self->m_stream->writeDocumentType(ctxt->myDoc);
}
