/*
 * Fetches the text behind URLs and keeps it, or the error, under the absolute URL string. A lookup
 * passes the catalog, normalisation and the check on web referrers, then lookUp asks the delegate,
 * the tables and finally a new load. Local URLs are read on the calling thread, others on a thread
 * of their own, and lookups that wait for the same URL share one Load. m_cacheLock guards the
 * tables, the resource list and the collaborators; it is not recursive, so methods that take it
 * must not be called with it held. Changes rebuild the resource list under the lock, and observers
 * are told on the main thread.
 */
#include "QVServices/QVSURLCache.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "QVServices/QVSURLCacheXMLCatalog.h"
#include "platform/MainThread.h"
#include "platform/SynchronousHTTPGet.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString ResourcesKey = QStringLiteral("resources");
// One minute. A failed entry answers its error for this long before a lookup drops it, which
// spares a failing URL from being loaded at every request.
constexpr qint64 ErrorMemoryMilliseconds = 60000;

bool hasScheme(const platform::URL& url, const char* scheme)
{
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The watcher hands over a bare path, which is wrapped as a notification because pathWasModified
// reads it from the user info.
QVSURLCache::QVSURLCache()
    : m_watcher([this](const QString& path) {
          // The temporary strong reference keeps the cache alive during the call; if the cache is
          // already going away, the event is dropped.
          if (const auto self = weak_from_this().lock())
              self->pathWasModified(platform::Notification{QStringLiteral("QVSURLCacheFileChanged"), this,
                                                           {{QStringLiteral("path"), path}}});
      })
{
}

QVSURLCache::~QVSURLCache() = default;

QVSURLCache* QVSURLCache::sharedURLCache()
{
    // Never destroyed: loading threads may still use it while the process exits.
    static const auto* shared = new std::shared_ptr<QVSURLCache>(std::make_shared<QVSURLCache>());
    // The object is held by a shared pointer, not as a plain static, because the watcher callback
    // and the loading threads obtain references to it through weak_from_this and shared_from_this.
    return shared->get();
}

// ---- Keys ------------------------------------------------------------------------------

bool QVSURLCache::isQuorvelURLWithHost(const platform::URL& url, const char* host)
{
    return hasScheme(url, "quorvel") && url.host().compare(QLatin1String(host), Qt::CaseInsensitive) == 0;
}

// Yields the form whose absolute string is the table key, so every reader and writer has to go
// through it. A text without a scheme is taken as a file path: /tmp/a.xml shares the key of its
// file URL. Null and empty URLs give a null URL, which callers test for.
platform::URL QVSURLCache::normalizedURL(const platform::URL& url)
{
    if (url.isNull() || url.absoluteString().isEmpty())
        return platform::URL();
    if (url.scheme().isEmpty())
        return platform::URL::fileURLWithPath(url.absoluteString());
    return url;
}

// Read at once on the calling thread: files, and the application's resources, which are files.
bool QVSURLCache::isLocalURL(const platform::URL& url)
{
    return url.isFileURL() || isQuorvelURLWithHost(url, "resource");
}

bool QVSURLCache::isRefusedFileFromWeb(const platform::URL& url, const platform::URL& referrer,
                                       platform::Error* error)
{
    // Both conditions are needed: the target is a file and the referrer is http or https. A lookup
    // with a null referrer therefore passes, which is how callers lift the restriction.
    if (!url.isFileURL() || !(hasScheme(referrer, "http") || hasScheme(referrer, "https")))
        return false;
    platform::setError(
        error, platform::Error(platform::URLErrorDomain, platform::URLErrorNoPermissionsToReadFile,
                               {{platform::LocalizedDescriptionKey,
                                 platform::format("Unable to retrieve document at %@", url)},
                                {platform::LocalizedRecoverySuggestionKey,
                                 QStringLiteral("A document from the web may not read local files.")},
                                {platform::URLErrorKey, url.displayString()}}));
    return true;
}

// ---- Lookups ---------------------------------------------------------------------------

QString QVSURLCache::contentsOfURLEncodingUseCatalogBlockError(const platform::URL& url,
                                                               platform::StringEncoding* encoding, bool useCatalog,
                                                               bool block, platform::Error* error,
                                                               const platform::URL& referrer)
{
    // Answers null without setting an error, so callers cannot take a null text alone as proof of
    // a reported failure.
    if (url.isNull() || url.absoluteString().isEmpty())
        return QString();
    platform::URL target = url;
    bool mappedByCatalog = false;
    // The local shared pointer keeps this catalog alive through the lookup, even if setCatalog
    // replaces it on another thread.
    if (const auto catalog = this->catalog(); useCatalog && catalog) {
        const platform::URL mapped = catalog->URLForURI(url.absoluteString());
        if (!mapped.isNull() && !mapped.absoluteString().isEmpty()) {
            // Only a changed address counts as the catalog's choice. If the catalog returns the
            // URL as it came, the referrer check below still applies.
            mappedByCatalog = mapped.absoluteString() != url.absoluteString();
            target = mapped;
        }
    }
    // Has to come before the referrer check, since a text without a scheme turns into a file URL
    // only here.
    target = normalizedURL(target);
    // What the catalog names is the user's own choice; only what a web document names is refused.
    if (!mappedByCatalog && isRefusedFileFromWeb(target, referrer, error))
        return QString();
    return lookUp(target, encoding, block, error);
}

QString QVSURLCache::contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
    const QString& publicID, const QString& systemID, const platform::URL& baseURL, platform::URL* absoluteURL,
    platform::StringEncoding* encoding, bool block, platform::Error* error)
{
    const auto catalog = this->catalog();
    // This lookup rests wholly on the catalog: without one it answers null, even for a usable
    // system ID, and leaves absoluteURL untouched.
    if (!catalog)
        return QString();
    platform::URL mapped = catalog->URLForPublicIDSystemID(publicID, systemID);
    // Without a public ID the result also goes through the catalog's URI entries.
    if (publicID.isNull())
        mapped = catalog->URLForURI(mapped.absoluteString());
    // If the system ID note.dtd comes back unchanged, nothing was mapped and the base URL stays
    // the referrer. If it comes back as another URL, the catalog chose it and the referrer is
    // dropped below.
    const bool mappedByCatalog = !mapped.isNull() && mapped.absoluteString() != systemID;
    const platform::URL absolute = NSURLExtensions::absoluteURLForURLRelativeToURL(mapped, baseURL);
    // Set before the read, so the caller learns the resolved address even when the text cannot be
    // had.
    if (absoluteURL)
        *absoluteURL = absolute;
    // The catalog is switched off for this call because it has been asked already; a second pass
    // could map the result again.
    return contentsOfURLEncodingUseCatalogBlockError(absolute, encoding, false, block, error,
                                                     mappedByCatalog ? platform::URL() : baseURL);
}

// `url` is normalised and allowed. The delegate and any wait run without the lock.
QString QVSURLCache::lookUp(const platform::URL& url, platform::StringEncoding* encoding, bool block,
                            platform::Error* error)
{
    // The delegate comes before the tables at each lookup, so its text wins over a cached one. An
    // empty but non-null text counts as an answer; null passes the question on.
    if (const auto delegate = this->delegate()) {
        bool addToCache = false;
        const QString text = delegate->contentsOfURLEncodingAddToCache(url, encoding, &addToCache);
        if (!text.isNull()) {
            if (addToCache)
                setCachedObjectForURL(text, url);
            return text;
        }
    }

    const QString key = url.absoluteString();
    const double waitLimit = waitLimitSeconds();  // read before the lock: it asks the preferences
    // Declared before the lock and therefore destroyed after it, so the mutex is free again when
    // the change object ends. Swapping the two lines would reverse that.
    ResourcesChange change(this);
    Lock lock(m_cacheLock);
    EntryPointer entry = m_cache.value(key);
    // The pending entry is one shared marker, recognised by comparing pointers, which says that a
    // load for this key is under way.
    if (entry == QVSURLCachePendingEntry()) {
        // Someone else's load runs: wait for it when asked to block (a local read is short),
        // else answer "not yet".
        if (!block && !isLocalURL(url))
            return QString();
        return awaitLoad(url, m_loads.value(key), waitLimit, lock, encoding, error);
    }
    // Only the entry is removed. An error remembered for the same key stays, and is then answered
    // below in place of a new load.
    if (entry && entry->isOutOfDateFile()) {
        m_cache.remove(key);
        entry.reset();
    }
    if (!entry) {
        change.mark();
        if (m_errors.contains(key)) {
            platform::setError(error, m_errors.value(key));
        } else {
            const std::shared_ptr<Load> load = beginLoadLocked(key);
            // Done before any waiting, so the resource list shows the URL as Retrieving while the
            // load runs.
            updateResourcesLocked();
            if (block || isLocalURL(url)) {
                // This lookup's own load clears the error out-argument before it answers.
                if (error)
                    *error = platform::Error();
            }
            if (isLocalURL(url)) {
                // The read runs without the lock, so other threads can use the cache meanwhile.
                // Those that ask for the same URL find the pending marker and wait for this load.
                lock.unlock();
                // Encoding and error are not requested here; awaitLoad takes both from the load,
                // as it does for waiters on other threads.
                contentsOfURLEncodingError(url, nullptr, nullptr, load);
                lock.lock();
            } else {
                // A caller that does not block gets null with no error, meaning "not yet"; the
                // text can be had by a later lookup.
                startLoadingThread(url, load);
                if (!block)
                    return QString();
            }
            // Uses the load held here and does not look it up again, because the key may have been
            // invalidated or given a newer load while the lock was released.
            return awaitLoad(url, load, waitLimit, lock, encoding, error);
        }
    }

    // Reached with an entry, or with just a remembered error. Null contents with an error mean
    // that the load failed; empty contents are a valid result.
    const QString result = entry ? entry->contents() : QString();
    if (result.isNull() && m_errors.contains(key)) {
        platform::setError(error, m_errors.value(key));
        if (!entry) {
            // A failed file entry dropped as out of date reports its error a last time.
            m_errors.remove(key);
            change.mark();
        } else if (entry->timestamp().msecsTo(now()) > ErrorMemoryMilliseconds) {
            // This lookup still answers the old error, and the next one loads again. With a
            // failure at second 0, a lookup at second 60 keeps the entry and one at second 61
            // removes it.
            m_cache.remove(key);
            m_errors.remove(key);
            change.mark();
        }
    }
    if (change.isMarked())
        updateResourcesLocked();
    return result;
}

// Waits (releasing the lock meanwhile) until `load` is done and answers its result. A load
// that does not end within its own limits plus a margin answers a time-out error.
QString QVSURLCache::awaitLoad(const platform::URL& url, const std::shared_ptr<Load>& load, double waitLimit,
                               Lock& lock, platform::StringEncoding* encoding, platform::Error* error)
{
    // A pending key without a load leaves nothing to wait for and answers null without an error.
    if (!load)
        return QString();
    // Seconds become whole milliseconds: 2.5 gives 2500, and any fraction of a millisecond is cut
    // off.
    const auto limit = std::chrono::milliseconds(qint64(waitLimit * 1000));
    // The predicate ignores stray wake-ups and returns at once if the load is already done. After
    // a time-out the load is not cancelled and may still finish for others.
    if (!load->finished.wait_for(lock, limit, [&load] { return load->done; })) {
        platform::setError(error, timedOutError(url));
        return QString();
    }
    const LoadResult& result = load->result;
    // A load that knows no encoding leaves the caller's value as it was.
    if (encoding && result.encoding)
        *encoding = *result.encoding;
    if (result.text.isNull())
        platform::setError(error, result.error);
    return result.text;
}

// Marks `key` pending and records its load; the caller runs or starts it.
std::shared_ptr<QVSURLCache::Load> QVSURLCache::beginLoadLocked(const QString& key)
{
    // Needs the lock held. Marker and load are entered together, so a lookup that sees the marker
    // also finds the object to wait on.
    auto load = std::make_shared<Load>();
    m_cache.insert(key, QVSURLCachePendingEntry());
    m_loads.insert(key, load);
    return load;
}

// A QThread, so that the download's timers run; the thread object is deleted on the main
// thread once it has finished. The thread keeps the cache alive until its load is stored.
void QVSURLCache::startLoadingThread(const platform::URL& url, const std::shared_ptr<Load>& load)
{
    QThread* thread = QThread::create([self = shared_from_this(), url, load] { self->loadContentsOfURL(url, load); });
    // deleteLater needs a running event loop, which the calling thread may lack, so the thread
    // object is moved to the application's thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    // Connected before the start, so that even a very short load cannot finish unnoticed.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

QString QVSURLCache::cachedObjectForURL(const platform::URL& url, platform::Error* error) const
{
    // Only looks in the tables and starts no load, so null can also mean that the URL was not
    // requested yet.
    const platform::URL u = normalizedURL(url);
    if (u.isNull())
        return QString();
    std::lock_guard<std::mutex> lock(m_cacheLock);
    const QString key = u.absoluteString();
    if (const EntryPointer entry = m_cache.value(key); entry && !entry->contents().isNull())
        return entry->contents();
    if (m_errors.contains(key))
        platform::setError(error, m_errors.value(key));
    return QString();
}

// ---- Changes ---------------------------------------------------------------------------

void QVSURLCache::setCachedObjectForURL(const QString& text, const platform::URL& url)
{
    // A null text stands for removal. The call comes before the lock is taken, because
    // invalidating takes it too.
    if (text.isNull()) {
        invalidateCachedObjectForURL(url);
        return;
    }
    const platform::URL u = normalizedURL(url);
    if (u.isNull())
        return;
    const QString key = u.absoluteString();
    ResourcesChange change(this);
    Lock lock(m_cacheLock);
    change.mark();
    // Storing the same text again keeps the old entry with its timestamp and posts no
    // notification.
    if (const EntryPointer stored = m_cache.value(key); !stored || stored->contents() != text) {
        m_cache.insert(key, QVSURLCacheEntry::URLCacheEntryWithURLTimestampContents(u, now(), text));
        m_errors.remove(key);
        // A load in progress is overtaken: its waiters get this text, its result is dropped.
        if (const std::shared_ptr<Load> load = m_loads.take(key)) {
            // The result carries no encoding, so waiters keep the one they passed in. It is filled
            // in before done is set and the waiters are woken.
            load->result = LoadResult{text, std::nullopt, platform::Error()};
            load->done = true;
            load->finished.notify_all();
        }
        asynchronouslyPostNotificationNameForURL(QVSURLCacheNotificationURLDownloaded, u);
    }
    updateResourcesLocked();
}

// Removes both tables' entries; a load in progress keeps running for its waiters but will
// not store its (possibly stale) result.
void QVSURLCache::forgetLocked(const QString& key)
{
    m_cache.remove(key);
    m_errors.remove(key);
    // Taking the load out of the table is what disowns it: its waiters hold their own pointer and
    // still get the result.
    m_loads.remove(key);
}

void QVSURLCache::invalidateCachedObjectForURL(const platform::URL& url)
{
    const platform::URL u = normalizedURL(url);
    if (u.isNull())
        return;
    ResourcesChange change(this);
    Lock lock(m_cacheLock);
    change.mark();
    forgetLocked(u.absoluteString());
    if (u.isFileURL())
        m_watcher.stopWatchingPath(u.path());
    // Posted even if nothing was cached for the URL, so listeners must not conclude that a text
    // existed.
    asynchronouslyPostNotificationNameForURL(QVSURLCacheNotificationURLInvalidated, u);
    updateResourcesLocked();
}

// Returns at once, and the old text is gone from then on: until the new load ends, lookups find
// the pending marker. Files too are loaded on a thread here, unlike in lookUp.
void QVSURLCache::reloadCachedObjectForURL(const platform::URL& url)
{
    const platform::URL u = normalizedURL(url);
    if (u.isNull())
        return;
    const QString key = u.absoluteString();
    ResourcesChange change(this);
    Lock lock(m_cacheLock);
    change.mark();
    forgetLocked(key);
    if (u.isFileURL())
        m_watcher.stopWatchingPath(u.path());
    // The marker is set before the thread starts and under the same lock as the removal, so no
    // other lookup can slip in between and begin a second load.
    startLoadingThread(u, beginLoadLocked(key));
    updateResourcesLocked();
}

void QVSURLCache::pathWasModified(const platform::Notification& notification)
{
    const QString path = notification.userInfo.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) {
        QVReportInternalError("path is nil/empty! notification object: %@ %@", notification.name,
                              QVariant(notification.userInfo));
        return;
    }
    const platform::URL fileURL = platform::URL::fileURLWithPath(path);
    // The plain file URL is listed whether cached or not, and the loop leaves it out so that it is
    // not invalidated twice.
    QList<platform::URL> stale = {fileURL};
    {
        // The same file may be cached under other spellings of its URL ("file://localhost/...").
        std::lock_guard<std::mutex> lock(m_cacheLock);
        for (const EntryPointer& entry : std::as_const(m_cache))
            if (entry->URL().isFileURL() && entry->URL().path() == path && !(entry->URL() == fileURL))
                stale.append(entry->URL());
    }
    // Runs after the block above has released the lock, which each invalidation takes for itself;
    // the list also keeps the loop from removing entries of the table it walks.
    for (const platform::URL& url : std::as_const(stale))
        invalidateCachedObjectForURL(url);
    // Must come last, because the invalidations stop the watch on this path and later changes
    // would go unnoticed.
    m_watcher.watchPath(path);
}

// ---- Observation -----------------------------------------------------------------------

void QVSURLCache::updateResourcesLocked()
{
    std::vector<QVSURLCacheResource> list;
    // An upper bound, as a failed URL can be in both tables. With 3 entries, 2 errors and one key
    // in common, 5 places are reserved and 4 filled.
    list.reserve(m_cache.size() + m_errors.size());
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        // Errors are added by the second loop, so a key in both tables appears once, as Error.
        if (m_errors.contains(it.key()))
            continue;
        QString status = QStringLiteral("Retrieved");
        if (it.value() == QVSURLCachePendingEntry())
            status = QStringLiteral("Retrieving");
        else if (isQuorvelURLWithHost(it.value()->URL(), "schema"))
            status = QStringLiteral("Derived");
        list.push_back({it.key(), status});
    }
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it)
        list.push_back({it.key(), QStringLiteral("Error")});
    m_resources = std::move(list);
}

// Observers hear "resources" on the main thread: directly when the change was made there, else
// in a later pass of its event loop. The list has been replaced already.
void QVSURLCache::announceResourcesChange()
{
    // Must run without the lock: an observer that reads resources() in response would otherwise
    // block on the mutex its own thread holds.
    const auto announce = [](QVSURLCache* cache) {
        cache->willChangeValueForKey(ResourcesKey);
        cache->didChangeValueForKey(ResourcesKey);
    };
    if (platform::isMainThread()) {
        announce(this);
        return;
    }
    // The weak reference lets the cache go while the announcement waits its turn; it is then
    // skipped.
    platform::performOnMainThreadLater([weak = weak_from_this(), announce] {
        if (const auto self = weak.lock())
            announce(self.get());
    });
}

std::optional<std::vector<QVSURLCacheResource>> QVSURLCache::resources() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    // Returns a copy made under the lock, so callers can walk it while loads replace the list.
    return m_resources;
}

QStringList QVSURLCache::allURLs() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    // Includes URLs still loading and failed ones that have an entry, but not errors without an
    // entry.
    return m_cache.keys();
}

QStringList QVSURLCache::allDownloadedURLs() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    QStringList keys;
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        if (!m_errors.contains(it.key()))
            keys.append(it.key());
    return keys;
}

QStringList QVSURLCache::allErrorURLs() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_errors.keys();
}

// ---- Collaborators and settings --------------------------------------------------------

std::shared_ptr<QVSURLCacheEncodingUtils> QVSURLCache::encodingUtils() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    // The returned pointer is a reference of its own, so the object outlives a replacement made
    // while the caller uses it.
    return m_encodingUtils;
}

void QVSURLCache::setEncodingUtils(std::shared_ptr<QVSURLCacheEncodingUtils> encodingUtils)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_encodingUtils = std::move(encodingUtils);
}

std::shared_ptr<QVSURLCacheXMLCatalog> QVSURLCache::catalog() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_catalog;
}

void QVSURLCache::setCatalog(std::shared_ptr<QVSURLCacheXMLCatalog> catalog)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    // Texts already cached stay as they are. The previous catalog may be destroyed right here,
    // with the lock held, so its destructor must not call the cache.
    m_catalog = std::move(catalog);
}

std::shared_ptr<QVSURLCacheDelegate> QVSURLCache::delegate() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_delegate;
}

void QVSURLCache::setDelegate(std::shared_ptr<QVSURLCacheDelegate> delegate)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    // Lookups under way hold their own pointer and finish with the previous delegate.
    m_delegate = std::move(delegate);
}

// An empty function brings back the system's UTC clock. The clock is called with the lock held, so
// it must not call the cache.
void QVSURLCache::setClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_clock = std::move(clock);
}

// Only records the limit; texts already cached are not measured against it here.
void QVSURLCache::setMaximumResourceSize(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_maximumResourceSize = bytes;
}

// Called with the lock held.
QDateTime QVSURLCache::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
