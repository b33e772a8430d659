// The formatted dump written while the document is parsed, from the parser's events, with no
// tree: the same bytes FormatWriter writes for the tree libxml2's SAX2 builder would make of
// those events (checked against it in the tests). What an element's layout depends on
// (whether it holds markup or text) comes from a FormatLayoutScan of the same text, one
// entry per start tag; a text run (character data, CDATA sections and entity references
// between two pieces of markup) is held until it ends, as the layout trims it as a whole.
//
// The DOCTYPE is written by libxml2's serializer from the declaration node the SAX2 builder
// made (writeDocumentType). The caller writes the XML declaration before the first event.
//
// Events are the SAX2 ones of a parse that reports no error; on anything that does not match
// the scan (more elements than it counted, markup where the tree builder would make none),
// the writer fails, and the caller formats through the tree instead.
#pragma once

#include "platform/libxml/FormatDump.h"
#include "platform/libxml/FormatLayoutScan.h"
#include "platform/libxml/FormatOutput.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace platform::libxml {

class FormatStreamWriter {
public:
    FormatStreamWriter(const FormatDump::Writer& write, bool checkForMarkup, const QByteArray& indentUnit,
                       std::vector<uint8_t> layout);

    void startElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount, const xmlChar** namespaces,
                      int attributeCount, int defaultedCount, const xmlChar** attributes);
    void endElement(const xmlChar* localName, const xmlChar* prefix);
    void characters(const xmlChar* text, int length);
    void cdata(const xmlChar* text, int length);
    void reference(const xmlChar* name);
    void comment(const xmlChar* text);
    void processingInstruction(const xmlChar* target, const xmlChar* data);
    // The document's DOCTYPE node (its internal subset complete), at the end of the declaration.
    void writeDocumentType(xmlDocPtr document);
    void put(const char* bytes, size_t length) { m_output.put(bytes, length); }

    // Ends the output; false when the writer failed or the elements did not match the scan.
    bool finish();
    bool failed() const { return m_failed || m_output.failed(); }

private:
    enum class Mode : uint8_t {
        Verbatim,  // written as it stands, with everything inside it
        Preserve,  // children as they stand; elements among them decide for themselves
        Reindent,
    };
    struct Open {
        Mode mode;
        bool preserve;
        bool tagOpen;  // ">" not written yet: no child so far
    };
    enum class Piece : uint8_t { Text, CDATA, Reference };
    struct RunPiece {
        Piece kind;
        size_t from;  // in m_run
        size_t length;
    };

    // The current element gets a child: its start tag is closed.
    void beginChild();
    // A piece of a text run of the current element.
    void addPiece(Piece kind, const xmlChar* bytes, size_t length);
    // Writes the current element's text run, if any.
    void endRun();
    void writePiece(const RunPiece& piece, size_t from, size_t to);
    // Markup (an element, comment or processing instruction) is about to be written in the
    // current element, or at the top level.
    void beginMarkup();
    // After a child of the document.
    void endTopLevel();

    FormatOutput m_output;
    bool m_checkForMarkup;
    std::vector<uint8_t> m_layout;
    size_t m_nextElement = 0;
    std::vector<Open> m_open;
    std::string m_run;
    std::vector<RunPiece> m_pieces;
    bool m_failed = false;
};

}  // namespace platform::libxml
