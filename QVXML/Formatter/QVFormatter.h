// Pretty-prints XML text: a recovery-mode parse into a libxml2 tree, written back by the
// formatted dump (platform::libxml::FormatDump) with one indent string per level: four spaces
// unless the caller names its own (the window's indent settings), so that no re-indentation
// has to follow.
//
// The parse goes through a callback table of our own that hands each event to libxml2's tree
// builder, with these changes:
//   - every entity reference stays a reference: references are kept out of libxml2's sight
//     (QVFormatterReferenceGuard), and any name it still asks for gets an empty placeholder
//     entity, so nothing is expanded;
//   - nothing external is read: no external entity, no external DTD subset;
//   - attribute values stay as written, also where the internal subset declares a type
//     whose values libxml2 would normalise;
//   - problems are collected into one accumulated error (the base class's) instead of
//     stopping the parse.
// libxml2's size limits are lifted (nothing is expanded, so this opens no entity bomb); the
// depth of the tree is limited to MaximumDepth instead.
//
// "Format" (checkForMarkup true) re-indents element-only content and leaves any element that
// holds text exactly as it stands; "Force format" (false) also lays out elements with text.
// xml:space="preserve" is always respected (see FormatDump.h).
//
// The internal subset of a DOCTYPE comes back exactly as written (QVFormatterInternalSubset).
// A text whose line ends are all "\r\n" gets them in the formatted text as well (libxml2
// reads every line end as "\n").
//
// A text that parses without error is written while it is parsed, with no tree
// (platform::libxml::FormatStreamWriter, its layout read ahead by FormatLayoutScan): the same
// text the tree gives. A text with errors, with an xml:id attribute, or whose internal subset
// declares ID attributes or xml:space (the tree builder acts on them) goes through the tree.
//
// Loss of data is never silent: a text whose parse broke off (the end of the document was
// never reached, or text was left unread at its end) gives no formatted text, and neither
// does one whose dump lost references; the error says why. A text that parsed with recoverable errors is formatted and comes back
// together with the error.
//
// A formatter serves one format() call. Threads: any thread, one formatter per thread;
// libxml2's keep-blanks default is set on the calling thread.
#pragma once

#include "QVXML/Parser/QVParser.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace platform::libxml {
class FormatStreamWriter;
}

class QVFormatter : public QVParser {
public:
    // Deeper elements stop the parse with an error: the tree's copy and dump recurse.
    static constexpr int MaximumDepth = 2048;

    // The formatted text of `text`, or a null string. `error` (may be null) receives the
    // accumulated error, null when the parse was clean: a text and an error can come back
    // together when the text parsed with recoverable errors.
    // `indent`: one level, spaces and tabs only (any other string formats nothing).
    static QString formattedXMLStringForXMLStringCheckForMarkupError(const QString& text, bool checkForMarkup,
                                                                     platform::Error* error,
                                                                     const QString& indent = DefaultIndent);
    // The formatted text of a libxml2 tree, decoded from the dump's own bytes (so its XML
    // declaration names the document's encoding); null when there is no tree or the dump
    // fails. The tree is not changed or freed.
    static QString formattedXMLStringForDocumentCheckForMarkup(xmlDocPtr document, bool checkForMarkup,
                                                               const QString& indent = DefaultIndent);
    static inline const QString DefaultIndent = QStringLiteral("    ");

    explicit QVFormatter(bool checkForMarkup, const QString& indent = DefaultIndent);
    ~QVFormatter() override;

    // Parses and formats `text`. False only when the text cannot be written in the encoding
    // its XML declaration names (an "Encoding Error" problem); the result is then in
    // formattedXMLString() (null when there is none) and parseError().
    bool format(const QString& text);
    // Runs the push parser over `text` with `callbacks` and dumps the tree. False when no
    // parser context could be made. A callback's exception passes on to the caller after the
    // tree and the context are freed.
    bool parseXMLDataCallbacks(const QString& text, const platform::libxml::CallbackTable& callbacks);
    // The same, fed `utf8` (the text's UTF-8, references protected) in place of a new copy.
    bool parseXMLDataCallbacks(const QString& text, QByteArray utf8, const platform::libxml::CallbackTable& callbacks);
    // The empty internal general entity standing for `name`, made on first request and owned
    // by the formatter.
    xmlEntityPtr entityWithName(const xmlChar* name);

    // Whether a text that parses without error is written while it is parsed (the default);
    // off, every text goes through the tree.
    void setStreams(bool streams) { m_streams = streams; }
    // Whether the last format() wrote the text while parsing.
    bool wroteWhileParsing() const { return m_wroteWhileParsing; }

    bool checkForMarkup() const { return m_checkForMarkup; }
    bool parseCompleted() const { return m_parseCompleted; }
    const QString& formattedXMLString() const { return m_formattedXMLString; }

    // Whether `text` has line ends and every one of them is "\r\n": its formatted text gets
    // "\r\n" as well (libxml2 reads every line end as "\n").
    static bool endsLinesWithCRLF(const QString& text);

    // The callback table of every parse.
    static const platform::libxml::CallbackTable& callbackTable();
    // Counts an element opened in the parse `context` runs. Past MaximumDepth: adds the
    // problem ("Excessive depth in document") to `record`, stops the parse and answers false.
    // The HTML converter's trees are held to the same limit.
    static bool enterElement(int& depth, platform::libxml::ParserContext& context, platform::Error& record);

private:
    static QVFormatter* formatter(void* userData) { return static_cast<QVFormatter*>(userData); }
    // `expectedLength` guesses the text's length (0: no guess).
    static QString formattedXMLStringForDocument(xmlDocPtr document, bool checkForMarkup, qsizetype expectedLength,
                                                 const QByteArray& indent);
    xmlParserCtxtPtr context() const;
    static int parseOptions();
    // Parses `text` (its UTF-8 made piece by piece, references protected by `guard`) and
    // writes its formatted text while parsing, by `layout` (a FormatLayoutScan of the text).
    // False when the text has to go through the tree instead.
    bool streamXMLData(const QString& text, const class QVFormatterReferenceGuard& guard, std::vector<uint8_t> layout,
                       qsizetype expectedLength);
    // The callback table of a parse written while it runs.
    static const platform::libxml::CallbackTable& streamCallbackTable();
    static void stream_start_document(void* userData);
    static void stream_start_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                        const xmlChar* URI, qint64 tagLocation, qint64 tagLength, int namespaceCount,
                                        const xmlChar** namespaces, int attributeCount, int defaultedCount,
                                        const xmlChar** attributes);
    static void stream_end_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                      const xmlChar* URI, qint64 tagLocation, qint64 tagLength);
    static void stream_characters(void* userData, const xmlChar* chars, int length);
    static void stream_cdata_block(void* userData, const xmlChar* chars, int length);
    static void stream_reference(void* userData, const xmlChar* name);
    static void stream_comment(void* userData, const xmlChar* text, qint64 location, qint64 length);
    static void stream_processing_instruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void stream_external_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                       const xmlChar* systemID);
    // Gives up the parse written while it runs: the text goes through the tree.
    void stopStreaming();
    // Puts the source's internal subset back into the formatted text; without a declaration to
    // take it, the text is refused.
    void restoreInternalSubset(const class QVFormatterInternalSubset& subset);
    // `text`: the text before its references were protected.
    void restoreReferences(const class QVFormatterReferenceGuard& guard, const QString& text);

    static void internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    static int is_standalone(void* userData);
    static int has_internal_subset(void* userData);
    static int has_external_subset(void* userData);
    static xmlParserInputPtr resolve_entity(void* userData, const xmlChar* publicID, const xmlChar* systemID);
    static xmlEntityPtr get_entity(void* userData, const xmlChar* name);
    static void entity_declaration(void* userData, const xmlChar* name, int type, const xmlChar* publicID,
                                   const xmlChar* systemID, xmlChar* content);
    static void notation_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                     const xmlChar* systemID);
    static void attribute_declaration(void* userData, const xmlChar* element, const xmlChar* name, int type,
                                      int def, const xmlChar* defaultValue, xmlEnumerationPtr tree);
    static void element_declaration(void* userData, const xmlChar* name, int type, xmlElementContentPtr content);
    static void unparsed_entity_declaration(void* userData, const xmlChar* name, const xmlChar* publicID,
                                            const xmlChar* systemID, const xmlChar* notationName);
    static void start_document(void* userData);
    static void end_document(void* userData);
    static void entity_reference(void* userData, const xmlChar* name);
    static void characters(void* userData, const xmlChar* chars, int length);
    static void processing_instruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void comment(void* userData, const xmlChar* text, qint64 location, qint64 length);
    static xmlEntityPtr get_parameter_entity(void* userData, const xmlChar* name);
    static void cdata_block(void* userData, const xmlChar* chars, int length);
    static void external_subset(void* userData, const xmlChar* name, const xmlChar* externalID,
                                const xmlChar* systemID);
    static void start_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                                 qint64 tagLocation, qint64 tagLength, int namespaceCount, const xmlChar** namespaces,
                                 int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void end_element_ns(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                               qint64 tagLocation, qint64 tagLength);
    static void parse_error(void* userData, xmlErrorPtr error);
    // The editor's line of libxml2's `line` and `column` in the running parse's own text (another
    // input's, such as an external DTD's, is kept).
    qint64 editorLine(const xmlParserCtxt* context, qint64 line, qint64 column) const;
    // Whether libxml2's `error` is about a namespace name that holds a protected reference.
    bool concernsProtectedReference(const xmlError& error) const;
    static void begin_entity_expansion(void* userData);
    static void end_entity_expansion(void* userData);

    bool m_checkForMarkup = true;
    QByteArray m_indent;  // UTF-8 of one level
    platform::libxml::ParserContext* m_context = nullptr;  // the running parse; not owned
    std::unique_ptr<platform::libxml::SourceLines> m_lines;  // of the running parse's text
    std::unique_ptr<platform::libxml::PlaceholderEntities> m_entities;  // made with the formatter
    platform::libxml::OwnedTree m_tree;  // the parsed tree, between parse and the end of format()
    int m_entityReferenceDepth = 0;
    int m_depth = 0;  // open elements
    bool m_parseCompleted = false;
    QByteArray m_protectedReference;  // the UTF-8 of the reference guard's sentinel; empty when none
    QString m_formattedXMLString;
    bool m_streams = true;
    std::unique_ptr<platform::libxml::FormatStreamWriter> m_stream;  // of the running parse, when it streams
    bool m_streamFailed = false;
    bool m_wroteWhileParsing = false;
    QByteArray m_streamDeclaration;  // written first; held to the document's at the end
};
