// The parser that the QVParser class cluster hands out. It checks that the text can be
// written in the encoding its XML declaration names, chooses between reading it as an XML
// document and as a DTD, runs libxml2 through our layer (platform::libxml::ParserContext)
// with a fixed table of callbacks whose user data is the parser, and the callbacks build the
// node model with exact ranges.
//
// Where the members are defined:
//   QVParserLibXML.cpp          the driver, the document-level callbacks, problem placement
//   QVParserLibXMLText.cpp      version check, pending text, CDATA, references, expansions
//   QVParserLibXMLElements.cpp  start and end tags, attributes, include bookkeeping
//   QVParserLibXMLAttributeValues.cpp  attribute values with their references replaced
//   QVParserLibXMLNamespaces.cpp  the namespace problems of start tags
//   QVParserLibXMLMarkup.cpp    comments, processing instructions, the XML declaration, the
//                               end of the DOCTYPE, libxml2's errors
//   QVParserLibXMLDTD.cpp       the DOCTYPE, the markup declarations of a DTD (entities,
//                               elements, attribute lists, notations), entity lookups
//   QVParserLibXMLIncludes.cpp  include and import processing after the parse
//
// Ranges. Every node's range is taken from the positions the layer reports for its event
// (UTF-16 code units of the parsed text). A text node's range runs from the start of its
// first chunk to the end of its last one, so it covers the characters as written (CR LF
// pairs, character and entity references): the ranges of a well-formed document's nodes
// tile its text, except for white space that makes no node. Nodes that come from an
// entity's replacement text are placed at the reference ("&name;"): those at the reference's
// own level, with the texts that join the replacement's text to written text beside it
// ("x&e;", "&e;y"), share one range, the reference with that written text (see
// ReferenceGroup); deeper elements stand at the reference, and deeper texts, comments and
// instructions, and all their attributes, have no range.
//
// What the tree does not get here. An element the text leaves open keeps a range of length 0
// (and no incomplete flag), a DOCTYPE left open likewise, the document has no range, and its
// node count is not stored (nodeCount() walks the tree when asked). The markup's colouring pass completes these for the whole text before it
// colours (QVXML::completeTreeForText, QVXMLColouring.cpp): a parse without markup leaves
// them as they are.
//
// Limits. libxml2 stops entity loops and exponentially growing entities itself. The tree is
// at most as deep as libxml2 lets its own trees be (xmlParserMaxDepth), and the replacement
// text of one parse's entity references at most ten times the text (and at least ten
// million characters; references in attribute values count too): past either, the parse
// stops with a problem and keeps what it built.
//
// Exceptions never cross libxml2: every callback runs its work inside guarded(), the one place
// that catches; it logs and reports the exception, and the callback says whether the parse
// goes on (the element callbacks, and each include of the include pass) or stops (all others).
//
// Threads: one parse at a time per object, on the caller's thread.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/SourceLocation.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QVXMLDTDNode;
class QVXMLElement;
class QVXMLNode;

class QVParserLibXML : public QVParser {
public:
    QVParserLibXML(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
                   const std::atomic<qint64>* versionCheck);
    ~QVParserLibXML() override;

    // Answers false only when the text cannot be written in its declared encoding (one
    // "Encoding Error" problem, no document is made). An unknown kind is an internal error.
    bool parseAsDocumentKindOptions(const QString& text, const QVXMLDocumentKind* kind, quint64 options) override;
    void cleanup() override;

    // The 1-based number of the line holding `range`'s location, in `line` (may be null);
    // the 1-based column of the location in `column` (may be null). False for a range
    // without a location or beyond the text.
    bool lineColumnForRange(qint64* line, qint64* column, const platform::Range& range) const;
    // Adds a problem at the parser's current input: its file name (else the document URL),
    // its line (else -1); column -1.
    void addParseErrorWithKindMessage(const QString& kind, const QString& message);
    // Whether any child of `DTD` is a declaration node.
    static bool DTDHasDeclarations(const QVXMLDTD* DTD);

    // The elements recorded for include processing (include, import and redefine elements
    // whose target the resource cache was asked for without an error).
    const std::vector<QVXMLRef<QVXMLElement>>& includes() const { return m_includes; }
    // The include pass that runs after every parse when an include option is set: each
    // recorded target that the resource cache already holds is parsed by a parser of its own
    // (same options, version and cancellation, the same set of handled targets), its problems
    // are reported at the include element, and the schema documents reached are collected in
    // subschemas() and subschemaURLs(). A target is parsed once per chain of parsers: its key
    // ("<namespace> <absolute URL>") goes into ignoredIncludeSchemaLocations() first. A target
    // that is the document being parsed, or one whose include led to it, is not parsed again:
    // for schemas such a cycle is allowed and passes silently, for XInclude it is a problem
    // (an inclusion loop). XInclude targets included as text (parse="text") are not parsed.
    void processIncludes();
    // The namespace an include, import or redefine element brings its target in under: its
    // "namespace" attribute when not empty, else the default namespace in scope; null when
    // there is none.
    static QString URIForImportIncludeNode(const QVXMLElement& element);
    // For each recorded element its namespace (when not empty), then the root element's
    // "targetNamespace" (when not empty); a namespace may come more than once.
    QStringList subschemaURIs() const;

    // The external DTD of a DOCTYPE: the DTD at `URL`, asked for on behalf of the document at
    // `referrer`, read through the resource cache without blocking and parsed as a DTD text
    // (QVXMLDTD::DTDWithContentsOfURLBlockIfURLNotCachedOptionsError). Null while the cache is
    // still loading it (no error), and null with `error` set when it cannot be read or parsed
    // or the document may not read it. Its declarations are bound to no document.
    static QVXMLRef<QVXMLDTD> loadExternalDTD(const platform::URL& URL, const platform::URL& referrer,
                                              platform::Error* error);

    // The callback table of every parse.
    static const platform::libxml::CallbackTable& callbackTable();

private:
    bool parseAsXML(const platform::libxml::CallbackTable& callbacks);
    bool parseAsDTD(const platform::libxml::CallbackTable& callbacks);
    void resetParseState();
    // One recorded include element of processIncludes().
    void processInclude(const QVXMLElement& element);
    // Whether `URL` is the document of this parser or of one whose include processing led
    // to it: including it again would be a loop.
    bool isIncludingDocument(const QString& URL) const;
    void addIncludeProblem(const QString& localName, const QVXMLNodePtr& location, const QString& message);

    // --- Callbacks (the user data is the parser) --------------------------------------------
    static void start_document(void* parser);
    static void end_document(void* parser);
    static void external_subset(void* parser, const xmlChar* name, const xmlChar* externalID,
                                const xmlChar* systemID);
    static void start_element(void* parser, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                              const xmlChar** attributes, const platform::libxml::AttributeRange* attributeRanges);
    static void end_element(void* parser, const xmlChar* name, qint64 tagLocation, qint64 tagLength);
    static void characters(void* parser, const xmlChar* chars, int length);
    static void cdata_block(void* parser, const xmlChar* chars, int length);
    static void entity_reference(void* parser, const xmlChar* name);
    static void begin_entity_expansion(void* parser);
    static void end_entity_expansion(void* parser);
    static xmlEntityPtr get_parameter_entity(void* parser, const xmlChar* name);
    static void comment(void* parser, const xmlChar* text, qint64 location, qint64 length);
    static void processing_instruction(void* parser, const xmlChar* target, const xmlChar* data);
    static void parse_error(void* parser, xmlErrorPtr error);
    static void internal_subset(void* parser, const xmlChar* name, const xmlChar* externalID,
                                const xmlChar* systemID);
    static xmlEntityPtr get_entity(void* parser, const xmlChar* name);
    static void entity_declaration(void* parser, const xmlChar* name, int type, const xmlChar* publicID,
                                   const xmlChar* systemID, xmlChar* content);
    static void unparsed_entity_declaration(void* parser, const xmlChar* name, const xmlChar* publicID,
                                            const xmlChar* systemID, const xmlChar* notationName);
    static void attribute_declaration(void* parser, const xmlChar* elementName, const xmlChar* attributeName,
                                      int type, int defaultKind, const xmlChar* defaultValue,
                                      xmlEnumerationPtr enumeration);
    static void element_declaration(void* parser, const xmlChar* name, int type, xmlElementContentPtr content);
    static void notation_declaration(void* parser, const xmlChar* name, const xmlChar* publicID,
                                     const xmlChar* systemID);

    // --- Shared by the callbacks ----------------------------------------------------------
    enum class OnException { StopParse, GoOn };
    // Runs `work` with the parser that is `userData` and answers its result. The one catch of
    // the callbacks: an exception is logged under the callback that `where` names and reported;
    // `recover` (if given) puts the parse state back in step; unless `onException` is GoOn the
    // parse stops. The answer is then a value-initialised result (null for a pointer).
    template <typename Work, typename Recover = void (*)()>
    static auto guarded(void* userData, OnException onException, Work&& work, Recover&& recover = nullptr,
                        platform::SourceLocation where = platform::SourceLocation::current());
    void reportException(const platform::SourceLocation& where, OnException onException);
    // The version check: false (and the parse stopped) once the caller's text changed.
    bool versionCheckPasses();
    qint64 consumedPosition() const;
    platform::Range eventRange() const;
    bool insideExpansion() const { return m_entityReferenceDepth > 0; }
    // Whether libxml2 reads the parsed text itself, not the replacement text of a parameter
    // entity (an external DTD module, say): what it reads then has no place in the text, and
    // searching the text for its delimiters would find another construct's.
    bool readingParsedText() const;
    // The last `needle` in [from, to) of the text; -1 when none.
    qint64 lastIndexOfBetween(const QString& needle, qint64 from, qint64 to) const;

    void startElement(const xmlChar* name, qint64 tagLocation, qint64 tagLength, const xmlChar** attributes,
                      const platform::libxml::AttributeRange* attributeRanges);
    void endElement(qint64 tagLocation, qint64 tagLength);
    void reportExcessiveDepth(qint64 tagLocation);
    void addAttributes(QVXMLElement& element, const xmlChar** attributes,
                       const platform::libxml::AttributeRange* attributeRanges);
    // `value` as the attribute means it; points into `decoded` when that had to be made.
    const char* attributeValue(const char* value, QByteArray& decoded);
    void decodeAttributeValue(QByteArray& out, const char* text, bool isReplacementText, int depth, qint64 limit);
    // The namespace problems of the start tag of `element` (made from `qualifiedName` and
    // libxml2's `attributes`, and not yet open): libxml2's namespace-aware parse would report
    // them, ours does not resolve namespaces.
    void checkNamespaces(const QVXMLElement& element, const xmlChar* qualifiedName, const xmlChar** attributes);
    void checkDeclaration(const QByteArray& prefix, const QByteArray& URI, bool prefixed, qint64 end);
    // The URI `prefix` (not empty) is bound to at `element`, which is not open yet; none when
    // it is not bound.
    std::optional<QByteArray> namespaceURIForPrefix(const QVXMLElement* element, const QByteArray& prefix) const;
    // A problem of libxml2's `level` in the start tag being reported, at its end or at text
    // index `end`.
    void addNamespaceProblem(int level, const QString& message, qint64 end = -1);
    void moveBack(qint64 from, qint64 to, qint64& line, qint64& column) const;
    void setStartTagRanges(QVXMLElement& element, qint64 tagLocation, qint64 tagLength);
    void setEndTagRanges(QVXMLElement& element, qint64 tagLocation, qint64 tagLength);
    void noteInclude(const xmlChar* name, const QVXMLRef<QVXMLElement>& element);
    // Appends a node just made to the open element.
    void addChildToParent(const QVXMLRef<QVXMLNode>& child);

    bool flushElementText();
    // Starts a pending text with no characters and no range, unless one is pending;
    // `atReference`: at the outermost reference of an expansion.
    void beginPendingText(bool atReference);
    void appendElementText(const xmlChar* chars, int length);
    // Where the characters of a characters event come from.
    enum class ChunkKind {
        Written,      // the text itself
        Referenced,   // a character or predefined-entity reference ("&#10;", "&amp;")
        Replacement,  // an entity's replacement text
    };
    ChunkKind chunkKind() const;
    void notePendingLayout(QByteArrayView chunk, qsizetype at, ChunkKind kind);
    void extendPendingRange(const platform::Range& source);
    void limitPendingRange();
    qint64 expansionLimit() const;
    // The problem of a parse whose replacement text passed expansionLimit(), placed at
    // `location` (a text position); the parse stops.
    void reportExcessiveExpansion(quint64 location);

    // An error libxml2 met in an entity's replacement text, placed at the reference: its line
    // and 1-based column, and the document's URL as its file (kept in `file`).
    void placeErrorInExpansion(xmlError& error, QByteArray& file) const;
    // An error of the document's own input names libxml2's line (LF counted): it gets the
    // editor's line of the same place instead.
    void placeErrorOnEditorLine(xmlError& error);
    // The editor's line of what libxml2 names by `line` and `column` in the text being parsed.
    qint64 editorLine(qint64 line, qint64 column);
    void xmlDeclaration();
    void closeDocumentType();
    void internalSubset(const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    xmlEntityPtr getEntity(const xmlChar* name);
    void entityDeclaration(const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                           const xmlChar* content);
    void registerEntity(const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                        const QByteArray& content, const platform::URL& absolute);
    void unparsedEntityDeclaration(const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID,
                                   const xmlChar* notationName);
    void attributeDeclaration(const xmlChar* elementName, const xmlChar* attributeName, int type, int defaultKind,
                              const xmlChar* defaultValue, const xmlEnumeration* enumeration);
    void elementDeclaration(const xmlChar* name, int type, const xmlElementContent* content);
    void notationDeclaration(const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID);
    // The DTD node that receives declarations; null outside a DTD.
    QVXMLDTD* currentDTD() const;
    // The source of the declaration being reported: the whole "<!KEYWORD ... >", or none for
    // one that comes from an entity's replacement text.
    platform::Range declarationRange() const;
    // Places `declaration` (range, document, subset) and adds it to `DTD`.
    void addDeclaration(QVXMLDTD& DTD, const QVXMLRef<QVXMLDTDNode>& declaration);
    // The context document where entities are registered for libxml2, made with an external
    // subset of its own when the context has none.
    xmlDocPtr entityDocument(const QString& publicID, const QString& systemID);

    platform::libxml::ParserContext* m_context = nullptr;  // the running parse's; not owned
    QVXMLNode* m_parent = nullptr;  // receives new children; not owned (the document holds it)
    std::vector<QVXMLRef<QVXMLElement>> m_elementStack;  // open elements, innermost last
    qint32 m_entityReferenceDepth = 0;
    quint64 m_outerEntityReferenceLocation = platform::NotFound;
    // The nodes of an outermost reference's replacement text at the reference's own level,
    // with the texts that join replacement text to written text before or after it ("x&e;",
    // "&e;y"), form a group of siblings that share one range: the reference, widened by the
    // written text those texts hold (widened again when a text runs into the next reference).
    // Nodes deeper in the replacement stand at the reference as before.
    struct ReferenceGroup {
        const QVXMLNode* parent = nullptr;  // where the group's nodes are; not owned
        platform::Range range{platform::NotFound, 0};
        std::vector<QVXMLRef<QVXMLNode>> nodes;
    };
    ReferenceGroup m_group;  // open while its range is found; its nodes take it when it closes
    // The outermost reference being expanded before anything of its replacement text reached
    // its level ({NotFound, 0} once given to a group or to the pending text), and that level.
    platform::Range m_unplacedReference{platform::NotFound, 0};
    const QVXMLNode* m_referenceParent = nullptr;  // not owned
    bool m_pendingTextInGroup = false;  // the pending text holds replacement text of m_group
    // Whether an event at the current level comes from the replacement text of the outermost
    // reference at the reference's own level.
    bool atReferenceLevel() const { return insideExpansion() && m_parent == m_referenceParent; }
    // Gives the unplaced reference to the group: the open one when `continuesPendingText` and
    // the pending text is of it, else a new one.
    void placeReference(bool continuesPendingText);
    // A node of the replacement text just added at the reference's level joins the group.
    void addToGroup(const QVXMLRef<QVXMLNode>& node);
    // Gives every node of the group its range, and opens none.
    void closeGroup();
    std::vector<QVXMLRef<QVXMLElement>> m_includes;
    // libxml2's lines of the text being parsed (m_sourceLinesText), made on the first problem.
    std::shared_ptr<platform::libxml::SourceLines> m_sourceLines;
    QString m_sourceLinesText;
    // The parser whose include processing made this one; null for the first of a chain. Not
    // owned: it outlives this parser.
    const QVParserLibXML* m_includingParser = nullptr;
    qint64 m_expandedCharacters = 0;  // characters of replacement text in this parse
    // The pending text's characters in UTF-8 (QVParser's QString is not used): valid while
    // m_hasCurrentElementText is set; kept between texts for its room.
    QByteArray m_pendingText;
    // The layout white space at the two ends of the pending text (see notePendingLayout),
    // which a flush trims unless spaces are preserved: bytes [0, leadingEnd), and from
    // trailingStart on when the text's own markup follows, from trailingStartInReplacement on
    // when markup of an entity's replacement text does.
    struct PendingLayout {
        qsizetype leadingEnd = 0;
        bool leadingDone = false;       // content met: leadingEnd is final
        bool replacementLeads = false;  // begun inside an entity's replacement text, after its markup
        qsizetype trailingStart = 0;
        qsizetype trailingStartInReplacement = 0;
    };
    PendingLayout m_pendingLayout;
};

template <typename Work, typename Recover>
auto QVParserLibXML::guarded(void* userData, OnException onException, Work&& work, Recover&& recover,
                             platform::SourceLocation where)
{
    using Result = std::invoke_result_t<Work&, QVParserLibXML*>;
    auto* parser = static_cast<QVParserLibXML*>(userData);
    try {
        return work(parser);
    } catch (...) {
        if constexpr (!std::is_same_v<std::decay_t<Recover>, void (*)()>)
            recover();
        parser->reportException(where, onException);
    }
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}
