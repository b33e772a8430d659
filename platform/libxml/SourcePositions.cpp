#include "platform/libxml/SourcePositions.h"

#include <libxml/chvalid.h>

#include <cstring>

namespace platform::libxml {

namespace {

// Characters that cannot stand between "&" and ";" of a reference.
bool endsReferenceName(char c)
{
    return xmlIsBlank_ch(c) || c == '&' || c == ';' || c == '<' || c == '>' || c == '"' || c == '\'';
}

}  // namespace

void SourcePositions::reset(const QString& text)
{
    resetUTF8(text.toUtf8());
}

void SourcePositions::resetUTF8(QByteArray utf8)
{
    m_utf8 = std::move(utf8);
    // The conversion reserves three bytes a character; this copy lives as long as the parse.
    m_utf8.squeeze();
    m_cursor = CharacterCursor(m_utf8.constData(), m_utf8.size());
    m_lastEnd = 0;
    m_declaration = {};
    m_declarationKeyword.clear();
    m_doctype = -1;
    m_startTag = {};
}

Range SourcePositions::range(const Span& span)
{
    if (!span.isValid() || span.end > size())
        return Range{};
    const qint64 start = utf16Index(span.start);
    return Range{quint64(start), quint64(utf16Index(span.end) - start)};
}

// memrchr rather than a loop over at(): the search runs back over a whole start tag (its
// attributes included) for every element.
qint64 SourcePositions::lastOpeningBracket(qint64 last) const
{
    const qint64 from = qMax<qint64>(m_lastEnd, 0);
    last = qMin(last, size() - 1);
    if (last < from)
        return -1;
    const void* found = memrchr(m_utf8.constData() + from, '<', size_t(last - from + 1));
    return found ? static_cast<const char*>(found) - m_utf8.constData() : -1;
}

bool SourcePositions::hasAt(qint64 i, const char* text) const
{
    const qint64 n = qint64(std::strlen(text));
    return i >= 0 && i + n <= size() && std::memcmp(m_utf8.constData() + i, text, size_t(n)) == 0;
}

qint64 SourcePositions::find(const char* needle, qint64 from, qint64 before) const
{
    const qint64 found = m_utf8.indexOf(needle, qMax<qint64>(0, from));
    return found >= 0 && found < before ? found : -1;
}

SourcePositions::Span SourcePositions::advance(Span span)
{
    if (span.isValid() && span.end > m_lastEnd)
        m_lastEnd = span.end;
    return span;
}

SourcePositions::Span SourcePositions::startTag(qint64 consumed, std::vector<StartTagLexer::Attribute>& attributes)
{
    attributes.clear();
    // The tag begins after the last construct found, which bounds the search.
    const qint64 lt = lastOpeningBracket(qMin(consumed, size() - 1));
    if (lt < 0)
        return {};
    qint64 end = StartTagLexer::lex(m_utf8.constData(), size(), lt, attributes);
    if (end < 0) {
        // Not a tag the lexer understands (recovery mode): end at the read position.
        end = consumed;
        if (at(end) == '/')
            ++end;
        if (at(end) == '>')
            ++end;
    }
    m_startTag = advance({lt, end});
    return m_startTag;
}

void SourcePositions::attributeRanges(const xmlChar** names, const std::vector<StartTagLexer::Attribute>& lexed,
                                      std::vector<AttributeRange>& ranges)
{
    ranges.clear();
    if (!names)
        return;
    std::vector<char>& used = m_attributeUsed;  // kept between tags: no allocation per element
    used.assign(lexed.size(), 0);
    size_t next = 0;  // attributes usually come in source order
    for (int i = 0; names[i]; i += 2) {
        const auto* name = reinterpret_cast<const char*>(names[i]);
        const qint64 nameLength = qint64(std::strlen(name));
        AttributeRange range;
        for (size_t k = 0; k < lexed.size(); ++k) {
            const size_t j = (next + k) % lexed.size();
            const StartTagLexer::Attribute& a = lexed[j];
            if (used[j] || a.nameEnd - a.nameStart != nameLength
                || std::memcmp(m_utf8.constData() + a.nameStart, name, size_t(nameLength)) != 0)
                continue;
            used[j] = 1;
            next = j + 1;
            const qint64 start = utf16Index(a.nameStart);
            range = {start, utf16Index(a.end) - start};
            break;
        }
        ranges.push_back(range);
    }
}

SourcePositions::Span SourcePositions::endTag(qint64 consumed)
{
    if (at(consumed - 1) != '>')
        return {};
    // An empty-element tag ends where its start event's tag ended.
    if (m_startTag.isValid() && consumed == m_startTag.end)
        return m_startTag;
    const qint64 lt = lastOpeningBracket(consumed - 1);
    return lt < 0 ? Span{} : advance({lt, consumed});
}

SourcePositions::Span SourcePositions::comment(qint64 consumed)
{
    if (!hasAt(consumed - 3, "-->"))
        return {};
    // A comment holds no "--", so the last "--" before the closing one is the opening's.
    for (qint64 k = consumed - 5; k >= 2; --k) {
        if (at(k) == '-' && at(k + 1) == '-')
            return hasAt(k - 2, "<!") ? advance({k - 2, consumed}) : Span{};
    }
    return {};
}

qint64 SourcePositions::matchBack(qint64 end, const xmlChar* chars, qint64 length) const
{
    // libxml2 hands over CR LF and a lone CR as LF; everything else is as written.
    qint64 i = end;
    for (qint64 j = length - 1; j >= 0; --j) {
        const char c = char(chars[j]);
        if (c == '\n') {
            if (at(i - 1) == '\n') {
                --i;
                if (at(i - 1) == '\r')
                    --i;
            } else if (at(i - 1) == '\r') {
                --i;
            } else {
                return -1;
            }
        } else if (i > 0 && at(i - 1) == c) {
            --i;
        } else {
            return -1;
        }
    }
    return i;
}

SourcePositions::Span SourcePositions::processingInstruction(qint64 consumed, const xmlChar* target,
                                                             const xmlChar* data)
{
    if (!hasAt(consumed - 2, "?>") || !target)
        return {};
    qint64 i = consumed - 2;
    if (data) {
        i = matchBack(i, data, qint64(std::strlen(reinterpret_cast<const char*>(data))));
        if (i < 0)
            return {};
    }
    while (i > 0 && xmlIsBlank_ch(at(i - 1)))
        --i;
    const qint64 targetLength = qint64(std::strlen(reinterpret_cast<const char*>(target)));
    i -= targetLength;
    if (i < 2 || std::memcmp(m_utf8.constData() + i, target, size_t(targetLength)) != 0 || !hasAt(i - 2, "<?"))
        return {};
    return advance({i - 2, consumed});
}

qint64 SourcePositions::referenceStart(qint64 consumed) const
{
    if (at(consumed - 1) != ';')
        return -1;
    for (qint64 i = consumed - 2; i >= 0; --i) {
        if (at(i) == '&')
            return i < consumed - 2 ? i : -1;
        if (endsReferenceName(at(i)))
            return -1;
    }
    return -1;
}

SourcePositions::Span SourcePositions::characters(qint64 chunkOffset, const xmlChar* chars, int length,
                                                  qint64 consumed)
{
    if (chunkOffset >= 0) {
        qint64 start = chunkOffset;
        // libxml2 steps over the CR of a CR LF pair between two chunks.
        if (length > 0 && at(start) == '\n' && at(start - 1) == '\r')
            --start;
        return advance({start, chunkOffset + length});
    }
    // A decoded copy ends at the read offset: either a reference as written (raw character
    // data holds no "&", so "&...;" just before the offset is the reference) or a run of
    // character data that libxml2 copied.
    const qint64 amp = referenceStart(consumed);
    if (amp >= 0)
        return advance({amp, consumed});
    const qint64 start = matchBack(consumed, chars, length);
    return start < 0 ? Span{} : advance({start, consumed});
}

SourcePositions::Span SourcePositions::cdataSection(qint64 contentOffset, int length, qint64 consumed)
{
    if (contentOffset < 0 && length == 0)
        contentOffset = consumed;
    if (contentOffset < 0 || !hasAt(contentOffset - 9, "<![CDATA[") || !hasAt(contentOffset + length, "]]>"))
        return {};
    return advance({contentOffset - 9, contentOffset + length + 3});
}

SourcePositions::Span SourcePositions::reference(qint64 consumed)
{
    const qint64 amp = referenceStart(consumed);
    return amp < 0 ? Span{} : advance({amp, consumed});
}

qint64 SourcePositions::declarationEnd(qint64 start) const
{
    for (qint64 i = start; i < size(); ++i) {
        const char c = at(i);
        if (c == '"' || c == '\'') {
            const qint64 close = m_utf8.indexOf(c, i + 1);
            if (close < 0)
                return -1;
            i = close;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

SourcePositions::Span SourcePositions::declaration(const char* keyword, qint64 consumed)
{
    if (m_declaration.isValid() && m_declarationKeyword == keyword && m_declaration.start < consumed
        && consumed <= m_declaration.end)
        return m_declaration;
    // Text skipped between constructs (white space, parameter-entity references, ignored
    // sections) may contain the keyword; the right one is the first that reaches the offset.
    for (qint64 from = m_lastEnd;;) {
        const qint64 start = find(keyword, from, consumed);
        if (start < 0)
            return {};
        const qint64 end = declarationEnd(start);
        if (end >= consumed) {
            m_declaration = {start, end};
            m_declarationKeyword = keyword;
            return advance(m_declaration);
        }
        from = start + 1;
    }
}

SourcePositions::Span SourcePositions::doctypeStart(qint64 consumed)
{
    m_doctype = find("<!DOCTYPE", m_lastEnd, consumed);
    return m_doctype < 0 ? Span{} : advance({m_doctype, consumed});
}

SourcePositions::Span SourcePositions::doctypeEnd(qint64 consumed)
{
    if (m_doctype < 0 || at(consumed - 1) != '>')
        return {};
    return advance({m_doctype, consumed});
}

}  // namespace platform::libxml
