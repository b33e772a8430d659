// Where the constructs that libxml2 reports stand in the document text.
//
// libxml2 tells us only how far it has read (a byte offset of the UTF-8 we fed it) and,
// for some character data, a pointer into its buffer. From that and the text itself this
// class finds each construct's source extent: a start tag from "<" through ">", a comment
// from "<!--" through "-->", character data including CR LF pairs and references as
// written, and so on. It works on byte offsets of the UTF-8 text and converts results to
// UTF-16 indices through a CharacterCursor. It also remembers where the last construct
// ended, which bounds the forward searches for declarations.
//
// Every answer is a Span of byte offsets; an invalid Span means the bytes around the
// reported position do not have the expected shape (then callers report no position).
#pragma once

#include "platform/Range.h"
#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/CharacterCursor.h"
#include "platform/libxml/StartTagLexer.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::libxml {

class SourcePositions {
public:
    struct Span {
        qint64 start = -1;
        qint64 end = -1;
        bool isValid() const { return start >= 0 && end >= start; }
    };

    // Takes the text to parse; utf8() is what libxml2 is fed.
    void reset(const QString& text);
    // Takes the bytes to feed as they are, for a parse without positions (no second copy).
    void resetUTF8(QByteArray utf8);
    const QByteArray& utf8() const { return m_utf8; }
    qint64 size() const { return m_utf8.size(); }

    // UTF-16 index of a byte offset, and a Span as a Range ({NotFound, 0} when invalid).
    qint64 utf16Index(qint64 byteOffset) { return m_cursor.utf16Index(byteOffset); }
    Range range(const Span& span);

    // End of the last construct found, in bytes; forward searches start here.
    qint64 lastEnd() const { return m_lastEnd; }
    void setLastEnd(qint64 offset) { m_lastEnd = offset; }

    // `consumed` is libxml2's read offset at the event, as documented per method.

    // Read offset at the ">" or at the "/" of "/>". Fills `attributes` from the lexer.
    Span startTag(qint64 consumed, std::vector<StartTagLexer::Attribute>& attributes);
    // One range per name/value pair of `names` (libxml2's attribute array), matched by name
    // in source order; a name with no source attribute (a DTD default) gets -1.
    void attributeRanges(const xmlChar** names, const std::vector<StartTagLexer::Attribute>& lexed,
                         std::vector<AttributeRange>& ranges);
    // Read offset just past the ">" of an end tag or an empty-element tag.
    Span endTag(qint64 consumed);
    // Read offset just past "-->".
    Span comment(qint64 consumed);
    // Read offset just past "?>"; matches target and data back from there.
    Span processingInstruction(qint64 consumed, const xmlChar* target, const xmlChar* data);
    // A chunk of character data: `chunkOffset` is the offset of `chars` when they point into
    // libxml2's copy of the document, else -1 (a decoded copy: matched back from the read
    // offset, or a character or predefined-entity reference ending there).
    Span characters(qint64 chunkOffset, const xmlChar* chars, int length, qint64 consumed);
    // A CDATA section whose content starts at `contentOffset` (-1 when unknown) or, for an
    // empty one, at the read offset.
    Span cdataSection(qint64 contentOffset, int length, qint64 consumed);
    // "&name;" ending at the read offset.
    Span reference(qint64 consumed);
    // The markup declaration ("<!ENTITY", "<!ATTLIST", "<!ELEMENT", "<!NOTATION") reported
    // at the read offset: found forward from lastEnd() and checked to extend to that offset.
    // Several events inside one declaration (the definitions of an ATTLIST) get the same Span.
    Span declaration(const char* keyword, qint64 consumed);
    // "<!DOCTYPE" found forward from lastEnd(), up to the read offset of the internal-subset
    // event; doctypeEnd() extends it to the read offset at the end of the declaration.
    Span doctypeStart(qint64 consumed);
    Span doctypeEnd(qint64 consumed);

private:
    qint64 find(const char* needle, qint64 from, qint64 before) const;
    // The last "<" in [lastEnd(), last], or -1.
    qint64 lastOpeningBracket(qint64 last) const;
    qint64 referenceStart(qint64 consumed) const;
    qint64 matchBack(qint64 end, const xmlChar* chars, qint64 length) const;
    qint64 declarationEnd(qint64 start) const;
    char at(qint64 i) const { return i >= 0 && i < m_utf8.size() ? m_utf8.constData()[i] : '\0'; }
    bool hasAt(qint64 i, const char* text) const;
    Span advance(Span span);

    QByteArray m_utf8;
    CharacterCursor m_cursor;
    qint64 m_lastEnd = 0;
    Span m_startTag;  // the last start tag, for the end event of an empty-element tag
    Span m_declaration;
    QByteArray m_declarationKeyword;
    qint64 m_doctype = -1;
    std::vector<char> m_attributeUsed;  // attributeRanges(): which lexed attributes are matched
};

}  // namespace platform::libxml
