// The formatted dump's writer (format 1, see FormatDump.h) in UTF-8: it walks the tree once
// and writes the indentation as it goes, by the rules of FormatRules, instead of adding
// indentation nodes to the tree and handing it to libxml2's serializer. The tree is read, not
// changed. Its bytes are those libxml2's serializer writes for the laid-out tree (options
// XML_SAVE_AS_XML | XML_SAVE_NO_XHTML | XML_SAVE_NO_DECL, encoding "UTF-8"): the same escapes
// in text and attribute values, "<a/>" for an element without children, namespace names
// quoted as they are. Nodes it does not spell itself (the DOCTYPE with its internal subset,
// and any rarer kind) are written by libxml2's serializer with those options.
//
// The bytes reach the caller's writer in pieces of about 64 KB.
#pragma once

#include "platform/libxml/FormatDump.h"

#include <QByteArray>

#include <vector>

#include <libxml/xmlsave.h>

namespace platform::libxml {

class FormatWriter {
public:
    // `indentUnit`: one level, spaces and tabs only (FormatDump::isIndentUnit).
    FormatWriter(const FormatDump::Writer& write, bool checkForMarkup, const QByteArray& indentUnit);
    ~FormatWriter();
    FormatWriter(const FormatWriter&) = delete;
    FormatWriter& operator=(const FormatWriter&) = delete;

    // Writes the document's children, each followed by a line end, without an XML
    // declaration. False when the writer refused bytes or libxml2's serializer failed.
    bool writeDocument(xmlDocPtr document);

private:
    // `preserve`: under xml:space="preserve" from above.
    void writeFormatted(xmlNodePtr element, int level, bool preserve);
    void writeReindentedChildren(xmlNodePtr element, int level);
    // The node and everything in it as libxml2 writes it, without layout.
    void writeVerbatim(xmlNodePtr node);
    void writeNode(xmlNodePtr node);
    void writeStartTag(xmlNodePtr element);
    void writeEndTag(xmlNodePtr element);
    void writeAttribute(xmlAttrPtr attribute);
    void writeNamespace(xmlNsPtr ns);
    void writeText(const xmlChar* text, size_t length);
    void writeAttributeText(const xmlChar* text);
    void writeCDATA(const xmlChar* text);
    void writeIndentation(int level);
    // A node by libxml2's serializer.
    void writeByLibxml2(xmlNodePtr node);

    void put(const char* bytes, size_t length);
    void put(const xmlChar* text);
    void put(char c);
    void flush();

    const FormatDump::Writer& m_write;
    bool m_checkForMarkup;
    QByteArray m_unit;
    std::vector<QByteArray> m_indentations;  // "\n" and the unit once per level
    std::vector<char> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
    xmlSaveCtxtPtr m_libxml2 = nullptr;  // made on first need
};

}  // namespace platform::libxml
