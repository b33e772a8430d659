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
// Order: class lock -> lock() -> loading lock -> resource cache; the documentation cache
// lock is taken last.
//
// The source document (the one the specification was made for) is held weakly, with its
// text and compact serialisation taken when it was attached.
#pragma once

#include "QVXML/Grammar/QVXMLSpecification.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

class QVXMLAbstractNode;
class QVXMLCompletion;
class QVXMLSchemaTextLoan;

// Posted (object: the specification) when documentation built without a receiver is ready;
// each constant's value is its name.
inline const QString QVXMLSpecificationNotificationDocumentationAvailable =
    QStringLiteral("QVXMLSpecificationNotificationDocumentationAvailable");
inline const QString QVXMLSpecificationNotificationKeyNode = QStringLiteral("QVXMLSpecificationNotificationKeyNode");
inline const QString QVXMLSpecificationNotificationKeyDocumentation =
    QStringLiteral("QVXMLSpecificationNotificationKeyDocumentation");
inline const QString QVXMLSpecificationNotificationKeyNodeSpecification =
    QStringLiteral("QVXMLSpecificationNotificationKeyNodeSpecification");
inline const QString QVXMLSpecificationNotificationKeySpecificationURL =
    QStringLiteral("QVXMLSpecificationNotificationKeySpecificationURL");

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
    // Cold paths: the same validation of a document's bytes, read as they are (no decoding and
    // encoding again). `utf8` must be valid UTF-8 that declares no other encoding.
    bool isValidXMLUTF8DataDocumentURLError(const QByteArray& utf8, const QString& documentURL, platform::Error* error);
    // ---- Definitions (QVXMLSpecificationW3XMLSchemaDefinitions.cpp) -----------------------
    // Over the schema documents in the node model. Steps match schema elements by the XML
    // Schema namespace, whatever prefix (or default namespace) a schema document uses. Each
    // query loads the main schema document on first use and answers nothing without it.

    // An XPath step selecting the XML Schema elements of that local name, by namespace.
    static QString schemaElementStep(const QString& localName);
    std::optional<QString> targetNamespace();
    std::optional<QString> namespaceForPrefix(const QString& prefix);
    std::optional<QString> resolvePrefixForNamespaceURI(const QString& namespaceURI);
    // The prefix of the document's root element ("" for none).
    static QString schemaNamespacePrefixForSchemaDocument(const QVXMLDocument& document);
    std::optional<QString> schemaNamespacePrefix();
    QVXMLNodeArray globalElementDefinitions();
    // In the schema document of `namespaceURI`, else in the main one.
    QVXMLNodePtr definitionForGlobalElementWithLocalNameURI(const QString& localName,
                                                           const std::optional<QString>& namespaceURI);
    // `kind`: "complex" or "simple".
    static QVXMLNodePtr definitionForGlobalTypeOfKindWithLocalNameInSchemaDocument(const QString& kind,
                                                                                   const QString& localName,
                                                                                   const QVXMLDocument* document);
    // In the schema document of the namespace (else the main one), then in `referring`.
    QVXMLNodePtr definitionForGlobalTypeOfKindWithLocalNameURIReferringSchemaDocument(
        const QString& kind, const QString& localName, const std::optional<QString>& namespaceURI,
        const QVXMLDocument* referring);
    QVXMLNodePtr definitionForGlobalComplexTypeWithLocalNameURIReferringSchemaDocument(
        const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring);
    QVXMLNodePtr definitionForGlobalSimpleTypeWithLocalNameURIReferringSchemaDocument(
        const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring);
    QVXMLNodePtr definitionForGlobalTypeWithLocalNameURIReferringSchemaDocument(
        const QString& localName, const std::optional<QString>& namespaceURI, const QVXMLDocument* referring);
    // The type its "type" attribute names (the "base" attribute of an extension or restriction).
    QVXMLNodePtr definitionForGlobalTypeForNodeDefinitionReferringSchemaDocument(const QVXMLNodePtr& definition,
                                                                                const QVXMLDocument* referring);
    QVXMLNodePtr definitionForGlobalTypeForExtensionDefinitionReferringSchemaDocument(
        const QVXMLNodePtr& definition, const QVXMLDocument* referring);
    // Of the last global element of that name in the main schema document: its named complex
    // type (matched by the type name's local part) or its anonymous one; its attribute
    // declarations (nullopt when no element matched).
    QVXMLNodePtr complexTypeDefinitionForGlobalElementWithLocalName(const QString& localName);
    std::optional<QVXMLNodeArray> attributeDefinitionsForGlobalElementWithLocalName(const QString& localName);
    // The attribute names of a global type or element declaration of the compiled schema, as
    // "local" or "local|namespace": the required ones, or every one with `includeOptional`;
    // at most 256. Nullopt when the schema cannot be compiled or the declaration is unknown.
    // Takes lock() for the query.
    std::optional<QStringList> attributesForGlobalTypeWithLocalNameURIIncludeOptional(
        const QString& localName, const std::optional<QString>& namespaceURI, bool includeOptional);
    std::optional<QStringList> attributesForGlobalElementWithLocalNameURIIncludeOptional(
        const QString& localName, const std::optional<QString>& namespaceURI, bool includeOptional);

    // ---- Documentation (QVXMLSpecificationW3XMLSchemaDocumentation.cpp) ---------------------
    // Texts are built once per declaration ("<schema URL> : <declaration XPath>") and answered
    // from the cache afterwards; the cache has a lock of its own, taken last (after lock()
    // and the loading lock) and never held while anything else is called. Builds read the
    // schema documents under the loading lock.

    // The text of documentation content: an element's children joined, a text with its white
    // space runs made one blank; a paragraph break before each further documentation or
    // annotation element.
    static QString documentationNodeToString(const QVXMLNodePtr& node);
    static QString documentationNodesToString(const QVXMLNodeArray& nodes);
    // The documentation of a declaration (cached), or of a name without declaration (not
    // cached); null without both. `kind`: 2 element, 3 attribute.
    std::shared_ptr<const platform::AttributedString>
    documentationForNodeNamedKindXPathNodeSpecificationDocumentSpecificationSpecificationIsAutoGenerated(
        const QString& name, quint64 kind, const QString& XPath, const QVXMLNodePtr& declaration,
        const std::shared_ptr<QVXMLSpecification>& documentSpecification, bool autoGenerated);
    // What a documentation request needs of its node, taken on the thread that owns the
    // node's tree, so that the text is built without reading that tree again.
    struct DocumentationRequest {
        QVXMLNodePtr node;  // handed back to the receiver; not read while building
        std::shared_ptr<QVXMLDocument> document;  // kept alive with the node; not read
        QString name;
        quint64 kind = 0;
        QString XPath;
        QString localName;
        std::optional<QString> namespaceURI;
        QString elementLocalName;  // an attribute's element
        std::optional<QString> elementNamespaceURI;
        QString text;  // the document's text
        platform::URL documentURL;
        std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification;
        bool autoGenerated = false;
    };
    // Null for a node without document or with another kind of specification. An attribute,
    // namespace or text node stands for the request its kind asks (namespace and text: the
    // parent element).
    static std::optional<DocumentationRequest> documentationRequestForNode(const QVXMLNodePtr& node);
    // Finds the declaration governing the request's node; null (with an error when there is
    // one to tell) when none is found.
    using DeclarationFinder = std::function<QVXMLNodePtr(const DocumentationRequest&, QVXMLSpecificationW3XMLSchema&,
                                                         platform::Error*)>;
    // Replaces the finder. Null restores the default: the declaration at the node's place,
    // found in a model read from the request's text, else the global declarations.
    static void setDeclarationFinder(DeclarationFinder finder);
    // Builds the text of the request, delivers it to `completion` or, without one, posts the
    // documentation notification, and answers it.
    std::shared_ptr<const platform::AttributedString> documentationForRequestCompletion(
        const DocumentationRequest& request, const DocumentationCompletion& completion);
    // wait: built at once on this thread. Otherwise the request is snapshotted here and
    // built on the documentation queue (one task at a time, in order); nothing is answered.
    static std::shared_ptr<const platform::AttributedString> documentationForNodeWaitCompletionShared(
        const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion);
    static std::optional<platform::AttributedString> documentationForNodeWaitCompletion(
        const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion);
    static std::optional<platform::AttributedString> documentationForCompletion(const QVXMLCompletion& completion);
    // The same text built on the documentation queue (after the tasks queued before it) and
    // handed to `done` there (null when none could be built). False, with nothing queued,
    // for an item without a schema specification. The item's fields are read here.
    static bool documentationForCompletionOnQueue(
        const QVXMLCompletion& completion, std::function<void(std::shared_ptr<const platform::AttributedString>)> done);
    // Waits until the documentation queue has run every task queued so far.
    static void waitForDocumentationQueue();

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
    using AttributeNamesQuery = int (*)(xmlSchemaPtr, const xmlChar*, const xmlChar*, int, xmlChar**, int*, int);
    std::optional<QStringList> attributeNamesWithQuery(AttributeNamesQuery query, const QString& localName,
                                                       const std::optional<QString>& namespaceURI,
                                                       bool includeOptional);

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

    // Guarded by m_documentationMutex (taken last, see the documentation section).
    mutable std::mutex m_documentationMutex;
    QHash<QString, std::shared_ptr<const platform::AttributedString>> m_documentationByURLAndXPath;

    // Guarded by m_lock.
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<platform::libxml::SchemaParser> m_parser;
    std::shared_ptr<xmlSchema> m_schema;
    std::unique_ptr<platform::libxml::SchemaValidator> m_validation;
    QByteArray m_schemaXMLText;  // the main text in UTF-8, NUL-terminated; null until made
    QByteArray m_schemaURLText;  // the main URL in UTF-8; null until made
};
