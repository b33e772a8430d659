// QVXMLSpecificationW3XMLSchema: construction, copies, the source document, the schema
// documents and their tables, and which URLs and documents concern the specification. The
// validation half is in QVXMLSpecificationW3XMLSchemaValidation.cpp.
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLMasterSchema.h"
#include "QVXML/Grammar/QVXMLSchemaTextLoan.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/libxml/SchemaParser.h"
#include "platform/libxml/SchemaValidator.h"

namespace {

// This name becomes the last part of the in-memory URL that makeMasterSchema() gets from the loan,
// and so of m_URL for a master schema.
const QString MasterSchemaFileName = QStringLiteral("QuorvelMasterSchema.xsd");
// The platform's compact empty elements (4) and double quotes (16).
constexpr quint64 CompactSerialisationOptions = 20;

// Sets a flag for the life of a scope (also when an exception leaves it).
class FlagScope {
public:
    // The destructor clears the flag and does not restore an earlier value, so a scope may be
    // opened only while the flag is false. Both users return early when it is already set; a
    // nested scope would clear it while the outer work still runs.
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// The schema document of `text` at `url`, with the schema documents it includes, imports or
// redefines that the resource cache holds; never cancelled.
std::unique_ptr<QVParser> parsedSchema(const QString& text, const platform::URL& url)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, -1, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind,
                                       QVParseOptionSchemaInclude | QVParseOptionSchemaImport | QVParseOptionSchemaRedefine);
    return parser;
}

// The target namespace of a schema document, as a URL text; null when it has none of at
// least one character or the text is not a URL.
QString targetNamespaceOf(const QVXMLDocument& document)
{
    // A document without a root element is treated like one whose root has no targetNamespace.
    const QVXMLRef<QVXMLElement> root = document.rootElement();
    const QVXMLNodePtr attribute = root ? root->attributeForName(QStringLiteral("targetNamespace")) : nullptr;
    const QString value = attribute ? attribute->stringValue() : QString();
    if (value.isEmpty())
        return QString();
    const platform::URL url = platform::URL::URLWithString(value);
    // The result is the URL's own text and not the attribute's. It becomes the key in the
    // namespace tables, so lookups have to use that spelling.
    return url.isNull() ? QString() : url.absoluteString();
}

platform::URL absoluteSchemaLocationOf(const QVXMLDocument& document)
{
    const platform::URL location = document.schemaURL();
    if (location.isNull() || location.absoluteString().isEmpty())
        return platform::URL();
    return NSURLExtensions::absoluteURLForURLRelativeToURL(location, document.originalURL());
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------------------

QVXMLSpecificationW3XMLSchema::QVXMLSpecificationW3XMLSchema() = default;

QVXMLSpecificationW3XMLSchema::QVXMLSpecificationW3XMLSchema(QVXMLDocument* document)
{
    // Runs before the null test so that a null document still goes through the same path and
    // leaves the source fields empty.
    attachSource(document);
    if (!document)
        return;
    const QMap<QString, platform::URL> locations = document->schemaURLs();
    // With exactly one location the schema's URL and the source's location are the same. With
    // none, neither branch runs and both URLs stay null.
    if (locations.size() == 1) {
        m_URL = absoluteSchemaLocationOf(*document);
        m_originalURL = m_URL;
    } else if (locations.size() > 1) {
        // The master text lives under an in-memory URL, where a relative location would no longer
        // resolve against the document. Each location is therefore made absolute before it is
        // written into the master schema.
        QMap<QString, platform::URL> absolute;
        for (auto it = locations.cbegin(); it != locations.cend(); ++it)
            absolute.insert(it.key(), NSURLExtensions::absoluteURLForURLRelativeToURL(it.value(), document->originalURL()));
        makeMasterSchema(absolute);
        // m_URL now names the master schema, so the document's own location is kept apart.
        // URLIsCached() accepts either.
        m_originalURL = absoluteSchemaLocationOf(*document);
    }
}

QVXMLSpecificationW3XMLSchema::QVXMLSpecificationW3XMLSchema(const QMap<QString, QString>& schemas,
                                                             const QString& mainSchemaURI, QVXMLDocument* source)
    : m_loan(std::make_shared<QVXMLSchemaTextLoan>())
{
    attachSource(source);
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    m_schemas = schemas;
    for (auto it = schemas.cbegin(); it != schemas.cend(); ++it) {
        const platform::URL url = m_loan->lendTextWithName(it.value(), it.key());
        if (url.isNull())
            continue;
        // Each text is entered twice, under its file name and under its in-memory URL, so
        // cacheURLForDocumentURI() answers for both. A text that got no URL is left out of the
        // table but stays in m_schemas.
        m_cacheURLs.insert(it.key(), url);
        m_cacheURLs.insert(url.absoluteString(), url);
        m_schemaURLs.insert(url);
    }
    m_URL = m_loan->URLForName(mainSchemaURI);
    if (!m_URL.isNull())
        m_schemaURLs.insert(m_URL);
    // A main name that is not among the texts gives a null string, and then nothing is parsed. An
    // empty but non-null text is still parsed.
    m_XML = schemas.value(mainSchemaURI);
    // Only the main document is made here. m_tablesBuilt stays false, so the first query builds
    // the tables from m_schemas.
    if (!m_XML.isNull())
        m_schemaDocument = parsedSchema(m_XML, m_URL)->document();
    m_originalURL = source ? absoluteSchemaLocationOf(*source) : platform::URL();
}

// Sets no URL, so the document can be entered by its target namespace but not by URL, and
// schemaDocumentAtURL() does not find it.
QVXMLSpecificationW3XMLSchema::QVXMLSpecificationW3XMLSchema(const QVXMLRef<QVXMLDocument>& schema,
                                                             QVXMLDocument* source)
{
    attachSource(source);
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    m_schemaDocument = schema;
    if (schema)
        m_XML = schema->originalXMLStringFallingBackToGeneratedXMLString(true);
}

QVXMLSpecificationW3XMLSchema::~QVXMLSpecificationW3XMLSchema()
{
    // The loan takes the in-memory texts back when its last holder goes.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The validation context works on the compiled schema, so it is released first, and the parser
    // last.
    m_validation.reset();
    m_schema.reset();
    m_parser.reset();
}

void QVXMLSpecificationW3XMLSchema::makeMasterSchema(const QMap<QString, platform::URL>& locations)
{
    m_loan = std::make_shared<QVXMLSchemaTextLoan>();
    const QString text = QVXMLMasterSchema::masterSchemaTextForLocations(locations);
    m_URL = m_loan->lendTextWithName(text, MasterSchemaFileName);
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // With m_XML set, the resource cache is never asked for the main text. The imported schemas
    // become known only when schemaDocument() parses this text.
    m_cacheURLs.insert(m_URL.absoluteString(), m_URL);
    m_XML = text;
}

std::shared_ptr<QVXMLSpecification> QVXMLSpecificationW3XMLSchema::makeEmptyCopy() const
{
    return std::make_shared<QVXMLSpecificationW3XMLSchema>();
}

void QVXMLSpecificationW3XMLSchema::copyFieldsTo(QVXMLSpecification& copy) const
{
    QVXMLSpecification::copyFieldsTo(copy);
    // The cast relies on makeEmptyCopy() having made an object of this class; a subclass that
    // overrides one must keep the two in step.
    auto& target = static_cast<QVXMLSpecificationW3XMLSchema&>(copy);
    target.m_URL = m_URL;
    target.m_originalURL = m_originalURL;
    // Sharing the loan keeps the in-memory URLs valid until both the original and its copies are
    // gone.
    target.m_loan = m_loan;
    {
        // The braces release this lock before m_lock is taken below. The order is lock() first,
        // then the loading lock, so holding both here could deadlock with a thread that takes them
        // in that order. The tables, m_schemas, m_tablesBuilt and the download error are not
        // carried over here.
        std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
        if (m_schemaDocument)
            target.m_schemaDocument = QVXMLStaticCast<QVXMLDocument>(m_schemaDocument->copy());
        target.m_XML = m_XML;
        target.m_sourceDocument = m_sourceDocument;
        target.m_sourceDocumentXML = m_sourceDocumentXML;
        target.m_sourceDocumentXMLCompact = m_sourceDocumentXMLCompact;
    }
    // The copy compiles its own schema when it first validates.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    target.m_schemaXMLText = m_schemaXMLText;
    target.m_schemaURLText = m_schemaURLText;
}

// ---- Source document ------------------------------------------------------------------------------

void QVXMLSpecificationW3XMLSchema::attachSource(QVXMLDocument* document)
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    m_sourceDocument = document ? QVXMLWeakRef<QVXMLAbstractNode>(document) : QVXMLWeakRef<QVXMLAbstractNode>();
    // Both texts are taken now because the document is held weakly and may change or go.
    // appliesToDocument() later compares against these strings and does not need the source
    // document.
    m_sourceDocumentXML = document ? document->originalXMLStringFallingBackToGeneratedXMLString(true) : QString();
    m_sourceDocumentXMLCompact = document ? document->XMLStringWithOptions(CompactSerialisationOptions) : QString();
}

void QVXMLSpecificationW3XMLSchema::setSourceDocument(QVXMLDocument* document)
{
    // Held across the test and the attachment, so no other thread can attach a document in
    // between; attachSource() takes the same recursive lock again. Passing null detaches the
    // source and clears its texts. Attaching the same document again keeps the texts as first
    // taken, even if it was edited since.
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // A document that went is never "the same" as a new one made at its address.
    if (document && m_sourceDocument.lock().get() == document)
        return;
    attachSource(document);
}

QVXMLRef<QVXMLDocument> QVXMLSpecificationW3XMLSchema::sourceDocument() const
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // The downcast holds because attachSource() puts nothing but a QVXMLDocument into this node
    // pointer.
    return QVXMLStaticCast<QVXMLDocument>(m_sourceDocument.lock());
}

// ---- Schema documents -----------------------------------------------------------------------------

QString QVXMLSpecificationW3XMLSchema::XML()
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    if (m_XML.isNull() && !m_URL.isNull() && m_URLDownloadError.isNull())
        readMainText();
    return m_XML;
}

// From the resource cache, without blocking: a remote text not cached yet answers nothing now
// (the cache announces it when it arrives, and the class-wide cache then drops this object).
void QVXMLSpecificationW3XMLSchema::readMainText()
{
    platform::Error error;
    m_XML = QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(m_URL, nullptr, true, false, &error);
    // Only an error is recorded. XML() and schemaDocument() both test m_URLDownloadError before
    // they call this method.
    if (m_XML.isNull() && !error.isNull())
        m_URLDownloadError = error;
}

bool QVXMLSpecificationW3XMLSchema::isInitialised() const
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    return m_schemaDocument != nullptr;
}

QVXMLRef<QVXMLDocument> QVXMLSpecificationW3XMLSchema::schemaDocument()
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // The recursive lock lets the same thread in again, so the flag has to stop a nested load. It
    // is tested before m_schemaDocument, so a nested call gets null even while the tables of a
    // document just parsed are being built.
    if (m_initialisingSchemaDocument)
        return nullptr;
    if (m_schemaDocument) {
        // A document handed in by a constructor or a copy arrives here without tables.
        initialiseSchemaDocuments();
        return m_schemaDocument;
    }
    FlagScope initialising(m_initialisingSchemaDocument);
    // Remembered before the text is read, because the loop below treats included schemas
    // differently when the main text was there from the start.
    const bool textWasKnown = !m_XML.isNull();
    if (!textWasKnown) {
        if (m_URL.isNull() || !m_URLDownloadError.isNull())
            return nullptr;
        readMainText();
        if (m_XML.isNull())
            return nullptr;
    }
    // The parser is kept in a variable because the document, the texts of the included schemas and
    // their URLs are all read from it.
    const std::unique_ptr<QVParser> parser = parsedSchema(m_XML, m_URL);
    m_schemaDocument = parser->document();
    m_schemas = parser->subschemas();
    m_schemaURLs = parser->subschemaURLs();
    const platform::URL base = m_schemaDocument ? m_schemaDocument->originalURL() : m_URL;
    for (auto it = m_schemas.cbegin(); it != m_schemas.cend(); ++it) {
        const platform::URL url = platform::URL::URLWithStringRelativeToURL(it.key(), base).absoluteURL();
        if (url.isNull())
            continue;
        // If the main text was known before this call, as for a master schema or after XML(),
        // every included text is put in the cache, even an empty one. If it was read just now,
        // empty texts are skipped: of a.xsd with text and b.xsd without, only a.xsd is stored.
        if (textWasKnown || !it.value().isEmpty())
            QVSURLCache::sharedURLCache()->setCachedObjectForURL(it.value(), url);
        // Entered under the location as written and under the absolute URL. This must come before
        // the tables are built, since they look up the written form to find the cache URL.
        m_cacheURLs.insert(it.key(), url);
        m_cacheURLs.insert(url.absoluteString(), url);
    }
    // Called directly and not through initialiseSchemaDocuments(): an earlier query may have
    // marked the tables as built while no document was loaded, and the new documents would then
    // never be entered.
    buildSchemaDocumentTables();
    return m_schemaDocument;
}

void QVXMLSpecificationW3XMLSchema::initialiseSchemaDocuments()
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    if (!m_tablesBuilt)
        buildSchemaDocumentTables();
}

void QVXMLSpecificationW3XMLSchema::buildSchemaDocumentTables()
{
    if (m_initialisingSchemaDocuments)
        return;
    FlagScope initialising(m_initialisingSchemaDocuments);
    // Set even when there is nothing to enter yet, so queries do not start a build each time.
    m_tablesBuilt = true;
    if (m_schemaDocument)
        enterDocument(m_schemaDocument, m_URL, m_URL);
    // The keys are locations as written in the schemas. Without a main URL to resolve against, a
    // key has to be a full URL by itself.
    for (auto it = m_schemas.cbegin(); it != m_schemas.cend(); ++it) {
        const platform::URL url = m_URL.isNull() ? platform::URL::URLWithString(it.key()).absoluteURL()
                                                 : platform::URL::URLWithStringRelativeToURL(it.key(), m_URL).absoluteURL();
        // The parser is a temporary that goes at the end of this statement; the reference keeps
        // the document alive.
        const QVXMLRef<QVXMLDocument> document = parsedSchema(it.value(), url)->document();
        if (!url.isNull())
            m_cacheURLs.insert(url.absoluteString(), url);
        enterDocument(document, url, m_cacheURLs.value(it.key()));
    }
}

// Enters `document` under its URL and its target namespace; the cache-URL table learns the
// namespace as a name of `cacheURL` (the URL its text is held under), when there is one.
void QVXMLSpecificationW3XMLSchema::enterDocument(const QVXMLRef<QVXMLDocument>& document, const platform::URL& url,
                                                  const platform::URL& cacheURL)
{
    // A document without a URL can still be entered by namespace below, and one without a target
    // namespace by URL alone.
    if (!url.isNull() && document) {
        m_cacheURLs.insert(url.absoluteString(), url);
        m_schemaDocumentsByURL.insert(url.absoluteString(), document);
    }
    const QString targetNamespace = document ? targetNamespaceOf(*document) : QString();
    if (targetNamespace.isNull())
        return;
    m_schemaDocumentsByNamespaceURI.insert(targetNamespace, document);
    // A null cache URL leaves an entry already made for this namespace as it is.
    if (!cacheURL.isNull())
        m_cacheURLs.insert(targetNamespace, cacheURL);
}

QVXMLRef<QVXMLDocument> QVXMLSpecificationW3XMLSchema::schemaDocumentForURI(const QString& namespaceURI)
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // Builds tables from what is loaded but does not load the main schema; for a schema read from
    // a location, schemaDocument() has to succeed first.
    initialiseSchemaDocuments();
    if (namespaceURI.isNull())
        return m_schemaDocument;
    return m_schemaDocumentsByNamespaceURI.value(namespaceURI);
}

QVXMLRef<QVXMLDocument> QVXMLSpecificationW3XMLSchema::schemaDocumentAtURL(const platform::URL& url)
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    initialiseSchemaDocuments();
    // Matches the exact absolute text, unlike URLIsCached(), which accepts equivalent URLs.
    return m_schemaDocumentsByURL.value(url.absoluteString());
}

QSet<platform::URL> QVXMLSpecificationW3XMLSchema::schemaURLs()
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    initialiseSchemaDocuments();
    return m_schemaURLs;
}

platform::URL QVXMLSpecificationW3XMLSchema::cacheURLForDocumentURI(const QString& key) const
{
    std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
    // Builds nothing, so target namespaces are known here only once the tables exist.
    return m_cacheURLs.value(key);
}

// ---- Which URLs and documents concern it --------------------------------------------------------------

bool QVXMLSpecificationW3XMLSchema::URLIsCached(const platform::URL& url)
{
    if (url.isNull())
        return false;
    if (NSURLExtensions::isEquivalentTo(url, m_URL) || NSURLExtensions::isEquivalentTo(url, m_originalURL))
        return true;
    // schemaURLs() returns its set by value, so the loop runs without the loading lock.
    for (const platform::URL& schemaURL : schemaURLs()) {
        if (NSURLExtensions::isEquivalentTo(url, schemaURL))
            return true;
    }
    return false;
}

bool QVXMLSpecificationW3XMLSchema::URLIsRelevant(const platform::URL& url)
{
    if (!url.isNull() && (NSURLExtensions::isEquivalentTo(url, m_URL) || NSURLExtensions::isEquivalentTo(url, m_originalURL)))
        return true;
    // Until the main document is loaded, it is not known which schemas it includes, so any URL
    // counts as relevant, even a null one.
    return URLIsCached(url) || !isInitialised();
}

bool QVXMLSpecificationW3XMLSchema::appliesToDocument(const QVXMLDocument& document) const
{
    if (!m_URL.isNull() && NSURLExtensions::isEquivalentTo(m_URL, document.schemaURL()))
        return true;
    // The stored texts are taken out under the lock so that the document is serialised without
    // holding it.
    QString sourceXML;
    QString sourceXMLCompact;
    {
        std::lock_guard<std::recursive_mutex> loading(m_loadingMutex);
        sourceXML = m_sourceDocumentXML;
        sourceXMLCompact = m_sourceDocumentXMLCompact;
    }
    // The null test matters: Qt treats a null string as equal to an empty one, so a specification
    // without a source would otherwise match a document whose text is empty.
    if (!sourceXML.isNull() && sourceXML == document.originalXMLStringFallingBackToGeneratedXMLString(true))
        return true;
    // Reached only when the texts differ. It matches a document that is written differently but
    // has the same compact form.
    return !sourceXMLCompact.isNull() && sourceXMLCompact == document.XMLStringWithOptions(CompactSerialisationOptions);
}
