// Turns HTML text into well-formed XML text: libxml2's HTML push parser, in recovery mode,
// builds a libxml2 tree through a callback table of our own, and the formatter's dump writes
// it as formatted XML.
//
// Encoding: libxml2 always reads the text's UTF-8 (the page's own encoding declarations, XML or
// meta, are ignored), so a page that declares another encoding is never garbled. An XML
// declaration (its name "xml" in any case, as at the start of XHTML) makes no processing
// instruction: its encoding and standalone values are folded into the tree's document, so the
// XML that comes out declares them and is written in that encoding. The text must be writable
// in the encoding its XML declaration names, else an "Encoding Error" and no tree.
//
// Characters XML cannot hold (C0 controls but tab and line ends, U+FFFE, U+FFFF) are left out
// of the page before it is parsed; attributes whose names XML with namespaces cannot read (".a",
// "a:b:9") are left out of tags, and elements with such names are left out with their content
// kept; each with a recoverable problem, as libxml2 leaves such characters and names out in most
// places itself.
//
// Content after the end tags of "body" and "html" is kept (QVHTMLDocumentEndTags), and
// comments are written so that XML accepts them ("--" inside, "-" at the end), and prefixed
// element names ("o:p") stay as written. A page whose line ends are all "\r\n" gives XML
// with "\r\n".
//
// A page without an element (white space, comments or instructions alone) gives no text and
// the problem "The page has no element to convert.": XML needs a root element.
//
// A DOCTYPE without a name is left out. No DOCTYPE is invented for a page without one (libxml2
// would add one naming the HTML 4.0 SGML DTD, which no XML parser can read); nothing is read
// from the network.
//
// A parser serves one parse() call. Threads: any thread, one parser per thread; libxml2's
// keep-blanks default is set on the calling thread.
#pragma once

#include "platform/Error.h"
#include "platform/LibXMLForward.h"

#include <QString>

#include <memory>
#include <vector>

class QVHTMLParser {
public:
    // The formatted XML of `html`, or a null string. `error` (may be null) receives the
    // parse's problems only when no text comes back: a successful conversion reports no
    // error, even when the HTML had recoverable problems. `indent`: one level (QVFormatter).
    static QString formattedXMLStringForHTMLStringCheckForMarkupError(const QString& html, bool checkForMarkup,
                                                                      platform::Error* error,
                                                                      const QString& indent = QStringLiteral("    "));
    // The tree of `html`, which the caller frees (xmlFreeDoc), or null when the parse did not
    // reach the end of the text. `error` (may be null) receives the accumulated problems.
    static xmlDocPtr parseError(const QString& html, platform::Error* error);

    QVHTMLParser();
    ~QVHTMLParser();
    QVHTMLParser(const QVHTMLParser&) = delete;
    QVHTMLParser& operator=(const QVHTMLParser&) = delete;

    const platform::Error& parseError() const { return m_parseError; }
    void setParseError(const platform::Error& error) { m_parseError = error; }
    // Adds one problem to the accumulated record; `file` may be null, -1 for an unknown line
    // or column.
    void addParseErrorWithKindFileLineColumnMessage(const QString& kind, const QString& file, qint64 line,
                                                    qint64 column, const QString& message);
    xmlEntityPtr entityWithName(const xmlChar* name);
    // The tree built from `html` (the caller frees it), or null when no tree was made.
    xmlDocPtr parse(const QString& html);
    bool parseCompleted() const { return m_parseCompleted; }

    // The callback table of every parse.
    static const platform::libxml::CallbackTable& callbackTable();

private:
    static QVHTMLParser* parser(void* userData) { return static_cast<QVHTMLParser*>(userData); }
    xmlParserCtxtPtr context() const;
    void foldXMLDeclaration(const xmlChar* data);
    // A recoverable problem at the line the parse has reached.
    void addProblemAtCurrentLine(const QString& message);
    // Removes the characters XML cannot hold from `text`, with one problem at the first.
    void leaveOutNonXMLCharacters(QString& text);

    static void internal_subset(void* userData, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    static xmlEntityPtr get_entity(void* userData, const xmlChar* name);
    static void set_document_locator(void* userData, xmlSAXLocatorPtr locator);
    static void start_document(void* userData);
    static void end_document(void* userData);
    static void start_element(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength,
                              const xmlChar** attributes, const platform::libxml::AttributeRange* attributeRanges);
    static void end_element(void* userData, const xmlChar* name, qint64 tagLocation, qint64 tagLength);
    static void characters(void* userData, const xmlChar* chars, int length);
    static void processing_instruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void comment(void* userData, const xmlChar* text, qint64 location, qint64 length);
    static void cdata_block(void* userData, const xmlChar* chars, int length);
    static void parse_error(void* userData, xmlErrorPtr error);
    static void begin_entity_expansion(void* userData);
    static void end_entity_expansion(void* userData);

    platform::libxml::ParserContext* m_context = nullptr;  // the running parse; not owned
    platform::Error m_parseError;                          // null while clean
    std::unique_ptr<platform::libxml::PlaceholderEntities> m_entities;  // made with the parser
    int m_entityReferenceDepth = 0;
    int m_depth = 0;  // open elements
    std::vector<bool> m_leftOutElements;  // per open element: whether it was left out of the tree
    bool m_parseCompleted = false;
};
