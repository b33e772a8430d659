// Comments, processing instructions, the XML declaration, the end of the document type
// declaration and libxml2's structured errors.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Parser/QVParseErrors.h"
#include "platform/UTF8Text.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/SourceLines.h"

using platform::Range;

namespace {

QString fromUTF8(const xmlChar* text)
{
    return text ? platform::stringFromUTF8(text) : QString();
}

}  // namespace

void QVParserLibXML::comment(void* userData, const xmlChar* text, qint64 location, qint64 length)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (!parser->versionCheckPasses() || !parser->flushElementText())
            return;
        const QVXMLNodePtr node =
            QVXMLNodeFactory(parser->m_document.get()).comment(reinterpret_cast<const char*>(text));
        Range range{platform::NotFound, 0};
        if (!parser->insideExpansion() && parser->readingParsedText()) {
            if (location != -1 && length != -1) {
                range = Range{quint64(location), quint64(length)};
            } else {
                // From its "<!--" to the consumed position, just after its "-->".
                const qint64 consumed = qMin<qint64>(parser->consumedPosition(), parser->m_XMLString.size());
                const qint64 start = parser->lastIndexOfBetween(QStringLiteral("<!--"), 0, consumed);
                if (start >= 0)
                    range = Range{quint64(start), quint64(consumed - start)};
            }
        }
        node->setRangeUnadjustedForDocument(range, parser->m_document.get());
        parser->addChildToParent(node);
        ++parser->m_nodeCount;
    });
}

void QVParserLibXML::processing_instruction(void* userData, const xmlChar* target, const xmlChar* data)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        // No version check of its own: after a change the flush stops the parse, and this
        // one instruction is still recorded.
        parser->flushElementText();
        const std::optional<QString> value = data ? std::optional<QString>(fromUTF8(data)) : std::nullopt;
        const QVXMLNodePtr node = QVXMLNodeFactory(parser->m_document.get())
                                      .processingInstruction(reinterpret_cast<const char*>(target),
                                                             reinterpret_cast<const char*>(data));
        Range range = parser->eventRange();
        if (range.isNotFound() && !parser->insideExpansion() && parser->readingParsedText()) {
            // From its "<?" to the consumed position, just after its "?>".
            const qint64 consumed = qMin<qint64>(parser->consumedPosition(), parser->m_XMLString.size());
            const qint64 start = parser->lastIndexOfBetween(QStringLiteral("<?"), 0, consumed);
            if (start >= 0)
                range = Range{quint64(start), quint64(consumed - start)};
        }
        node->setRangeUnadjustedForDocument(range, parser->m_document.get());
        ++parser->m_nodeCount;
        if (const std::optional<QMap<QString, QString>> pairs = parseAttributes(value)) {
            // Pseudo-attributes belong to no document: lean while the document is built so (they
            // are many where every chapter carries an instruction), else as
            // QVXMLNode::attributeWithNameStringValue makes them.
            const bool lean = parser->m_document && parser->m_document->leanStrings();
            const QVXMLNodeFactory factory(lean ? parser->m_document.get() : nullptr);
            QVXMLNodeArray attributes;
            attributes.reserve(pairs->size());
            for (auto it = pairs->cbegin(); it != pairs->cend(); ++it) {
                const QByteArray name = it.key().toUtf8();
                const QByteArray pseudoValue = it.value().toUtf8();
                attributes.push_back(factory.attribute(name.constData(), pseudoValue.constData(), pseudoValue.size()));
            }
            node->setAttributes(attributes);
        }
        parser->addChildToParent(node);
    });
}

// The XML declaration as the document's version, encoding and standalone values, and as a
// processing instruction outside the tree, over {0, consumed} (the consumed position stands
// at the declaration's end when the document starts, at 0 without one).
void QVParserLibXML::xmlDeclaration()
{
    const xmlParserCtxtPtr context = m_context ? m_context->context() : nullptr;
    if (!context || !m_document)
        return;
    QString data;
    if (context->version) {
        const QString version = fromUTF8(context->version);
        data += QStringLiteral(" version=\"%1\"").arg(version);
        m_document->setVersion(version);
    }
    if (context->encoding) {
        const QString encoding = fromUTF8(context->encoding);
        data += QStringLiteral(" encoding=\"%1\"").arg(encoding);
        m_document->setCharacterEncoding(encoding);
    }
    if (context->standalone != -2) {
        m_document->setStandalone(context->standalone == 1);
        data += QStringLiteral(" standalone=\"%1\"").arg(context->standalone == 1 ? "yes" : "no");
    }
    const qint64 consumed = consumedPosition();
    if (consumed <= 0)
        return;
    const QVXMLNodePtr declaration = QVXMLNode::processingInstructionWithNameStringValue(QStringLiteral("xml"), data);
    declaration->setRangeUnadjustedForDocument(Range{0, quint64(consumed)}, m_document.get());
    m_document->setXMLProcessingInstruction(declaration);
    QVXMLNode::setDocumentForProcessingInstruction(m_document.get(), declaration.get());
}

// The end of a DOCTYPE: the DTD node's range runs through the declaration's closing ">",
// and new children go to the document again.
void QVParserLibXML::closeDocumentType()
{
    auto* DTD = QVXMLNodeAs<QVXMLDTD>(m_parent);
    if (!DTD)
        return;
    const Range whole = eventRange();
    if (!whole.isNotFound()) {
        DTD->setRangeUnadjustedForDocument(whole, m_document.get());
    } else {
        const Range range = DTD->rangeAdjustedForDocument(nullptr);
        const qint64 gt = range.isNotFound() ? -1
                                             : lastIndexOfBetween(QStringLiteral(">"), qint64(range.location),
                                                                  consumedPosition());
        if (gt >= 0)
            DTD->setRangeUnadjustedForDocument(Range{range.location, quint64(gt) + 1 - range.location},
                                               m_document.get());
    }
    m_parent = m_document.get();
}

void QVParserLibXML::parse_error(void* userData, xmlErrorPtr error)
{
    void* const receiver = QVParseErrors::receiverOfLibXMLError(userData, error);
    if (!receiver)
        return;
    guarded(receiver, OnException::StopParse, [&](QVParserLibXML* parser) {
        // libxml2 stops a runaway entity with this error: the pending text holds a cut-off
        // expansion, not what the reference means.
        if (error->code == XML_ERR_ENTITY_LOOP)
            parser->dropPendingText();
        xmlError placed = *error;  // shares the strings of libxml2's record
        QByteArray file;
        parser->placeErrorInExpansion(placed, file);
        parser->placeErrorOnEditorLine(placed);
        QVParseErrors::addLibXMLError(parser->m_parseError, QVParseErrors::kindForLevel(error->level), placed);
    });
}

// libxml2 reads an entity's replacement text on a context of its own, from memory: an error
// found there carries no file and a line and column inside that text (line 1, mostly), which
// is no place in the document. Such an error is placed at the reference that brought the
// text in (the outermost one, as every node of the replacement text is). Errors of the
// document's own input, of a parameter entity or of an external DTD keep their places.
void QVParserLibXML::placeErrorInExpansion(xmlError& error, QByteArray& file) const
{
    const xmlParserCtxtPtr document = m_context ? m_context->context() : nullptr;
    if (!document || !error.ctxt || error.ctxt == document || !insideExpansion() || error.file)
        return;
    qint64 line = -1;
    qint64 column = -1;
    if (!lineColumnForRange(&line, &column, Range{m_outerEntityReferenceLocation, 0}))
        return;
    error.line = int(line);
    error.int2 = int(column);
    file = m_URL.absoluteString().toUtf8();
    error.file = file.isEmpty() ? nullptr : file.data();
}

void QVParserLibXML::placeErrorOnEditorLine(xmlError& error)
{
    const xmlParserCtxtPtr document = m_context ? m_context->context() : nullptr;
    if (!document || error.ctxt != document || document->inputNr > 1 || error.line <= 0)
        return;
    error.line = int(editorLine(error.line, error.int2));
}

qint64 QVParserLibXML::editorLine(qint64 line, qint64 column)
{
    if (!m_sourceLines || !m_sourceLinesText.isSharedWith(m_XMLString)) {
        m_sourceLinesText = m_XMLString;
        m_sourceLines = std::make_shared<platform::libxml::SourceLines>(m_XMLString);
    }
    return m_sourceLines->lineOfLibxmlLineColumn(line, column);
}
