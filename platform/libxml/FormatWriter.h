// The formatted dump's writer (format 1, see FormatDump.h) in UTF-8: it walks the tree once
// and writes the indentation as it goes, by the rules of FormatRules, instead of adding
// indentation nodes to the tree and handing it to libxml2's serializer. The tree is read, not
// changed. Its bytes are those libxml2's serializer writes for the laid-out tree (options
// XML_SAVE_AS_XML | XML_SAVE_NO_XHTML | XML_SAVE_NO_DECL, encoding "UTF-8"): the same escapes
// in text and attribute values, "<a/>" for an element without children, namespace names
// quoted as they are. Nodes it does not spell itself (the DOCTYPE with its internal subset,
// and any rarer kind) are written by libxml2's serializer with those options.
//
// The bytes are spelled by FormatOutput.
#pragma once

#include "platform/libxml/FormatDump.h"
#include "platform/libxml/FormatOutput.h"

#include <QByteArray>

namespace platform::libxml {

class FormatWriter {
public:
    // `indentUnit`: one level, spaces and tabs only (FormatDump::isIndentUnit).
    FormatWriter(const FormatDump::Writer& write, bool checkForMarkup, const QByteArray& indentUnit);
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

    FormatOutput m_output;
    bool m_checkForMarkup;
};

}  // namespace platform::libxml
