/*
 * Turns messages of libxml2 and libxslt into entries of an accumulated error record. Text from
 * libxslt arrives through xsltCollectError, gathers in a QVLibXSLTMessages with the first line
 * number known for it, and becomes one entry when flushed. Structured errors come through
 * parse_error, which finds the record from the parser context and corrects the line, or straight
 * through QVLibXSLTRecordError. Both routes end in QVLibXSLTAddEntry.
 */
#include "QVXML/Transform/QVLibXSLTMessages.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLError.h"
#include "platform/libxml/ErrorReport.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/SourceLines.h"

#include <QRegularExpression>

#include <libxslt/xsltInternals.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The parser context of an error, as libxml2's own reporter takes it: only the domains whose
// errors are raised with one.
xmlParserCtxtPtr parserContextOf(const xmlError* error)
{
    // The context is an untyped pointer whose real type depends on the domain, so casting it for
    // other domains could treat some other object as a parser context.
    switch (error->domain) {
    case XML_FROM_PARSER:
    case XML_FROM_HTML:
    case XML_FROM_DTD:
    case XML_FROM_NAMESPACE:
    case XML_FROM_IO:
    case XML_FROM_VALID:
        return static_cast<xmlParserCtxtPtr>(error->ctxt);
    default:
        return nullptr;
    }
}

// The line named by the heading libxslt writes before a message it can place.
qint64 headingLine(const QByteArray& text)
{
    static const QRegularExpression heading(QStringLiteral("^[a-z ]*error: file .* line (\\d+)( element .*)?$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

void QVLibXSLTMessages::append(const char* text)
{
    if (!text || !*text)
        return;
    m_text.append(text);
    // The first line found is kept until the flush, so later messages don't move the entry.
    if (m_line >= 0)
        return;
    // Searches all the text collected so far, since a heading may arrive in several pieces.
    m_line = headingLine(m_text);
    if (m_line < 0 && m_context && m_context->inst)
        m_line = xmlGetLineNo(m_context->inst);
}

void QVLibXSLTMessages::flushInto(platform::Error* error)
{
    if (m_text.isEmpty())
        return;
    QVLibXSLTAddEntry(error, text(), m_line, -1);
    m_text.clear();
    // Without this reset the next entry would inherit the line of the one just written.
    m_line = -1;
}

void xsltCollectError(void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // The first pass only measures, and it uses up its argument list, so it works on a copy and
    // leaves the original for the second pass.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        QByteArray text(length, '\0');
        // The size counts the closing NUL, for which QByteArray keeps a byte beyond its length:
        // "line %d" with 42 measures 7 and writes 8 bytes.
        std::vsnprintf(text.data(), size_t(length) + 1, format, arguments);
        static_cast<QVLibXSLTMessages*>(context)->append(text.constData());
    }
    va_end(arguments);
}

void QVLibXSLTAddEntry(platform::Error* place, const QString& text, qint64 line, qint64 column)
{
    const QByteArray message = text.toUtf8();
    const platform::Error single =
        QVXMLErrorUserInfoError("", nullptr, line > 0 ? line : -1, column > 0 ? column : -1, message.constData());
    const QString lineText = QVXMLErrorLineText("", nullptr, -1, -1, message.constData());
    if (!place) {
        QVXMLError::XMLErrorWithKindFileLineColMessageError("", nullptr, -1, -1, message.constData(), nullptr);
        return;
    }
    // The first entry creates the record; later ones are appended to it.
    if (place->isNull())
        *place = xml_error_accumulated(single, lineText);
    else
        xml_error_append(single, lineText, *place);
}

void QVLibXSLTRecordError(const xmlError* error, platform::Error* place)
{
    if (!error)
        return;
    const QString report = platform::libxml::ErrorReport::text(error, parserContextOf(error));
    // libxml2 keeps the column of an error in int2, with 0 when it has none.
    QVLibXSLTAddEntry(place, report, error->line, error->int2);
}

void parse_error(void*, xmlErrorPtr error)
{
    const char* missing = nullptr;
    void* place = nullptr;
    if (!error)
        missing = "error";
    else if (!error->ctxt)
        missing = "error->ctxt";
    else if (!(place = platform::libxml::ParserContext::quorvelData(error->ctxt)))
        missing = "error->ctxt->quorvelData";
    if (missing) {
        QVLogFunction(QVLogLevelError, "%s is NULL!", missing);
        return;
    }
    // The cast is unchecked, so the context's quorvelData must point to a QVLibXSLTReading that is
    // still alive.
    auto* const reading = static_cast<QVLibXSLTReading*>(place);
    xmlError placed = *error;  // shares the strings of libxml2's record
    // libxml2 counts lines by LF alone; a problem raised while an element is made carries
    // the editor's line already (NodeLineScope).
    const bool ownInput = error->ctxt == reading->context && reading->context->inputNr <= 1;
    // With more than one input on the stack the parser is inside an entity, whose line numbers
    // don't refer to the text behind `lines`, so they stay as reported.
    if (ownInput && !platform::libxml::NodeLineScope::isNumberingAnElement())
        placed.line = int(reading->lines->lineOfLibxmlLineColumn(error->line, error->int2));
    QVLibXSLTRecordError(&placed, reading->error);
}
