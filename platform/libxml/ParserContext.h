// A libxml2 parser context with the additions our parsers rely on: positions in the
// document text, a 34-slot callback table, declared encoding, document URL and the
// caller's data. The libxml2 context is owned here; its _private points at this object,
// and libxml2 hands the same _private to the nested contexts it makes for entity expansion.
//
// Feeding: the text is a decoded QString; libxml2 always gets its UTF-8 with
// XML_PARSE_IGNORE_ENC. The encoding the XML (or text) declaration names is read by our own
// scan and stored in the context's `encoding` field (as stock libxml2 does without
// IGNORE_ENC), so ctxt->encoding, ctxt->version and ctxt->standalone read as usual, and a tree
// built from the parse keeps the declared encoding.
//
// Positions are UTF-16 code units of the text given to setText(); nothing normalises line
// ends. Per event (at the document level; see eventRange() for inside expansions):
//   startDocument        range = the XML declaration {0, end}, {0, 0} without one;
//                        consumed = its end (0 without one)
//   internalSubset       range = from "<!DOCTYPE" up to, not including, the "[" of the
//                        internal subset or, without one, the closing ">"; consumed = there
//   externalSubset       range = the whole DOCTYPE through its final ">"; consumed = its end
//   entityDecl, attributeDecl, elementDecl, notationDecl, unparsedEntityDecl
//                        range = the whole declaration "<!KEYWORD ... >" (every definition
//                        of one ATTLIST gets the same range); consumed: libxml2's, at the
//                        closing ">" for ENTITY and ATTLIST (at the end of the definition
//                        for each ATTLIST definition), after it for ELEMENT and NOTATION
//   startElement(Ns)     range = tag arguments: "<" through ">" (of "/>"); consumed = at
//                        the ">" or at the "/" of "/>"
//   endElement(Ns)       range = "</x>", or the empty-element tag again; consumed = after ">"
//   characters, ignorableWhitespace
//                        range = the chunk's source: raw text (CR LF pairs included),
//                        or one character / predefined entity reference as written;
//                        consumed = the chunk's start (so consecutive chunks tile the text)
//   cdataBlock           range = the whole "<![CDATA[...]]>"; consumed = the content start;
//                        the content with its line ends read as XML reads them ("\n")
//   comment              range = location/length arguments, "<!--" through "-->";
//                        consumed = after "-->"
//   processingInstruction range = "<?" through "?>"; consumed = after "?>"
//   reference            (a reference that was not expanded: undeclared, external)
//                        range = "&name;"; consumed = after ";"
// Entity expansion: a reference to an internal general entity is reported as
//   startEntityExpansion, reference(name), the replacement text's events, endEntityExpansion
// (also for an empty replacement text). For the outermost expansion, begin, reference and
// end have range "&name;"; consumed is the "&" during startEntityExpansion and after ";"
// otherwise. Every event inside an expansion (nested begin/reference/end included) has no
// range ({NotFound, 0}; -1 arguments, null attribute ranges) and consumed after the ";" of
// the outermost reference. Events from a parameter entity's replacement text likewise have
// no range; consumed stays in the document input.
//
// Exceptions: no C++ exception ever crosses libxml2. A callback that throws stops the parse
// (no further callback is made), and the exception is kept for the caller (exception()).
//
// Threads: a context is used by one thread at a time. libxml2 keeps its error handlers,
// keep-blanks default and indent string per thread: set them on the parsing thread. A parse
// in SAX1 mode (see CallbackTable.h) installs a per-thread structured error handler for the
// duration of parse() and restores the previous one after it.
//
// Limits: never pass XML_PARSE_HUGE where entities are expanded (it lifts libxml2's entity
// amplification check); the formatter and HTML parses may use it.
#pragma once

#include "platform/Range.h"
#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/ExpansionTracker.h"
#include "platform/libxml/SourcePositions.h"
#include "platform/libxml/XMLDeclaration.h"

#include <QString>
#include <libxml/parser.h>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace platform::libxml {

class ParserContext {
public:
    enum class Kind {
        XMLDocument,   // push parser over a whole XML document
        DTD,           // a DTD read alone as an external subset
        HTMLDocument,  // HTML push parser; no positions, no expansions
        Reader,        // plain context for xmlCtxtRead*; no callback table
    };

    // A push parser over an XML document. `fileName` (usually the document's absolute URL)
    // becomes the input's file name: errors carry it and the entity loader takes it as base.
    static std::unique_ptr<ParserContext> createPushParser(const CallbackTable& callbacks, void* userData,
                                                           const QString& fileName = QString());
    // A context for a DTD parsed on its own through the callbacks (parseDTD()).
    static std::unique_ptr<ParserContext> createDTDParser(const CallbackTable& callbacks, void* userData);
    // An HTML push parser (UTF-8, the document's own encoding declarations ignored).
    static std::unique_ptr<ParserContext> createHTMLPushParser(const CallbackTable& callbacks, void* userData);
    // A context for xmlCtxtReadMemory and friends, carrying quorvelData and documentURL.
    // Callers reading UTF-8 text add XML_PARSE_IGNORE_ENC to the read options.
    static std::unique_ptr<ParserContext> createReader();

    // Frees the libxml2 context and any document still hung on it (takeDocument() first
    // to keep it).
    ~ParserContext();
    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;

    Kind kind() const { return m_kind; }
    xmlParserCtxtPtr context() const { return m_context; }
    // What callbacks receive first. Null (as with stock libxml2) makes it the libxml2 context
    // of each event, which libxml2's own SAX2 functions expect; that is the nested context of
    // an expansion for events inside it.
    void* userData() const { return m_userData; }
    // The document the parse built (tree-building callbacks), detached from the context.
    xmlDocPtr takeDocument();

    // The text to parse; every position indexes it. parse() and parseDTD() take it as set.
    void setText(const QString& text);
    // The same, with the bytes to feed (see parseUTF8()).
    void setText(const QString& text, QByteArray utf8);
    const QString& text() const { return m_text; }
    // Our reading of the text's XML or text declaration (the declared encoding above all).
    const XMLDeclaration& declaration() const { return m_declaration; }

    // Feeds the whole text, in chunks, the last with the terminate flag (XMLDocument,
    // HTMLDocument); a CDATA section still arrives in one cdataBlock call. `options` are
    // libxml2's XML_PARSE_* (HTML_PARSE_* for HTML); XML_PARSE_IGNORE_ENC is always added.
    // Never pass XML_PARSE_SAX1 or XML_PARSE_NOBLANKS: they replace callback slots. Answers
    // libxml2's result (0 when well-formed).
    int parse(int options = 0);
    int parse(const QString& text, int options = 0);
    // As parse(text, options), but fed `utf8`, which the caller made from the text (possibly
    // with characters replaced): no second conversion or copy of a large text. Only for a
    // parse without positions (setReportsPositions(false)), as they would not index the text.
    int parseUTF8(const QString& text, QByteArray utf8, int options = 0);
    // As parseUTF8, but fed the pieces `nextPiece` answers in turn (an empty one ends them), so
    // that no whole copy of a large text is made: an XML document without positions only
    // (answers -1 otherwise). The pieces are the text's UTF-8, each ending at a character.
    // How far the parser has read is not kept (characterConsumed() answers 0).
    int parseUTF8Pieces(const QString& text, const std::function<QByteArray()>& nextPiece, int options = 0);
    // Parses the text as an external subset through the callbacks (DTD). Answers the DTD,
    // which the caller frees (xmlFreeDtd), or null when the text is not well-formed.
    xmlDtdPtr parseDTD();

    QString documentURL() const { return m_documentURL; }
    void setDocumentURL(const QString& url) { m_documentURL = url; }
    // The caller's own pointer, carried for error handlers that see only the libxml2 context.
    void* quorvelData() const { return m_quorvelData; }
    void setQuorvelData(void* data) { m_quorvelData = data; }

    // How far the parser has read, as a UTF-16 index into the text (see the table above).
    // After the parser was stopped (libxml2 then empties its input) the last valid value.
    qint64 characterConsumed();
    // The source range of the construct reported by the event being delivered; {NotFound, 0}
    // outside events and where the construct has no source in the text.
    Range eventRange() const { return m_eventRange; }
    // Open entity expansions at the current event: 0 at the document level.
    int expansionDepth() const { return m_expansions.depth(); }

    // Whether events report source positions and entity expansions, true by default. A parse
    // that only builds a tree (the formatter) switches it off before parse(), which makes the
    // parse cheaper: every range is then {NotFound, 0} (-1 arguments), and a reference
    // reaches `reference` once, after its replacement text's events, as stock libxml2 reports
    // it (no begin or end expansion events).
    void setReportsPositions(bool reports) { m_reportsPositions = reports; }

    // Stops the parse, also while an entity's replacement text is being parsed.
    void stop();
    bool isStopped() const { return m_stopped; }
    // The first exception a callback threw (the parse stopped there), its what() and slot.
    std::exception_ptr exception() const { return m_exception; }
    QString exceptionDescription() const { return m_exceptionDescription; }
    QString exceptionCallback() const { return m_exceptionCallback; }

    // From a libxml2 parser context made here or nested in one (its _private); null for any
    // other context. `libxmlContext` must be a parser context (xmlParserCtxtPtr).
    static ParserContext* fromContext(const void* libxmlContext);
    // The same accessors from a libxml2 context: -1, null, empty or {NotFound, 0} when the
    // context is not ours.
    static qint64 characterConsumed(const void* libxmlContext);
    static Range eventRange(const void* libxmlContext);
    static void* userData(const void* libxmlContext);
    static void* quorvelData(const void* libxmlContext);
    static QString documentURL(const void* libxmlContext);

private:
    friend class SAXHandler;
    friend class EntityLoader;

    ParserContext(Kind kind, const CallbackTable& callbacks, void* userData);

    // Byte offset libxml2 has read in the document input (inputTab[0]), or the last valid one.
    qint64 readOffset();
    // Offset of `chars` when they point into libxml2's copy of the document, else -1.
    qint64 documentOffset(const xmlChar* chars, int length) const;
    // Whether an event from `context` reports positions in the text.
    bool atDocumentLevel(xmlParserCtxtPtr context) const;
    bool hasPositions() const { return (m_kind == Kind::XMLDocument || m_kind == Kind::DTD) && m_reportsPositions; }
    void* userDataFor(void* libxmlContext) const { return m_userData ? m_userData : (libxmlContext ? libxmlContext : m_context); }

    // Runs `call` for callback `slot` with the event's range and consumed override in place,
    // inside guarded().
    template <typename Call>
    void deliver(const char* slot, Range range, qint64 consumedOverride, Call&& call);
    // The one catch of the trampolines: answers what `call` answers. Nothing it throws goes
    // into libxml2: `owner` keeps the exception under `slot` and stops its parse; without an
    // owner, `libxmlContext` (if any) is stopped. The answer is then value-initialised.
    template <typename Call>
    static auto guarded(ParserContext* owner, xmlParserCtxtPtr libxmlContext, const char* slot, Call&& call);
    void recordException(const char* slot, std::exception_ptr exception);

    static constexpr quint64 Magic = 0x5156584d4c435458ULL;
    const quint64 m_magic = Magic;
    const Kind m_kind;
    CallbackTable m_callbacks;
    void* m_userData = nullptr;
    xmlParserCtxtPtr m_context = nullptr;
    bool m_sax1 = false;  // element events through SAX1 with errors via a per-thread handler
    bool m_reportsPositions = true;

    QString m_text;
    XMLDeclaration m_declaration;
    SourcePositions m_positions;
    QString m_documentURL;
    void* m_quorvelData = nullptr;

    ExpansionTracker m_expansions;
    SourcePositions::Span m_outerReference;  // "&name;" of the outermost open expansion
    std::vector<StartTagLexer::Attribute> m_lexedAttributes;
    std::vector<AttributeRange> m_attributeRanges;

    Range m_eventRange;
    qint64 m_consumedOverride = -1;
    qint64 m_lastValidOffset = 0;
    qint64 m_cdataEnd = -1;  // end of a CDATA section delivered whole while libxml2 splits it
    qint64 m_cdataCREnd = -1;  // end of a CDATA piece that ended with "\r" (the next may start "\n")

    bool m_stopped = false;
    std::exception_ptr m_exception;
    QString m_exceptionDescription;
    QString m_exceptionCallback;

    xmlStructuredErrorFunc m_previousErrorHandler = nullptr;
    void* m_previousErrorContext = nullptr;
};

template <typename Call>
auto ParserContext::guarded(ParserContext* owner, xmlParserCtxtPtr libxmlContext, const char* slot, Call&& call)
{
    using Result = std::invoke_result_t<Call&>;
    try {
        return call();
    } catch (...) {
        if (owner)
            owner->recordException(slot, std::current_exception());
        else if (libxmlContext)
            xmlStopParser(libxmlContext);
    }
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

}  // namespace platform::libxml
