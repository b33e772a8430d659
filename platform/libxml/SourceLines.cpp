#include "platform/libxml/SourceLines.h"

#include "platform/text/LineEnds.h"

#include <libxml/SAX2.h>

#include <algorithm>
#include <climits>

namespace platform::libxml {

void SourceLines::index() const
{
    if (m_indexed)
        return;
    m_indexed = true;
    const QStringView text(m_text);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = lineEndLengthAt(text, i);
        if (end == 0) {
            ++i;
            continue;
        }
        i += end;
        if (text[i - 1] == u'\n')
            m_afterLineFeeds.push_back(i);
        m_lineStarts.push_back(i);
    }
}

qsizetype SourceLines::locationOfLibxmlLineColumn(qint64 line, qint64 column) const
{
    index();
    if (line <= 0 || quint64(line - 1) > m_afterLineFeeds.size())
        return -1;
    qsizetype location = line == 1 ? 0 : m_afterLineFeeds[size_t(line - 2)];
    const qsizetype lineEnd =
        quint64(line - 1) < m_afterLineFeeds.size() ? m_afterLineFeeds[size_t(line - 1)] - 1 : m_text.size();
    // A column counts characters: a surrogate pair is one.
    for (qint64 c = 1; c < column && location < lineEnd; ++c)
        location += m_text[location].isHighSurrogate() && location + 1 < lineEnd ? 2 : 1;
    return location;
}

qint64 SourceLines::lineOfLocation(qsizetype location) const
{
    index();
    // Lines started at or before `location`; a pair's LF lies after a location between it and its CR.
    return 1 + qint64(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), location) - m_lineStarts.begin());
}

qint64 SourceLines::lineOfLibxmlLineColumn(qint64 line, qint64 column) const
{
    const qsizetype location = locationOfLibxmlLineColumn(line, column);
    return location < 0 ? line : lineOfLocation(location);
}

namespace {

thread_local NodeLineScope* t_innermost = nullptr;

}  // namespace

NodeLineScope::NodeLineScope(xmlParserCtxtPtr context, const QByteArray& bytes)
    : m_context(context), m_bytes(bytes), m_outer(t_innermost)
{
    if (!m_context || !m_context->sax || !m_context->sax->startElementNs)
        return;
    m_previous = m_context->sax->startElementNs;
    if (m_previous == &NodeLineScope::startElementNs)  // a scope over the same context already
        m_previous = m_outer ? m_outer->m_previous : &xmlSAX2StartElementNs;
    m_context->sax->startElementNs = &NodeLineScope::startElementNs;
    t_innermost = this;
}

NodeLineScope::~NodeLineScope()
{
    if (!m_previous)
        return;
    m_context->sax->startElementNs =
        m_outer && m_outer->m_context == m_context ? &NodeLineScope::startElementNs : m_previous;
    t_innermost = m_outer;
}

bool NodeLineScope::isNumberingAnElement()
{
    return t_innermost && t_innermost->m_inElement;
}

void NodeLineScope::startElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                                   int namespaceCount, const xmlChar** namespaces, int attributeCount,
                                   int defaultedCount, const xmlChar** attributes)
{
    NodeLineScope* const scope = t_innermost;
    const startElementNsSAX2Func previous = scope ? scope->m_previous : &xmlSAX2StartElementNs;
    // libxml2 gives the new element, and every problem raised while it is made (an attribute
    // default, a duplicate ID), the line of the input that reads it: that line is the editor's
    // for the length of the call. The input of the context that reads it: the scope's own or
    // the one libxml2 makes for an entity's replacement text (whose user data it is).
    auto* const reader = static_cast<xmlParserCtxtPtr>(context);
    const xmlParserInputPtr own = reader ? reader->input : nullptr;
    // Where the document's own input stands: after the start tag, or after the reference
    // whose replacement text is being read.
    const xmlParserInputPtr document = scope && scope->m_context->inputNr > 0 ? scope->m_context->inputTab[0] : nullptr;
    if (!own || !document || !document->base || !document->cur) {
        previous(context, localName, prefix, URI, namespaceCount, namespaces, attributeCount, defaultedCount,
                 attributes);
        return;
    }
    const qint64 offset = qint64(document->consumed) + qint64(document->cur - document->base);
    const int libxmlLine = own->line;
    own->line = int(std::min<qint64>(scope->lineAtByte(offset), INT_MAX));
    scope->m_inElement = true;
    previous(context, localName, prefix, URI, namespaceCount, namespaces, attributeCount, defaultedCount, attributes);
    scope->m_inElement = false;
    own->line = libxmlLine;
}

qint64 NodeLineScope::lineAtByte(qint64 offset)
{
    if (offset < m_cursor) {
        m_cursor = 0;
        m_line = 1;
    }
    offset = std::min<qint64>(offset, m_bytes.size());
    // The rule of LineEnds.h over UTF-8: LF, CR (a CR before an LF counts at the LF), NEL
    // (C2 85), LS and PS (E2 80 A8, E2 80 A9).
    const auto byte = [&](qint64 i) { return i < m_bytes.size() ? quint8(m_bytes[i]) : 0; };
    while (m_cursor < offset) {
        const quint8 b = byte(m_cursor);
        qint64 length = 1;
        bool ends = false;
        if (b == '\n') {
            ends = true;
        } else if (b == '\r') {
            ends = byte(m_cursor + 1) != '\n';
        } else if (b == 0xC2 && byte(m_cursor + 1) == 0x85) {
            ends = true;
            length = 2;
        } else if (b == 0xE2 && byte(m_cursor + 1) == 0x80
                   && (byte(m_cursor + 2) == 0xA8 || byte(m_cursor + 2) == 0xA9)) {
            ends = true;
            length = 3;
        }
        m_cursor += length;
        if (ends)
            ++m_line;
    }
    return m_line;
}

}  // namespace platform::libxml
