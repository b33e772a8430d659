/*
 * Collects output in one buffer and passes it to the caller's writer when the buffer is full, when
 * libxml2 has to write a node, and at the end. The put methods add escapes and delimiters and copy
 * bytes in; flush and putLong hand them on. A refused write sets m_failed, which is not cleared
 * again: later bytes are dropped, so callers may go on writing and ask once, through finish or
 * failed. The writer is held by reference and must outlive the object.
 */
#include "platform/libxml/FormatOutput.h"

#include <cstring>

namespace platform::libxml {

namespace {

// Also the step of the loop in putLong, which compares with m_buffer.size(): the buffer must keep
// exactly this size. It has to fit an int, the length type the writer takes.
constexpr size_t BufferSize = 64 * 1024;

// What libxml2's serializer is given for the nodes left to it: the options of the formatted
// dump (see FormatDump.cpp), the declaration being the caller's.
constexpr int SaveOptions = XML_SAVE_AS_XML | XML_SAVE_NO_XHTML | XML_SAVE_NO_DECL;

// The context is the address of m_write. Returning -1 makes libxml2 report the refusal, which
// putByLibxml2 and finish turn into m_failed.
int writeToWriter(void* context, const char* bytes, int length)
{
    return (*static_cast<const FormatDump::Writer*>(context))(bytes, length) ? length : -1;
}

// The writer belongs to the caller, so closing the serializer ends nothing here; 0 means success.
int closeNoWriter(void*)
{
    return 0;
}

// Null means the byte is written as it is. A bare CR would be read back as LF, since XML parsers
// normalize line ends, hence the character reference.
const char* textEscape(xmlChar c)
{
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

// LF and TAB are escaped on top of the text set because a parser turns them into spaces when it
// normalizes an attribute value.
const char* attributeEscape(xmlChar c)
{
    switch (c) {
    case '\n': return "&#10;";
    case '\t': return "&#9;";
    case '"': return "&quot;";
    default: return textEscape(c);
    }
}

}  // namespace

FormatOutput::FormatOutput(const FormatDump::Writer& write, const QByteArray& indentUnit)
    : m_write(write), m_unit(indentUnit), m_buffer(BufferSize)
{}

// Only a serializer that finish has not closed is ended here. Bytes still in the buffer are not
// written, so finish must be called for complete output.
FormatOutput::~FormatOutput()
{
    if (m_libxml2)
        xmlSaveClose(m_libxml2);
}

// More than the buffer has room for.
void FormatOutput::putLong(const char* bytes, size_t length)
{
    // Earlier bytes go out first to keep the order, and the buffer is then empty. With 150,000
    // bytes, the loop writes two pieces of 65,536 and the remaining 18,928 are copied into the
    // buffer.
    flush();
    // A piece larger than the buffer goes out as it is.
    for (; length >= m_buffer.size() && !m_failed; bytes += BufferSize, length -= BufferSize)
        m_failed = !m_write(bytes, int(BufferSize));
    if (m_failed)
        return;
    std::memcpy(m_buffer.data() + m_used, bytes, length);
    m_used += length;
}

void FormatOutput::put(const xmlChar* text)
{
    if (text)
        put(reinterpret_cast<const char*>(text), std::strlen(reinterpret_cast<const char*>(text)));
}

void FormatOutput::putQualifiedName(const xmlChar* prefix, const xmlChar* name)
{
    if (prefix) {
        put(prefix);
        put(':');
    }
    put(name);
}

void FormatOutput::putText(const xmlChar* text, size_t length)
{
    const xmlChar* run = text;
    const xmlChar* const end = text + length;
    // Unescaped stretches are copied whole: "a<b" goes out as "a", "&lt;", "b". Bytes of multibyte
    // UTF-8 characters are above '>' too, as xmlChar is unsigned, and stay in the run.
    for (const xmlChar* c = text; c < end; ++c) {
        // Only four bytes need a look, all below '?'.
        if (*c > '>')
            continue;
        if (const char* escape = textEscape(*c)) {
            put(reinterpret_cast<const char*>(run), size_t(c - run));
            put(escape, std::strlen(escape));
            run = c + 1;
        }
    }
    put(reinterpret_cast<const char*>(run), size_t(end - run));
}

void FormatOutput::putAttributeText(const xmlChar* text, size_t length)
{
    const xmlChar* run = text;
    const xmlChar* const end = text + length;
    for (const xmlChar* c = text; c < end; ++c) {
        // Every byte to escape is below '?'.
        if (*c > '>')
            continue;
        if (const char* escape = attributeEscape(*c)) {
            put(reinterpret_cast<const char*>(run), size_t(c - run));
            put(escape, std::strlen(escape));
            run = c + 1;
        }
    }
    put(reinterpret_cast<const char*>(run), size_t(end - run));
}

// `href` must not be null, as it is searched for quotes at once; callers check it.
void FormatOutput::putNamespace(const xmlChar* prefix, const xmlChar* href)
{
    if (xmlStrEqual(prefix, BAD_CAST "xml"))
        return;
    if (prefix) {
        put(" xmlns:", 7);
        put(prefix);
    } else {
        put(" xmlns", 6);
    }
    put('=');
    const char* name = reinterpret_cast<const char*>(href);
    if (!std::strchr(name, '"')) {
        put('"');
        put(href);
        put('"');
    } else if (!std::strchr(name, '\'')) {
        put('\'');
        put(href);
        put('\'');
    } else {
        put('"');
        for (const char* c = name; *c; ++c) {
            if (*c == '"')
                put("&quot;", 6);
            else
                put(*c);
        }
        put('"');
    }
}

void FormatOutput::putCDATA(const xmlChar* text, size_t length)
{
    if (length == 0) {
        put("<![CDATA[]]>", 12);
        return;
    }
    const xmlChar* start = text;
    const xmlChar* const stop = text + length;
    const xmlChar* end = text;
    for (; end < stop; ++end) {
        if (end + 2 < stop && end[0] == ']' && end[1] == ']' && end[2] == '>') {
            // Moves to the ">" so that the section ends with "]]" and the next starts at ">".
            // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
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

void FormatOutput::putComment(const xmlChar* text)
{
    if (!text)
        return;
    put("<!--", 4);
    put(text);
    put("-->", 3);
}

void FormatOutput::putProcessingInstruction(const xmlChar* target, const xmlChar* data)
{
    put("<?", 2);
    put(target);
    if (data) {
        put(' ');
        put(data);
    }
    put("?>", 2);
}

void FormatOutput::putIndentation(int level)
{
    // Lines are added in order, so the entry at index n holds "\n" and n units. With a unit of two
    // spaces, level 2 gives "\n" and four spaces; level 0 is the line end alone.
    while (int(m_indentations.size()) <= level)
        m_indentations.push_back('\n' + m_unit.repeated(qsizetype(m_indentations.size())));
    const QByteArray& line = m_indentations[size_t(level)];
    put(line.constData(), size_t(line.size()));
}

void FormatOutput::putByLibxml2(xmlNodePtr node)
{
    // libxml2 writes straight to the same writer, so what is buffered here has to go first. For
    // the same reason its own buffer is flushed after the node, before anything else is put.
    flush();
    if (m_failed)
        return;
    if (!m_libxml2) {
        m_libxml2 = xmlSaveToIO(&writeToWriter, &closeNoWriter, const_cast<FormatDump::Writer*>(&m_write), "UTF-8",
                                SaveOptions);
        if (!m_libxml2) {
            m_failed = true;
            return;
        }
    }
    m_failed |= xmlSaveTree(m_libxml2, node) < 0 || xmlSaveFlush(m_libxml2) < 0;
}

bool FormatOutput::finish()
{
    flush();
    if (m_libxml2) {
        m_failed |= xmlSaveClose(m_libxml2) < 0;
        // Keeps the destructor from closing it a second time.
        m_libxml2 = nullptr;
    }
    return !m_failed;
}

void FormatOutput::flush()
{
    if (m_used > 0 && !m_failed && !m_write(m_buffer.data(), int(m_used)))
        m_failed = true;
    // Emptied after a failure as well: put(char) relies on finding room after a flush.
    m_used = 0;
}

}  // namespace platform::libxml
