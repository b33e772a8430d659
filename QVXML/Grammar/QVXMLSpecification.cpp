/*
 * Chooses the specification for a document and keeps schema specifications in a process-wide map,
 * so that documents with the same absolute schema locations share one. The factory registers two
 * notification handlers before its first lookup; both pass their URL to one invalidation pass that
 * erases stale entries. The map is touched only under the class lock, while the explicit loading
 * of schema documents and the release of dropped specifications happen outside it. The base also
 * supplies the copying scheme and the abstract operations, which end the process.
 */
#include "QVXML/Grammar/QVXMLSpecification.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QVariantList>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

// One schema specification of the cache, with the absolute schema locations it was made
// for (what the log names).
struct CacheEntry {
    QStringList locations;
    std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification;
};

std::mutex g_classLock;                   // the class lock: guards g_cache
std::map<QString, CacheEntry>* g_cache;   // made on the first schema lookup; entries never evicted otherwise

// The absolute location of every namespace the document names a schema for ("" for no
// namespace), in namespace order.
QMap<QString, platform::URL> absoluteSchemaLocations(const QVXMLDocument& document)
{
    QMap<QString, platform::URL> locations;
    const QMap<QString, platform::URL> stated = document.schemaURLs();
    // Locations are resolved against the document's own URL, so a relative s.xsd named by
    // documents in two folders gives two locations and therefore two cache entries.
    for (auto it = stated.cbegin(); it != stated.cend(); ++it)
        locations.insert(it.key(), NSURLExtensions::absoluteURLForURLRelativeToURL(it.value(), document.originalURL()));
    return locations;
}

// The cache key: the whole set of (namespace, absolute location) pairs, so that documents
// whose other namespaces name other schemas never share a master schema. Separators are
// control characters, which neither a namespace name nor a URL text carries.
QString cacheKey(const QMap<QString, platform::URL>& locations)
{
    QString key;
    // The map iterates in namespace order, so the order in which a document states its schemas
    // does not change the key. No namespace at A plus urn:x at B gives: 1F, A, 1E, urn:x, 1F, B,
    // 1E.
    for (auto it = locations.cbegin(); it != locations.cend(); ++it)
        key += it.key() + QChar(0x1f) + it.value().absoluteString() + QChar(0x1e);
    return key;
}

QStringList displayLocations(const QMap<QString, platform::URL>& locations)
{
    QStringList texts;
    for (const platform::URL& url : locations)
        texts.append(url.displayString());
    return texts;
}

platform::URL notifiedURL(const platform::Notification& notification)
{
    return notification.userInfo.value(QVSURLCacheNotificationURL).value<platform::URL>();
}

// Lookup and insertion happen under one hold of the lock, so threads asking for the same key at
// once get the same object. Only the maker triggers loading; another thread may receive the
// specification before that has finished.
std::shared_ptr<QVXMLSpecification> cachedSchemaSpecification(QVXMLDocument& document)
{
    const QMap<QString, platform::URL> locations = absoluteSchemaLocations(document);
    const QString key = cacheKey(locations);
    std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification;
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(g_classLock);
        if (!g_cache)
            g_cache = new std::map<QString, CacheEntry>;
        auto it = g_cache->find(key);
        if (it == g_cache->end()) {
            // This constructor runs with the class lock held, so it must not reach code that takes
            // that lock again: std::mutex is not recursive.
            specification = std::make_shared<QVXMLSpecificationW3XMLSchema>(&document);
            it = g_cache->emplace(key, CacheEntry{displayLocations(locations), specification}).first;
            made = true;
        }
        specification = it->second.specification;
    }
    // Outside the class lock: reading the schema documents may take a while.
    if (made)
        specification->schemaDocument();
    return specification;
}

void invalidateCachedSpecificationsForURL(const platform::URL& url)
{
    if (url.isNull())
        return;
    // Locals are destroyed in reverse order, so the lock, declared second, is released before
    // these references go. Destroying a specification can take lent texts out of the resource
    // cache, and a notification coming back on this thread would otherwise wait for a mutex it
    // already holds. Keep the two declarations in this order.
    std::vector<std::shared_ptr<QVXMLSpecificationW3XMLSchema>> dropped;  // released after the lock
    std::lock_guard<std::mutex> lock(g_classLock);
    if (!g_cache)
        return;
    QVariantList removed;
    for (auto it = g_cache->begin(); it != g_cache->end();) {
        // Called under the class lock, so an implementation may take only locks that come later in
        // the lock order.
        if (it->second.specification->URLIsCached(url)) {
            // An entry goes as a whole: if it covers A and B and only B changed, both are logged
            // and the next lookup makes a new specification for the pair.
            for (const QString& location : it->second.locations)
                removed.append(location);
            dropped.push_back(it->second.specification);
            it = g_cache->erase(it);
        } else {
            ++it;
        }
    }
    if (!removed.isEmpty())
        QVLogFunction(QVLogLevelInformation, "removing cached specification for URLs %@...", QVariant(removed));
}

}  // namespace

QVXMLSpecification::~QVXMLSpecification() = default;

void QVXMLSpecification::initialize()
{
    static std::once_flag once;
    // Concurrent first callers wait here until both observers are registered, so the factory
    // stores nothing in the cache before invalidations can be heard.
    std::call_once(once, [] {
        platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
        centre.addObserver(QVSURLCacheNotificationURLInvalidated, nullptr, &QVXMLSpecification::URLDidInvalidate);
        centre.addObserver(QVSURLCacheNotificationURLDownloaded, nullptr, &QVXMLSpecification::URLDidDownload);
    });
}

std::shared_ptr<QVXMLSpecification> QVXMLSpecification::XMLSpecificationForDocument(QVXMLDocument& document)
{
    initialize();
    if (document.isDTD())
        return nullptr;
    if (document.DTD())
        return std::make_shared<QVXMLSpecificationDTD>(document);
    // This branch can hand out an object that other documents already hold, so a change made to it
    // shows in all of them; the other branches make a new one per call.
    if (document.hasSchema())
        return cachedSchemaSpecification(document);
    return XMLSpecificationDerivedForXMLStringSourceDocument(document.originalXMLStringFallingBackToGeneratedXMLString(true),
                                                             &document);
}

void QVXMLSpecification::URLDidDownload(const platform::Notification& notification)
{
    invalidateCachedSpecificationsForURL(notifiedURL(notification));
}

void QVXMLSpecification::URLDidInvalidate(const platform::Notification& notification)
{
    invalidateCachedSpecificationsForURL(notifiedURL(notification));
}

qsizetype QVXMLSpecification::cachedSpecificationCount()
{
    std::lock_guard<std::mutex> lock(g_classLock);
    return g_cache ? qsizetype(g_cache->size()) : 0;
}

void QVXMLSpecification::removeAllCachedSpecifications()
{
    std::map<QString, CacheEntry> dropped;  // released after the lock
    std::lock_guard<std::mutex> lock(g_classLock);
    // Swapping empties the map but keeps the map object, so g_cache stays usable for the next
    // lookup.
    if (g_cache)
        dropped.swap(*g_cache);
}

// ---- Operations the kinds supply ---------------------------------------------------------------

bool QVXMLSpecification::appliesToDocument(const QVXMLDocument&) const
{
    // No return value is needed here or in the next three operations, because the report is
    // declared noreturn.
    reportAbstractOperation("-[QVXMLSpecification appliesToDocument:]");
}

bool QVXMLSpecification::isValidDocumentError(QVXMLDocument&, platform::Error*)
{
    reportAbstractOperation("-[QVXMLSpecification isValidDocument:error:]");
}

bool QVXMLSpecification::isValidXMLStringDocumentURLError(const QString&, const QString&, platform::Error*)
{
    reportAbstractOperation("-[QVXMLSpecification isValidXMLString:documentURL:error:]");
}

bool QVXMLSpecification::URLIsRelevant(const platform::URL&)
{
    reportAbstractOperation("-[QVXMLSpecification URLIsRelevant:]");
}

bool QVXMLSpecification::URLIsCached(const platform::URL& url)
{
    return URLIsRelevant(url);
}

std::shared_ptr<QVXMLSpecification> QVXMLSpecification::copy() const
{
    // Both steps are virtual: the first fixes the class of the new object, the second fills it. A
    // subclass with fields of its own must override both, or its copyFieldsTo() would be given an
    // object of the wrong class.
    std::shared_ptr<QVXMLSpecification> copy = makeEmptyCopy();
    copyFieldsTo(*copy);
    return copy;
}

std::shared_ptr<QVXMLSpecification> QVXMLSpecification::makeEmptyCopy() const
{
    return std::make_shared<QVXMLSpecification>();
}

void QVXMLSpecification::copyFieldsTo(QVXMLSpecification& copy) const
{
    copy.m_specification = m_specification ? m_specification->copy() : nullptr;
    copy.m_derivedFromSourceDocument = m_derivedFromSourceDocument;
}

void QVXMLSpecification::reportAbstractOperation(const char* operation) const
{
    // The class named is always the base, whatever the receiver's class.
    QVLog(QVLogLevelError, "%s: is unimplemented - %@ is an abstract class. Invocation of this method is a bug.",
          operation, QStringLiteral("QVXMLSpecification"));
    // abort() runs no destructors or exit handlers, so the log line has to be written before it.
    std::abort();
}
