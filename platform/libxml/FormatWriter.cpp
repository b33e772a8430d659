#include "platform/libxml/FormatWriter.h"

#include "platform/libxml/FormatRules.h"

#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <utility>

namespace platform::libxml {

namespace {

constexpr size_t BufferSize = 64 * 1024;

// What libxml2's serializer is given for the nodes this writer leaves to it: the options of
// the formatted dump (see FormatDump.cpp), the declaration being the caller's.
constexpr int SaveOptions = XML_SAVE_AS_XML | XML_SAVE_NO_XHTML | XML_SAVE_NO_DECL;

int writeTo(void* context, const char* bytes, int length)
{
    return (*static_cast<const FormatDump::Writer*>(context))(bytes, length) ? length : -1;
}

int closeNothing(void*)
{
    return 0;
}

// libxml2's escapes: text content (<, >, & and CR) and attribute values (those and ", LF, TAB).
const char* textEscape(xmlChar c)
{
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

const char* attributeEscape(xmlChar c)
{
    switch (c) {
    case '\n':
        return "&#10;";
    case '\t':
        return "&#9;";
    case '"':
        return "&quot;";
    default:
        return textEscape(c);
    }
}

}  // namespace

FormatWriter::FormatWriter(const FormatDump::Writer& write, bool checkForMarkup, const QByteArray& indentUnit)
    : m_write(write), m_checkForMarkup(checkForMarkup), m_unit(indentUnit), m_buffer(BufferSize)
{
}

FormatWriter::~FormatWriter()
{
    if (m_libxml2)
        xmlSaveClose(m_libxml2);
}

bool FormatWriter::writeDocument(xmlDocPtr document)
{
    // libxml2's serializer names the output's encoding in the document while it writes (its
    // attribute values then keep their characters); the nodes left to it see the same.
    const xmlChar* const encoding = document->encoding;
    document->encoding = reinterpret_cast<const xmlChar*>("UTF-8");
    for (xmlNodePtr child = document->children; child && !m_failed; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            writeFormatted(child, 0, false);
        else
            writeNode(child);
        if (child->type != XML_XINCLUDE_START && child->type != XML_XINCLUDE_END)
            put('\n');
    }
    document->encoding = encoding;
    flush();
    if (m_libxml2) {
        m_failed |= xmlSaveClose(m_libxml2) < 0;
        m_libxml2 = nullptr;
    }
    return !m_failed;
}

void FormatWriter::writeFormatted(xmlNodePtr element, int level, bool preserve)
{
    preserve = FormatRules::preserves(element, preserve);
    bool hasMarkup = false;
    bool hasText = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        hasMarkup = hasMarkup || FormatRules::isMarkup(child);
        hasText = hasText || FormatRules::isText(child);
    }
    const bool reindents = FormatRules::reindents(preserve, hasMarkup, hasText, m_checkForMarkup);
    // Only xml:space="default" further down can allow changes inside xml:space="preserve".
    if (!reindents && !preserve) {
        writeVerbatim(element);
        return;
    }
    writeStartTag(element);
    if (!element->children)
        return;
    if (reindents) {
        writeReindentedChildren(element, level);
    } else {
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                writeFormatted(child, level + 1, true);
            else
                writeNode(child);
        }
    }
    writeEndTag(element);
}

// Each markup child and each run of text-like children on a line of its own, one level in;
// the runs trimmed at both ends (text nodes left empty are not written). A run that is one
// white-space text node is replaced by the indentation.
void FormatWriter::writeReindentedChildren(xmlNodePtr element, int level)
{
    for (xmlNodePtr child = element->children; child;) {
        if (!FormatRules::isTextLike(child)) {
            writeIndentation(level + 1);
            if (child->type == XML_ELEMENT_NODE)
                writeFormatted(child, level + 1, false);
            else
                writeNode(child);
            child = child->next;
            continue;
        }
        xmlNodePtr last = child;
        while (last->next && FormatRules::isTextLike(last->next))
            last = last->next;
        xmlNodePtr const after = last->next;
        if (child == last && child->type == XML_TEXT_NODE && FormatRules::isBlank(child->content)) {
            child = after;
            continue;
        }
        bool indented = false;
        for (xmlNodePtr node = child; node != after; node = node->next) {
            if (node->type != XML_TEXT_NODE) {
                if (!std::exchange(indented, true))
                    writeIndentation(level + 1);
                writeNode(node);
                continue;
            }
            if (!node->content)
                continue;
            const xmlChar* from = node->content;
            const xmlChar* to = from + std::strlen(reinterpret_cast<const char*>(from));
            if (node == child) {
                while (from < to && xmlIsBlank_ch(*from))
                    ++from;
            }
            if (node == last) {
                while (to > from && xmlIsBlank_ch(to[-1]))
                    --to;
            }
            if (from == to)
                continue;
            if (!std::exchange(indented, true))
                writeIndentation(level + 1);
            if (node->name == xmlStringTextNoenc)
                put(reinterpret_cast<const char*>(from), size_t(to - from));
            else
                writeText(from, size_t(to - from));
        }
        child = after;
    }
    writeIndentation(level);
}

void FormatWriter::writeVerbatim(xmlNodePtr node)
{
    if (node->type != XML_ELEMENT_NODE) {
        writeNode(node);
        return;
    }
    writeStartTag(node);
    if (!node->children)
        return;
    for (xmlNodePtr child = node->children; child; child = child->next)
        writeVerbatim(child);
    writeEndTag(node);
}

void FormatWriter::writeNode(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        writeVerbatim(node);
        return;
    case XML_TEXT_NODE:
        if (!node->content)
            return;
        if (node->name == xmlStringTextNoenc)
            put(node->content);
        else
            writeText(node->content, std::strlen(reinterpret_cast<const char*>(node->content)));
        return;
    case XML_CDATA_SECTION_NODE:
        writeCDATA(node->content);
        return;
    case XML_ENTITY_REF_NODE:
        put('&');
        put(node->name);
        put(';');
        return;
    case XML_COMMENT_NODE:
        if (!node->content)
            return;
        put("<!--", 4);
        put(node->content);
        put("-->", 3);
        return;
    case XML_PI_NODE:
        put("<?", 2);
        put(node->name);
        if (node->content) {
            put(' ');
            put(node->content);
        }
        put("?>", 2);
        return;
    default:
        writeByLibxml2(node);
        return;
    }
}

// "<name", its namespace declarations and attributes, then "/>" when it has no children,
// else ">".
void FormatWriter::writeStartTag(xmlNodePtr element)
{
    put('<');
    if (element->ns && element->ns->prefix) {
        put(element->ns->prefix);
        put(':');
    }
    put(element->name);
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
        writeNamespace(ns);
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        writeAttribute(attribute);
    if (element->children)
        put('>');
    else
        put("/>", 2);
}

void FormatWriter::writeEndTag(xmlNodePtr element)
{
    put("</", 2);
    if (element->ns && element->ns->prefix) {
        put(element->ns->prefix);
        put(':');
    }
    put(element->name);
    put('>');
}

void FormatWriter::writeAttribute(xmlAttrPtr attribute)
{
    put(' ');
    if (attribute->ns && attribute->ns->prefix) {
        put(attribute->ns->prefix);
        put(':');
    }
    put(attribute->name);
    put("=\"", 2);
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            writeAttributeText(child->content);
        } else if (child->type == XML_ENTITY_REF_NODE) {
            put('&');
            put(child->name);
            put(';');
        }
    }
    put('"');
}

// As libxml2 writes a namespace declaration: the name unescaped, in double quotes unless it
// holds one (then in single quotes, or with "&quot;" when it holds both).
void FormatWriter::writeNamespace(xmlNsPtr ns)
{
    if (ns->type != XML_LOCAL_NAMESPACE || !ns->href || xmlStrEqual(ns->prefix, BAD_CAST "xml"))
        return;
    if (ns->prefix) {
        put(" xmlns:", 7);
        put(ns->prefix);
    } else {
        put(" xmlns", 6);
    }
    put('=');
    const char* href = reinterpret_cast<const char*>(ns->href);
    if (!std::strchr(href, '"')) {
        put('"');
        put(ns->href);
        put('"');
    } else if (!std::strchr(href, '\'')) {
        put('\'');
        put(ns->href);
        put('\'');
    } else {
        put('"');
        for (const char* c = href; *c; ++c) {
            if (*c == '"')
                put("&quot;", 6);
            else
                put(*c);
        }
        put('"');
    }
}

void FormatWriter::writeText(const xmlChar* text, size_t length)
{
    const xmlChar* run = text;
    const xmlChar* const end = text + length;
    for (const xmlChar* c = text; c < end; ++c) {
        if (const char* escape = textEscape(*c)) {
            put(reinterpret_cast<const char*>(run), size_t(c - run));
            put(escape, std::strlen(escape));
            run = c + 1;
        }
    }
    put(reinterpret_cast<const char*>(run), size_t(end - run));
}

void FormatWriter::writeAttributeText(const xmlChar* text)
{
    if (!text)
        return;
    const xmlChar* run = text;
    const xmlChar* c = text;
    for (; *c; ++c) {
        if (const char* escape = attributeEscape(*c)) {
            put(reinterpret_cast<const char*>(run), size_t(c - run));
            put(escape, std::strlen(escape));
            run = c + 1;
        }
    }
    put(reinterpret_cast<const char*>(run), size_t(c - run));
}

// A "]]>" in the content ends one section after its "]]" and the next section starts with ">".
void FormatWriter::writeCDATA(const xmlChar* text)
{
    if (!text || !*text) {
        put("<![CDATA[]]>", 12);
        return;
    }
    const xmlChar* start = text;
    const xmlChar* end = text;
    for (; *end; ++end) {
        if (end[0] == ']' && end[1] == ']' && end[2] == '>') {
            end += 2;
            put("<![CDATA[", 9);
            put(reinterpret_cast<const char*>(start), size_t(end - start));
            put("]]>", 3);
            start = end;
        }
    }
    if (start != end) {
        put("<![CDATA[", 9);
        put(reinterpret_cast<const char*>(start), size_t(end - start));
        put("]]>", 3);
    }
}

void FormatWriter::writeIndentation(int level)
{
    while (int(m_indentations.size()) <= level)
        m_indentations.push_back('\n' + m_unit.repeated(qsizetype(m_indentations.size())));
    const QByteArray& line = m_indentations[size_t(level)];
    put(line.constData(), size_t(line.size()));
}

void FormatWriter::writeByLibxml2(xmlNodePtr node)
{
    flush();
    if (m_failed)
        return;
    if (!m_libxml2) {
        m_libxml2 = xmlSaveToIO(&writeTo, &closeNothing, const_cast<FormatDump::Writer*>(&m_write), "UTF-8",
                                SaveOptions);
        if (!m_libxml2) {
            m_failed = true;
            return;
        }
    }
    m_failed |= xmlSaveTree(m_libxml2, node) < 0 || xmlSaveFlush(m_libxml2) < 0;
}

void FormatWriter::put(const char* bytes, size_t length)
{
    if (length > m_buffer.size() - m_used) {
        flush();
        // A piece larger than the buffer goes out as it is.
        for (; length >= m_buffer.size() && !m_failed; bytes += BufferSize, length -= BufferSize)
            m_failed = !m_write(bytes, int(BufferSize));
        if (m_failed)
            return;
    }
    std::memcpy(m_buffer.data() + m_used, bytes, length);
    m_used += length;
}

void FormatWriter::put(const xmlChar* text)
{
    if (text)
        put(reinterpret_cast<const char*>(text), std::strlen(reinterpret_cast<const char*>(text)));
}

void FormatWriter::put(char c)
{
    if (m_used == m_buffer.size())
        flush();
    m_buffer[m_used++] = c;
}

void FormatWriter::flush()
{
    if (m_used > 0 && !m_failed && !m_write(m_buffer.data(), int(m_used)))
        m_failed = true;
    m_used = 0;
}

}  // namespace platform::libxml
