// The bytes of the formatted dump as libxml2's serializer spells them (options
// XML_SAVE_AS_XML | XML_SAVE_NO_XHTML | XML_SAVE_NO_DECL, encoding "UTF-8"), buffered and handed
// on in pieces of about 64 KB: escapes in text and attribute values, CDATA sections split at
// "]]>", namespace names quoted as they are, the indentation lines. Shared by the writer of a
// tree (FormatWriter) and the writer of parse events (FormatStreamWriter), so that both write
// the same bytes.
#pragma once

#include "platform/libxml/FormatDump.h"

#include <QByteArray>

#include <cstring>
#include <vector>

#include <libxml/xmlsave.h>

namespace platform::libxml {

class FormatOutput {
public:
    // `indentUnit`: one level, spaces and tabs only (FormatDump::isIndentUnit).
    FormatOutput(const FormatDump::Writer& write, const QByteArray& indentUnit);
    ~FormatOutput();
    FormatOutput(const FormatOutput&) = delete;
    FormatOutput& operator=(const FormatOutput&) = delete;

    void put(const char* bytes, size_t length)
    {
        if (length <= m_buffer.size() - m_used) {
            std::memcpy(m_buffer.data() + m_used, bytes, length);
            m_used += length;
        } else {
            putLong(bytes, length);
        }
    }
    void put(const xmlChar* text);
    void put(char c)
    {
        if (m_used == m_buffer.size())
            flush();
        m_buffer[m_used++] = c;
    }
    // `prefix` ":" `name` (the prefix may be null).
    void putQualifiedName(const xmlChar* prefix, const xmlChar* name);
    // Text content: <, >, & and CR escaped.
    void putText(const xmlChar* text, size_t length);
    // An attribute value: those and ", LF and TAB escaped.
    void putAttributeText(const xmlChar* text, size_t length);
    // " xmlns[:prefix]=" and the name, unescaped, in double quotes unless it holds one (then in
    // single quotes, or with "&quot;" when it holds both). Nothing for the "xml" prefix.
    void putNamespace(const xmlChar* prefix, const xmlChar* href);
    // A CDATA section; a "]]>" in `text` ends one section after its "]]" and the next section
    // starts with ">".
    void putCDATA(const xmlChar* text, size_t length);
    void putComment(const xmlChar* text);
    void putProcessingInstruction(const xmlChar* target, const xmlChar* data);
    // A line end and the indentation of `level`.
    void putIndentation(int level);
    // `node` (of any kind) by libxml2's serializer.
    void putByLibxml2(xmlNodePtr node);

    // Hands the buffered bytes on; ends libxml2's serializer, if it was needed. False when
    // the writer refused bytes or libxml2's serializer failed.
    bool finish();
    bool failed() const { return m_failed; }

private:
    void putLong(const char* bytes, size_t length);
    void flush();

    const FormatDump::Writer& m_write;
    QByteArray m_unit;
    std::vector<QByteArray> m_indentations;  // "\n" and the unit once per level
    std::vector<char> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
    xmlSaveCtxtPtr m_libxml2 = nullptr;  // made on first need
};

}  // namespace platform::libxml
