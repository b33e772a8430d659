// The XML library's parser interface: turns a text into the node model (a QVXMLDocument) in
// which every node knows its character range in that text, gathers every problem met on the
// way into one accumulated error record, and reports the schema documents that the text
// includes, imports or redefines.
//
// A class cluster: create() hands out the libxml2 parser (QVParserLibXML), which does all the
// work; subclasses that make themselves (the formatter) reuse the fields and the error
// accumulation.
//
// Calling order: create; optionally set ignoreExternalResources, the supplemental DTD and the
// handled include locations; parseAsDocumentKindOptions(); then read document(),
// parseError(), nodeCount(), subschemas() and subschemaURLs(). The results stay valid until
// the next parse or cleanup() on the same object.
//
// Cancellation: the caller gives the version its text had when the parse began and a pointer
// to its live version counter, which another thread raises whenever the text changes. The
// parse stops at its next event once the counter differs (see versionChanged()).
//
// Positions are UTF-16 code units of the parsed text.
//
// Threads: a parser is used by one thread at a time; only the version counter is shared, and
// it is only read here.
#pragma once

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Error.h"
#include "platform/Range.h"
#include "platform/URL.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QVXMLDTD;

// Option bits of a parse; any other bit is ignored.
inline constexpr quint64 QVParseOptionXInclude = 1;          // parse the targets of XInclude elements (href)
inline constexpr quint64 QVParseOptionSchemaInclude = 2;     // parse the targets of xs:include
inline constexpr quint64 QVParseOptionSchemaImport = 4;      // parse the targets of xs:import
inline constexpr quint64 QVParseOptionSchemaRedefine = 8;    // parse the targets of xs:redefine
inline constexpr quint64 QVParseOptionAnyInclude = 15;

class QVParser {
public:
    // Allocating the parser class itself: a new libxml2 parser (QVParserLibXML). `document`
    // (may be null) is set first, then `URL`, so that a given document takes the URL.
    // `versionCheck` may be null: the parse is then never cancelled.
    static std::unique_ptr<QVParser> create(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
                                            const std::atomic<qint64>* versionCheck);
    virtual ~QVParser();
    QVParser(const QVParser&) = delete;
    QVParser& operator=(const QVParser&) = delete;

    // Process set-up, once (later calls do nothing): installs the parser as the one the node
    // model parses with (documents from text, external DTDs). Called at launch on the main
    // thread, before any parse.
    static void initialize();

    // The pseudo-attributes of processing-instruction data, name to value; nullopt for
    // nullopt. The grammar of QVSEncodingUtils::parseAttributes: a name keeps what stands
    // before its "=" (a blank before "=" included), a value runs from one quote character to
    // the next of the same kind (blanks at its start skipped; `a=""` is an empty value), and
    // scanning stops at the first name without a quoted value. Never fails.
    static std::optional<QMap<QString, QString>> parseAttributes(const std::optional<QString>& data);

    // Drops the results of the last parse: document, parse error, pending text and the
    // schema collections.
    virtual void cleanup();

    quint64 parseOptions() const { return m_parseOptions; }
    void setParseOptions(quint64 options) { m_parseOptions = options; }
    const platform::URL& URL() const { return m_URL; }
    // When the URL differs from the stored one: stores it and gives it to the current
    // document as the URL it stands for.
    void setURL(const platform::URL& URL);
    const QString& XMLString() const { return m_XMLString; }
    void setXMLString(const QString& text) { m_XMLString = text; }
    qint64 XMLVersion() const { return m_XMLVersion; }
    const std::atomic<qint64>* XMLVersionCheck() const { return m_XMLVersionCheck; }

    // The accumulated record of the last parse; null (isNull()) while the parse is clean.
    const platform::Error& parseError() const { return m_parseError; }
    void setParseError(const platform::Error& error) { m_parseError = error; }
    // Adds one problem to the accumulated record (made by the first problem). `file` may be
    // null; `line` and `column` are -1 when unknown.
    void addParseErrorWithKindFileLineColumnMessage(const QString& kind, const QString& file, qint64 line,
                                                    qint64 column, const QString& message);

    QVXMLRef<QVXMLDocument> document() const { return m_document; }
    void setDocument(QVXMLRef<QVXMLDocument> document) { m_document = std::move(document); }
    // Handed on to the parsers of included documents; nothing else reads it.
    bool ignoreExternalResources() const { return m_ignoreExternalResources; }
    void setIgnoreExternalResources(bool ignore) { m_ignoreExternalResources = ignore; }
    // Keys of include targets already parsed ("<namespace> <absolute URL>"), shared with the
    // parsers of included documents; never null.
    std::shared_ptr<QSet<QString>> ignoredIncludeSchemaLocations() const { return m_ignoredIncludeSchemaLocations; }
    void setIgnoredIncludeSchemaLocations(std::shared_ptr<QSet<QString>> locations);
    // An extra DTD whose entity declarations are looked up after the document's own.
    QVXMLRef<QVXMLDTD> supplementalDTD() const { return m_supplementalDTD; }
    void setSupplementalDTD(QVXMLRef<QVXMLDTD> DTD) { m_supplementalDTD = std::move(DTD); }

    // Nodes made by the last parse, the document counting as 1 (attributes and namespaces
    // not counted).
    quint64 nodeCount() const { return m_nodeCount; }
    // Absolute URL string to text of every schema document reached through include, import
    // or redefine and already downloaded.
    const QMap<QString, QString>& subschemas() const { return m_subschemas; }
    // The URLs of the schema documents reached, downloaded or not yet.
    const QSet<platform::URL>& subschemaURLs() const { return m_subschemaURLs; }

    // Parses `text` as `kind` (null: detect) with `options`. The base does nothing and
    // answers false.
    virtual bool parseAsDocumentKindOptions(const QString& text, const QVXMLDocumentKind* kind, quint64 options);

    // Whether the caller's text has changed since the parse began. Read without a lock: a
    // stale read only lets one more event through.
    bool versionChanged() const
    {
        return m_XMLVersionCheck && m_XMLVersionCheck->load(std::memory_order_relaxed) != m_XMLVersion;
    }

protected:
    QVParser(QVXMLRef<QVXMLDocument> document, const platform::URL& URL, qint64 version,
             const std::atomic<qint64>* versionCheck);

    // No pending text: none, not CDATA, no range.
    void dropPendingText();

    platform::URL m_URL;                           // base of relative references, file name in errors
    QString m_XMLString;                           // the parsed text; every position indexes it
    qint64 m_XMLVersion = -1;                      // the version of the text this parse belongs to
    const std::atomic<qint64>* m_XMLVersionCheck;  // the caller's live counter, not owned; may be null
    quint64 m_parseOptions = 0;
    QVXMLRef<QVXMLDocument> m_document;
    platform::Error m_parseError;                  // null while clean
    bool m_ignoreExternalResources = false;
    std::shared_ptr<QSet<QString>> m_ignoredIncludeSchemaLocations;
    QVXMLRef<QVXMLDTD> m_supplementalDTD;
    // Character data not yet turned into a text node, its range (NotFound when none) and
    // whether it came from a CDATA section.
    QString m_currentElementText;
    platform::Range m_currentElementTextRange;
    bool m_currentElementTextIsCDATA = false;
    bool m_hasCurrentElementText = false;
    qint64 m_previousParserLocation = -1;  // kept by event back-ends that need it
    quint64 m_nodeCount = 0;
    QMap<QString, QString> m_subschemas;
    QSet<platform::URL> m_subschemaURLs;
};
