/*
 * Turns parser events into formatted output as they arrive, keeping a stack of open elements with
 * the layout mode of each. startElement takes the next entry of the scan, picks the mode from it
 * and from the parent, and pushes the element; endElement pops it. Character data, CDATA and
 * references go through addPiece, which writes them at once or holds them in m_run until endRun.
 * Each markup event calls beginMarkup first, which closes the parent's start tag, writes the held
 * run and indents, in that order. Events must come in document order, and finish tells whether
 * they matched the scan.
 */
#include "platform/libxml/FormatStreamWriter.h"

#include "platform/libxml/FormatRules.h"

#include <libxml/chvalid.h>

#include <utility>

namespace platform::libxml {

FormatStreamWriter::FormatStreamWriter(const FormatDump::Writer& write, bool checkForMarkup,
                                       const QByteArray& indentUnit, std::vector<uint8_t> layout)
    : m_output(write, indentUnit), m_checkForMarkup(checkForMarkup), m_layout(std::move(layout))
{}

void FormatStreamWriter::startElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount,
                                      const xmlChar** namespaces, int attributeCount, int defaultedCount,
                                      const xmlChar** attributes)
{
    // Has to come before the push, while m_open.back() is still the parent: its size is then the
    // level of the new element.
    beginMarkup();
    if (m_nextElement >= m_layout.size()) {
        m_failed = true;
        return;
    }
    // An entry is used up even inside a verbatim element, where the flags are ignored, so that
    // later elements still find their own.
    const uint8_t flags = m_layout[m_nextElement++];
    Mode mode = Mode::Verbatim;
    bool preserve = false;
    // Inside a verbatim parent everything stays verbatim. Otherwise the element's own xml:space
    // wins over the inherited one. When checking for markup, an element such as <p>a<b/></p> that
    // is not preserved holds both text and markup, is not re-indented, and so makes its whole
    // content verbatim.
    if (m_open.empty() || m_open.back().mode != Mode::Verbatim) {
        preserve = (flags & FormatLayoutScan::Preserves) != 0
            || (!(flags & FormatLayoutScan::Defaults) && !m_open.empty() && m_open.back().preserve);
        if (FormatRules::reindents(preserve, flags & FormatLayoutScan::HoldsMarkup, flags & FormatLayoutScan::HoldsText,
                                   m_checkForMarkup))
            mode = Mode::Reindent;
        else if (preserve)
            mode = Mode::Preserve;
    }
    m_output.put('<');
    m_output.putQualifiedName(prefix, localName);
    // Namespaces come in pairs of prefix and name; a pair without a name is not written.
    for (int i = 0; i < namespaceCount; ++i) {
        if (namespaces[2 * i + 1])
            m_output.putNamespace(namespaces[2 * i], namespaces[2 * i + 1]);
    }
    // The tree builder leaves out the attributes defaulted by the DTD.
    for (int i = 0; i < attributeCount - defaultedCount; ++i) {
        // Five pointers per attribute: local name, prefix, namespace name, start and end of the
        // value. The value is not null-terminated, so its length comes from the last two.
        // Defaulted attributes are last in the array.
        const xmlChar** attribute = attributes + 5 * i;
        m_output.put(' ');
        m_output.putQualifiedName(attribute[1], attribute[0]);
        m_output.put("=\"", 2);
        m_output.putAttributeText(attribute[3], size_t(attribute[4] - attribute[3]));
        m_output.put('"');
    }
    m_open.push_back({mode, preserve, true});
}

void FormatStreamWriter::endElement(const xmlChar* localName, const xmlChar* prefix)
{
    if (m_open.empty()) {
        m_failed = true;
        return;
    }
    // Must precede the end tag and the pop, as the run is written by the mode and level of this
    // element.
    endRun();
    const Open& element = m_open.back();
    // Still open means no child event came, so <a></a> becomes <a/>. White space alone does close
    // the start tag, and <a> </a> keeps its end tag.
    if (element.tagOpen) {
        m_output.put("/>", 2);
    } else {
        if (element.mode == Mode::Reindent)
            m_output.putIndentation(int(m_open.size()) - 1);
        m_output.put("</", 2);
        m_output.putQualifiedName(prefix, localName);
        m_output.put('>');
    }
    m_open.pop_back();
    endTopLevel();
}

// Outside the root element the tree builder keeps no text.
void FormatStreamWriter::characters(const xmlChar* text, int length)
{
    if (!m_open.empty())
        addPiece(Piece::Text, text, size_t(length));
}

void FormatStreamWriter::cdata(const xmlChar* text, int length)
{
    if (!m_open.empty())
        addPiece(Piece::CDATA, text, size_t(length));
}

void FormatStreamWriter::reference(const xmlChar* name)
{
    // Only the name is held; "&" and ";" are added when it is written.
    if (!m_open.empty())
        addPiece(Piece::Reference, name, size_t(xmlStrlen(name)));
}

void FormatStreamWriter::comment(const xmlChar* text)
{
    beginMarkup();
    m_output.putComment(text);
    endTopLevel();
}

void FormatStreamWriter::processingInstruction(const xmlChar* target, const xmlChar* data)
{
    beginMarkup();
    m_output.putProcessingInstruction(target, data);
    endTopLevel();
}

void FormatStreamWriter::writeDocumentType(xmlDocPtr document)
{
    if (!document || !document->intSubset || !m_open.empty())
        return;
    // As FormatWriter::writeDocument: libxml2 sees the output's encoding in the document.
    const xmlChar* const encoding = document->encoding;
    document->encoding = BAD_CAST "UTF-8";
    m_output.putByLibxml2(reinterpret_cast<xmlNodePtr>(document->intSubset));
    // Put back at once: the temporary value is a string literal, which must not be left for
    // xmlFreeDoc to free.
    document->encoding = encoding;
    endTopLevel();
}

bool FormatStreamWriter::finish()
{
    // Catches unclosed elements and a scan that counted more elements than were reported. The
    // output is finished either way, so its buffered bytes are still handed on.
    m_failed |= !m_open.empty() || m_nextElement != m_layout.size();
    return m_output.finish() && !m_failed;
}

void FormatStreamWriter::beginChild()
{
    Open& element = m_open.back();
    if (element.tagOpen) {
        m_output.put('>');
        element.tagOpen = false;
    }
}

// Adjacent character data makes one text node, adjacent CDATA sections one CDATA node, as in
// the tree. Outside a re-indented element only CDATA waits (a "]]>" may span two sections).
void FormatStreamWriter::addPiece(Piece kind, const xmlChar* bytes, size_t length)
{
    beginChild();
    if (m_open.back().mode != Mode::Reindent && kind != Piece::CDATA) {
        // CDATA that is still waiting precedes this piece and must be written first.
        endRun();
        if (kind == Piece::Text) {
            m_output.putText(bytes, length);
        } else {
            m_output.put('&');
            m_output.put(reinterpret_cast<const char*>(bytes), length);
            m_output.put(';');
        }
        return;
    }
    // Pieces lie end to end in m_run, so a longer length is enough to merge. Sections "x]]" and
    // ">y" become "x]]>y", which putCDATA splits at the same place. References stay apart, since
    // each needs its own "&" and ";".
    if (!m_pieces.empty() && m_pieces.back().kind == kind && kind != Piece::Reference)
        m_pieces.back().length += length;
    else
        m_pieces.push_back({kind, m_run.size(), length});
    m_run.append(reinterpret_cast<const char*>(bytes), length);
}

void FormatStreamWriter::endRun()
{
    if (m_pieces.empty())
        return;
    if (m_open.back().mode != Mode::Reindent) {
        for (const RunPiece& piece : m_pieces)
            writePiece(piece, piece.from, piece.from + piece.length);
    } else if (!(m_pieces.size() == 1 && m_pieces[0].kind == Piece::Text
                 && FormatRules::isBlank(reinterpret_cast<const xmlChar*>(m_run.data()), int(m_run.size())))) {
        // Trimmed at both ends, on a line of its own; a run that is one white-space text node
        // is left to the indentation.
        bool indented = false;
        // Only the outer ends of the run are trimmed. In "\n Hello ", a reference and " !\n", the
        // first text keeps its last space and the last one its first. A text piece trimmed to
        // nothing is skipped without indenting, so the line starts at the first piece written;
        // CDATA is not trimmed.
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            const RunPiece& piece = m_pieces[i];
            size_t from = piece.from;
            size_t to = piece.from + piece.length;
            if (piece.kind == Piece::Text) {
                if (i == 0) {
                    while (from < to && xmlIsBlank_ch(xmlChar(m_run[from])))
                        ++from;
                }
                if (i + 1 == m_pieces.size()) {
                    while (to > from && xmlIsBlank_ch(xmlChar(m_run[to - 1])))
                        --to;
                }
                if (from == to)
                    continue;
            }
            if (!std::exchange(indented, true))
                m_output.putIndentation(int(m_open.size()));
            writePiece(piece, from, to);
        }
    }
    m_pieces.clear();
    m_run.clear();
}

void FormatStreamWriter::writePiece(const RunPiece& piece, size_t from, size_t to)
{
    const auto* bytes = reinterpret_cast<const xmlChar*>(m_run.data()) + from;
    switch (piece.kind) {
    case Piece::Text: m_output.putText(bytes, to - from); return;
    case Piece::CDATA: m_output.putCDATA(bytes, to - from); return;
    case Piece::Reference:
        m_output.put('&');
        m_output.put(reinterpret_cast<const char*>(bytes), to - from);
        m_output.put(';');
        return;
    }
}

void FormatStreamWriter::beginMarkup()
{
    if (m_open.empty())
        return;
    beginChild();
    endRun();
    if (m_open.back().mode == Mode::Reindent)
        m_output.putIndentation(int(m_open.size()));
}

void FormatStreamWriter::endTopLevel()
{
    // Nested calls do nothing; the line end follows the root, once popped, and the comments,
    // instructions and DOCTYPE beside it.
    if (m_open.empty())
        m_output.put('\n');
}

}  // namespace platform::libxml
