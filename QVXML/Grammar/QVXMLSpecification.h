// The grammar knowledge of one document: what its DTD, its W3C XML Schemas or a schema derived
// from its own text allow, and whether the document is valid against them. This is the
// abstract base of QVXMLSpecificationDTD and QVXMLSpecificationW3XMLSchema, and it holds what
// is decided for the whole class:
// - the factory that chooses a document's specification (XMLSpecificationForDocument);
// - the class-wide cache of schema specifications, shared by every document that names the
//   same schemas, and its invalidation when the resource cache reports a URL downloaded again
//   or dropped;
// - the derivation of a schema from a text (through QVXMLSchemaDeriver) and the reading of a
//   derived schema text back into a document.
//
// A document keeps the specification it was given while appliesToDocument() answers true
// (QVXMLDocument::XMLSpecification). The markup thread validates through
// isValidDocumentError(); the document window asks URLIsRelevant() for a URL the resource
// cache reports.
//
// Ownership: specifications are shared (std::shared_ptr): the document, the markup thread's
// response and completion items hold them; the cache holds schema specifications until an
// invalidation drops them.
//
// Threads: the factory runs on the markup threads and the main thread. One mutex (the class
// lock) guards the cache: lookup, insertion and the whole invalidation pass. Lock order, for
// every class of this folder: class lock -> a schema specification's lock -> its loading lock
// -> the resource cache's lock. Each subclass states its own rules.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/AttributedString.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "platform/URL.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVXMLCompletion;
class QVXMLDocument;
class QVXMLSpecificationW3XMLSchema;

class QVXMLSpecification : public std::enable_shared_from_this<QVXMLSpecification> {
public:
    QVXMLSpecification() = default;
    QVXMLSpecification(const QVXMLSpecification&) = delete;
    QVXMLSpecification& operator=(const QVXMLSpecification&) = delete;
    virtual ~QVXMLSpecification();

    // ---- Class operations ---------------------------------------------------------------

    // Class set-up, once per process (later calls do nothing): starts listening to the
    // resource cache's download and invalidation notifications. Every factory call runs it.
    static void initialize();

    // The specification for `document`, shared with the caller, tests in this order:
    // none for a DTD text; a new DTD specification when it has a DOCTYPE; when it names a
    // schema (for its root element's namespace, or without namespace) the cached schema
    // specification of its schema locations (made, stored and asked to load its schema
    // documents when there is none yet); otherwise one derived from its text.
    static std::shared_ptr<QVXMLSpecification> XMLSpecificationForDocument(QVXMLDocument& document);

    // A new schema specification over the schemas derived from `text` (main file
    // "QuorvelDerivedSchema.xsd"), marked as derived; null for a null text or when the
    // derivation reports an error ("error creating schema" is logged). `source` (may be
    // null) is the document the text came from. Never cached at class level.
    static std::shared_ptr<QVXMLSpecificationW3XMLSchema>
    XMLSpecificationDerivedForXMLStringSourceDocument(const QString& text, QVXMLDocument* source);

    // The schema text of `fileName` in `schemas` (file name -> text, as the deriver answers)
    // as a document whose first child is the provenance comment " Derived using VELK Quorvel
    // <version> by <user's full name> on <date> ". The name is found with or without its
    // percent escapes. Null when there is no such entry (error untouched) or the text does
    // not parse (the parser's record in `error`).
    static QVXMLRef<QVXMLDocument> documentForSchemaWithFilenameInSchemasError(const QString& fileName,
                                                                               const QMap<QString, QString>& schemas,
                                                                               platform::Error* error);

    // Cache invalidation for the URL under QVSURLCacheNotificationURL in the notification's
    // details: every cached specification whose URLIsCached() answers true for it is dropped
    // (one log line names them). Both do the same: a downloaded URL makes a new text
    // available, an invalidated one takes it away.
    static void URLDidDownload(const platform::Notification& notification);
    static void URLDidInvalidate(const platform::Notification& notification);

    // ---- Documentation ------------------------------------------------------------------
    // Documentation texts are attributed strings built on the main thread (and, for schemas,
    // on the documentation queue); attributes come from the current constants snapshot, so a
    // preference change shows in texts built afterwards.

    // Receives documentation delivered later (schemas only): the text, the node, the
    // declaration and the schema document's URL. The DTD kind answers at once and never calls it.
    using DocumentationCompletion =
        std::function<void(const std::optional<platform::AttributedString>& documentation, const QVXMLNodePtr& node,
                           const QVXMLNodePtr& declaration, const platform::URL& schemaURL)>;

    // {font: the UI font, foreground colour: the valid-XML colour}; bold: the same in the bold face.
    static platform::TextAttributes documentationTextAttributes();
    static platform::TextAttributes boldDocumentationTextAttributes();
    // Append `text` (nothing for a null text) with those attributes.
    static void appendTextToDocumentationWithDictionary(const QString& text, platform::AttributedString& documentation,
                                                        const platform::TextAttributes& attributes);
    static void appendTextToDocumentation(const QString& text, platform::AttributedString& documentation);
    static void appendBoldTextToDocumentation(const QString& text, platform::AttributedString& documentation);

    // Documentation of a node: the DTD kind answers when the node's document has a DTD, the
    // schema kind otherwise (which answers nothing at once when it need not wait, and delivers
    // the text later). Null for no node.
    static std::optional<platform::AttributedString> documentationForNodeWaitCompletion(
        const QVXMLNodePtr& node, bool wait, const DocumentationCompletion& completion);
    static std::optional<platform::AttributedString> documentationForElementWaitCompletion(
        const QVXMLNodePtr& element, bool wait, const DocumentationCompletion& completion);
    // The kind of the item's specification answers; none without a specification.
    static std::optional<platform::AttributedString> documentationForCompletion(const QVXMLCompletion& completion);

    // The number of specifications in the class-wide cache (for tests and the log).
    static qsizetype cachedSpecificationCount();
    // Empties the class-wide cache (tests; documents keep what they hold).
    static void removeAllCachedSpecifications();

    // ---- Fields -------------------------------------------------------------------------

    // The DTD specification keeps the document's DTD node here; the schema kind keeps none.
    const QVXMLNodePtr& specification() const { return m_specification; }
    void setSpecification(const QVXMLNodePtr& node) { m_specification = node; }
    // True only for a schema specification made by derivation from a text.
    bool isDerivedFromSourceDocument() const { return m_derivedFromSourceDocument; }
    void setDerivedFromSourceDocument(bool derived) { m_derivedFromSourceDocument = derived; }

    // ---- Operations the kinds supply --------------------------------------------------------
    // Reaching the base's version is a programming error: it logs "%s: is unimplemented -
    // QVXMLSpecification is an abstract class. Invocation of this method is a bug." and ends
    // the process.

    // Whether this specification is still the right one for `document`.
    virtual bool appliesToDocument(const QVXMLDocument& document) const;
    // Validates the document's current text; false with every problem in one accumulated
    // record (QVXMLError) in `error`, which may be null. Warnings alone answer true with a
    // record.
    virtual bool isValidDocumentError(QVXMLDocument& document, platform::Error* error);
    // The same for a text and the URL (string) it came from (null: "noname.xml").
    virtual bool isValidXMLStringDocumentURLError(const QString& text, const QString& documentURL,
                                                  platform::Error* error);
    // Whether a download or invalidation of `url` may change validity or completions.
    virtual bool URLIsRelevant(const platform::URL& url);
    // Whether the specification holds the text of `url`, so that a change of it makes the
    // specification stale. The base answers URLIsRelevant().
    virtual bool URLIsCached(const platform::URL& url);

    // An independent copy: a new object of the receiver's class holding a copy of the
    // specification node and the same derived flag (the kinds add their own fields).
    std::shared_ptr<QVXMLSpecification> copy() const;
    std::shared_ptr<QVXMLSpecification> mutableCopy() const { return copy(); }

    // "QVXMLSpecification", "QVXMLSpecificationDTD", ...
    virtual const char* className() const { return "QVXMLSpecification"; }

protected:
    // A new object of the receiver's class made with its plain constructor.
    virtual std::shared_ptr<QVXMLSpecification> makeEmptyCopy() const;
    // Copies this object's fields into `copy` (a subclass calls the base first).
    virtual void copyFieldsTo(QVXMLSpecification& copy) const;
    // Logs the abstract-operation report for `operation` and ends the process.
    [[noreturn]] void reportAbstractOperation(const char* operation) const;

private:
    QVXMLNodePtr m_specification;
    bool m_derivedFromSourceDocument = false;
};
