// The W3C XML Schema kind of grammar specification. One object stands for one set of schema
// documents, of one of three kinds:
// - location: the schema named by a document's one schema location (xsi:schemaLocation,
//   xsi:noNamespaceSchemaLocation, or the catalog's schema for its root namespace), read
//   through the resource cache;
// - master: a schema held in memory that imports one schema per namespace, for a document
//   that names schemas for several namespaces (QVXMLMasterSchema);
// - derived: schema texts derived from a document's own text, held in memory. It answers
//   valid without asking libxml2.
// In-memory texts are lent to the resource cache (QVXMLSchemaTextLoan) under
// "quorvel://schema/0x<hex>/<name>" URLs, so that relative includes between them resolve.
//
// Schema documents (loaded lazily, without blocking): the main schema text is read from the
// resource cache on first use; while a remote text is not there yet nothing is loaded and
// every later call asks again; once the cache reported an error for it, it is never asked
// again. The main text and every schema document it includes, imports or redefines (those
// the cache holds) are parsed into the node model and entered in tables by target namespace
// and by URL; when two share a namespace or a URL, the one handled last wins.
//
// Validation: the main schema is compiled once (parser context, compiled schema, validation
// context, kept for the object's life; a schema that failed to compile is compiled again,
// and its problems reported again, by every later validation); each validation reads the
// text again with libxml2 and validates it. Problems become record lines: "Schema Validation
// Error/Warning" while compiling (no file and no line for problems inside the master
// schema), "Validation Error/Warning" while validating, "Schema Error" for other levels;
// when no schema could be read at all, one line says why ("Could not parse schema XML", the
// cache's download error, a "Retrieving schema <URL>..." notification, or "No XML or URL
// provided for schema!").
//
// Threads and locks. The object is shared by every document and window that names the same
// schemas and is used from the markup threads, the main thread and the documentation queue.
// - lock(): the specification's lock (recursive) guards the libxml2 objects and their error
//   destination: held by every operation of the validation half, by copies around them and
//   by destruction. Callers that borrow the compiled schema (xmlSchemaWithError) hold it
//   until they are done and then call resetSchemaErrorHandlers().
// - the loading lock (recursive, private) guards the schema documents, texts and tables;
//   the "initialising" flags keep their meaning for a re-entrant call on the same thread
//   (it answers nothing at once), while another thread waits for the load to finish.
// Order: class lock -> lock() -> loading lock -> resource cache.
//
// The source document (the one the specification was made for) is held weakly, with its
// text and compact serialisation taken when it was attached.
#pragma once

#include "QVXML/Grammar/QVXMLSpecification.h"
#include "platform/libxml/SchemaParser.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <libxml/xmlschemas.h>

#include <mutex>

class QVXMLAbstractNode;
class QVXMLSchemaTextLoan;

class QVXMLSpecificationW3XMLSchema : public QVXMLSpecification {
public:
    // The plain object (copies start from it): no URL, no text.
    QVXMLSpecificationW3XMLSchema();
    // For the schemas `document` names: one location makes the location kind (nothing read
    // yet), several the master kind, none a specification without URL or text.
    explicit QVXMLSpecificationW3XMLSchema(QVXMLDocument* document);
    // For schema texts held in memory (file name -> text), the main one under
    // `mainSchemaURI`; the main text is parsed at once. `source` may be null.
    QVXMLSpecificationW3XMLSchema(const QMap<QString, QString>& schemas, const QString& mainSchemaURI,
                                  QVXMLDocument* source);
    // Holds `schema` (a parsed schema document) as the main schema document, with its text.
    QVXMLSpecificationW3XMLSchema(const std::shared_ptr<QVXMLDocument>& schema, QVXMLDocument* source);
    ~QVXMLSpecificationW3XMLSchema() override;

    // ---- Source document ------------------------------------------------------------------

    // Attaches another document (held weakly) and takes its texts; the same document changes
    // nothing.
    void setSourceDocument(QVXMLDocument* document);
    // Null when none was attached or it is gone.
    std::shared_ptr<QVXMLDocument> sourceDocument() const;

    // ---- Schema documents -----------------------------------------------------------------

    // The main schema text; asked of the resource cache (without blocking) while unknown.
    QString XML();
    // The main schema's URL: the absolute schema location, or the in-memory URL of the master
    // or derived main schema; null when the document named no schema.
    platform::URL schemaURL() const { return m_URL; }
    // The source document's own schema location made absolute; null when none.
    platform::URL originalSchemaURL() const { return m_originalURL; }
    // Whether the main schema document is loaded.
    bool isInitialised() const;
    // The main schema document, loaded on first use (tables built); null while its text is
    // not available, or when a load is already running on this thread.
    std::shared_ptr<QVXMLDocument> schemaDocument();
    // Builds the namespace and URL tables from what is loaded, unless built already.
    void initialiseSchemaDocuments();
    // A null namespace: the main schema document (not loaded here); otherwise the schema
    // document of exactly that target namespace ("" finds nothing).
    std::shared_ptr<QVXMLDocument> schemaDocumentForURI(const QString& namespaceURI);
    std::shared_ptr<QVXMLDocument> schemaDocumentAtURL(const platform::URL& url);
    // The URLs of the schema documents (in-memory ones for a derived set).
    QSet<platform::URL> schemaURLs();
    // The URL under which the text known by `key` (a file name, URL or target namespace) is
    // held in the resource cache; null when unknown.
    platform::URL cacheURLForDocumentURI(const QString& key) const;

    // ---- Which URLs and documents concern it ------------------------------------------------

    // The main URL, the source's location, or the URL of a schema document.
    bool URLIsCached(const platform::URL& url) override;
    // URLIsCached(), or anything while no main schema document is loaded.
    bool URLIsRelevant(const platform::URL& url) override;
    // The main URL is the document's schema location as it states it; or the document's
    // text, or its compact serialisation, is the one the specification was made from.
    bool appliesToDocument(const QVXMLDocument& document) const override;

    // ---- Validation ------------------------------------------------------------------------------

    // Makes the libxml2 objects still missing and points both error callbacks at `error`;
    // true when the validation context exists.
    bool initialiseSchemaParserWithError(platform::Error* error);
    // The compiled schema (null when there is none), for a caller that holds lock(); the
    // callbacks stay pointed at `error` until resetSchemaErrorHandlers().
    xmlSchemaPtr xmlSchemaWithError(platform::Error* error);
    // Points both callbacks at no destination.
    void resetSchemaErrorHandlers();
    // A derived specification: true at once. Otherwise validates the document's text.
    bool isValidDocumentError(QVXMLDocument& document, platform::Error* error) override;
    bool isValidXMLStringDocumentURLError(const QString& text, const QString& documentURL,
                                          platform::Error* error) override;
    // The specification's lock (see the banner).
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock<std::recursive_mutex>(m_lock); }

    const char* className() const override { return "QVXMLSpecificationW3XMLSchema"; }

protected:
    std::shared_ptr<QVXMLSpecification> makeEmptyCopy() const override;
    void copyFieldsTo(QVXMLSpecification& copy) const override;

private:
    void attachSource(QVXMLDocument* document);
    void makeMasterSchema(const QMap<QString, platform::URL>& locations);
    void readMainText();
    void buildSchemaDocumentTables();
    void enterDocument(const std::shared_ptr<QVXMLDocument>& document, const platform::URL& url,
                       const platform::URL& cacheURL);
    void makeSchemaParser(platform::Error* error);
    void reportMissingSchema(const QString& documentURL, platform::Error* error);

    // Immutable after construction (or copy).
    platform::URL m_URL;
    platform::URL m_originalURL;
    std::shared_ptr<QVXMLSchemaTextLoan> m_loan;  // shared with copies; made for in-memory texts

    // Guarded by m_loadingMutex.
    mutable std::recursive_mutex m_loadingMutex;
    std::shared_ptr<QVXMLDocument> m_schemaDocument;
    bool m_initialisingSchemaDocument = false;
    QString m_XML;
    platform::Error m_URLDownloadError;
    QMap<QString, QString> m_schemas;
    QSet<platform::URL> m_schemaURLs;
    bool m_tablesBuilt = false;
    QHash<QString, std::shared_ptr<QVXMLDocument>> m_schemaDocumentsByNamespaceURI;
    QHash<QString, std::shared_ptr<QVXMLDocument>> m_schemaDocumentsByURL;
    bool m_initialisingSchemaDocuments = false;
    QHash<QString, platform::URL> m_cacheURLs;
    std::weak_ptr<QVXMLAbstractNode> m_sourceDocument;
    QString m_sourceDocumentXML;
    QString m_sourceDocumentXMLCompact;

    // Guarded by m_lock.
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<platform::libxml::SchemaParser> m_parser;
    std::shared_ptr<xmlSchema> m_schema;
    xmlSchemaValidCtxtPtr m_validation = nullptr;
    QByteArray m_schemaXMLText;  // the main text in UTF-8, NUL-terminated; null until made
    QByteArray m_schemaURLText;  // the main URL in UTF-8; null until made
};
