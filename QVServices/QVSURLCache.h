// The process-wide, in-memory cache that turns the URL of an external resource (a DTD, an
// entity, a schema, a stylesheet, a document) into its decoded text.
//
// One entry per key: the absolute string of the URL, a URL without a scheme being first read as
// a file path. A key is absent, pending (a load runs), loaded (a text) or failed (a remembered
// error, forgotten by the first lookup more than 60 seconds after the failure). The delegate (the
// document controller) is asked first on every lookup, the catalog maps URIs and identifiers to
// local copies, and a file that changes on disk drops its entry.
//
// Loads: files and resource URLs ("quorvel://resource/...") are read at once on the calling
// thread; http and https URLs are downloaded on a loading thread of their own, bounded by the
// download time-out preference (inactivity), an overall deadline of four times that, a largest
// size and five redirects that keep the scheme. Other schemes fail with an error record. A
// non-blocking lookup of a remote URL that is not cached starts its download and answers a null
// text and no error: the caller waits for a notification. A blocking lookup waits for the
// download, also for one that another lookup started; a second lookup never starts a second
// load of the same key.
//
// Where the members are defined: QVSURLCache.cpp (tables and lookups), QVSURLCacheLoading.cpp
// (loads, their error records, notifications).
//
// Threads: every operation may be called from any thread. One mutex guards the tables; it is
// never held while a file is read, a download runs, the delegate or catalog answers, or an
// observer is called. Notifications are posted on the main thread in a later pass of its event
// loop; "resources" change announcements reach observers on the main thread.
#pragma once

#include "QVServices/QVSURLCacheEntry.h"
#include "platform/Error.h"
#include "platform/FileWatcher.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyObservable.h"
#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVSURLCacheDelegate;
class QVSURLCacheEncodingUtils;
class QVSURLCacheXMLCatalog;

// Notifications, posted on the default centre on the main thread, with the cache as sender and
// the URL (a platform::URL) under QVSURLCacheNotificationURL in the details.
inline const QString QVSURLCacheNotificationURLDownloaded = QStringLiteral("QVSURLCacheNotificationURLDownloaded");
inline const QString QVSURLCacheNotificationURLCouldNotBeDownloaded =
    QStringLiteral("QVSURLCacheNotificationURLCouldNotBeDownloaded");
inline const QString QVSURLCacheNotificationURLInvalidated = QStringLiteral("QVSURLCacheNotificationURLInvalidated");
inline const QString QVSURLCacheNotificationName = QStringLiteral("QVSURLCacheNotificationName");
inline const QString QVSURLCacheNotificationURL = QStringLiteral("QVSURLCacheNotificationURL");

// The largest resource the cache reads or downloads, in bytes (the size above which the
// editor asks before it opens a file).
inline constexpr qint64 QVMaxFileSize = 26214400;

// One row of the observable resources list.
struct QVSURLCacheResource {
    QString URL;     // the key; may hold credentials: show it through URL::stringByStrippingCredentials
    QString status;  // "Retrieving", "Retrieved", "Derived" or "Error"
    friend bool operator==(const QVSURLCacheResource&, const QVSURLCacheResource&) = default;
};

class QVSURLCache : public platform::PropertyObservable, public std::enable_shared_from_this<QVSURLCache> {
public:
    // A cache must be owned by a std::shared_ptr: loading threads and the file watcher keep it
    // alive (or notice that it is gone) through it.
    QVSURLCache();
    ~QVSURLCache() override;

    // Made on first use; lives for the whole process (never destroyed, also not at exit).
    static QVSURLCache* sharedURLCache();

    // ---- Lookups ------------------------------------------------------------------------

    // The text of `url`, or a null string (a loaded empty resource is "", not null).
    // `useCatalog`: map `url` through the catalog first. `block`: wait for a download rather
    // than answer null at once. `referrer`: the URL of the document (or entity) that names
    // `url`; when it is a web URL, a file URL that the catalog did not map to is refused with
    // an error (a document from the web never reads local files). A null referrer is the user's
    // own request.
    // Out-arguments (each may be null): `encoding` is written only by the delegate or by a load
    // (a cache hit leaves it alone); `error` only when a load or a remembered error answers
    // null, otherwise it keeps what the caller put there. A non-blocking lookup of a remote URL
    // that is not cached yet, or is being downloaded, answers null without an error.
    QString contentsOfURLEncodingUseCatalogBlockError(const platform::URL& url, platform::StringEncoding* encoding,
                                                      bool useCatalog, bool block, platform::Error* error,
                                                      const platform::URL& referrer = platform::URL());
    // The text of an external identifier: the catalog maps the public and system IDs (the result
    // also as a URI when there is no public ID), and the result is taken relative to `baseURL`,
    // which also acts as the referrer. Writes the absolute URL looked up to `absoluteURL`. Without
    // a catalog: null and no error.
    QString contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
        const QString& publicID, const QString& systemID, const platform::URL& baseURL, platform::URL* absoluteURL,
        platform::StringEncoding* encoding, bool block, platform::Error* error);

    // The cached text; else null, with the remembered error in `error` when there is one
    // (`error` is left alone otherwise). Never loads and never asks the delegate.
    QString cachedObjectForURL(const platform::URL& url, platform::Error* error = nullptr) const;

    // ---- Changes ------------------------------------------------------------------------

    // Stores `text` as loaded now (forgetting an error) and posts URLDownloaded; a null text
    // invalidates; a text equal to the one stored changes nothing. A load in progress for the
    // URL is overtaken: its waiters get `text`, and its own result is dropped.
    void setCachedObjectForURL(const QString& text, const platform::URL& url);
    // Forgets the URL's entry and error, stops watching its file and posts URLInvalidated (also
    // when nothing was stored). A load in progress no longer stores its result.
    void invalidateCachedObjectForURL(const platform::URL& url);
    // As invalidation, but starts a new load on a loading thread (file URLs too) in place of
    // the notification.
    void reloadCachedObjectForURL(const platform::URL& url);

    // ---- Observation --------------------------------------------------------------------

    // The observable "resources" list (a copy): every key with a text or pending, then every
    // key with an error. Empty (std::nullopt) before the first change of the cache.
    std::optional<std::vector<QVSURLCacheResource>> resources() const;
    QStringList allURLs() const;
    QStringList allDownloadedURLs() const;
    QStringList allErrorURLs() const;

    // ---- Collaborators (set once at launch; setting the same object changes nothing) ------

    std::shared_ptr<QVSURLCacheEncodingUtils> encodingUtils() const;
    void setEncodingUtils(std::shared_ptr<QVSURLCacheEncodingUtils> encodingUtils);
    std::shared_ptr<QVSURLCacheXMLCatalog> catalog() const;
    void setCatalog(std::shared_ptr<QVSURLCacheXMLCatalog> catalog);
    std::shared_ptr<QVSURLCacheDelegate> delegate() const;
    void setDelegate(std::shared_ptr<QVSURLCacheDelegate> delegate);

    // ---- Settings tests change ------------------------------------------------------------

    // The clock of timestamps and of the 60-second memory of failures; null: the system clock.
    void setClock(std::function<QDateTime()> clock);
    // The largest resource read or downloaded (QVMaxFileSize unless changed).
    void setMaximumResourceSize(qint64 bytes);

    // The file watcher's handler: invalidates the file URL of the path under "path" in the
    // notification's details (and any other key of a file URL with that path), then watches the
    // path again. A missing or empty path is reported as an internal error.
    void pathWasModified(const platform::Notification& notification);

private:
    using EntryPointer = std::shared_ptr<const QVSURLCacheEntry>;
    // What one load produced: a text (possibly "") or an error; an encoding when one was found.
    struct LoadResult {
        QString text;
        std::optional<platform::StringEncoding> encoding;
        platform::Error error;
    };
    // One load in progress of one key. Lookups of the key wait on `finished` (under the cache's
    // lock) until `done`; `result` is then what they answer.
    struct Load {
        std::condition_variable finished;
        bool done = false;
        LoadResult result;
    };
    using Lock = std::unique_lock<std::mutex>;

    // Announces the "resources" change when it goes out of scope, once marked: declared before
    // the lock, so that observers never run under it.
    class ResourcesChange {
    public:
        explicit ResourcesChange(QVSURLCache* cache) : m_cache(cache) {}
        ~ResourcesChange()
        {
            if (m_marked)
                m_cache->announceResourcesChange();
        }
        void mark() { m_marked = true; }
        bool isMarked() const { return m_marked; }

    private:
        QVSURLCache* m_cache;
        bool m_marked = false;
    };

    // -- QVSURLCache.cpp
    static platform::URL normalizedURL(const platform::URL& url);
    static bool isQuorvelURLWithHost(const platform::URL& url, const char* host);
    static bool isLocalURL(const platform::URL& url);
    static bool isRefusedFileFromWeb(const platform::URL& url, const platform::URL& referrer, platform::Error* error);
    QString lookUp(const platform::URL& url, platform::StringEncoding* encoding, bool block, platform::Error* error);
    QString awaitLoad(const platform::URL& url, const std::shared_ptr<Load>& load, double waitLimit, Lock& lock,
                      platform::StringEncoding* encoding, platform::Error* error);
    std::shared_ptr<Load> beginLoadLocked(const QString& key);
    void startLoadingThread(const platform::URL& url, const std::shared_ptr<Load>& load);
    void forgetLocked(const QString& key);
    void updateResourcesLocked();
    void announceResourcesChange();
    QDateTime now() const;

    // -- QVSURLCacheLoading.cpp
    LoadResult fetch(const platform::URL& url) const;
    LoadResult readFile(const QString& path) const;
    LoadResult download(const platform::URL& url) const;
    LoadResult decodeDownload(const platform::URL& url, const QString& contentType, const QByteArray& body) const;
    LoadResult decode(const QByteArray& bytes) const;
    EntryPointer contentsOfURLEncodingError(const platform::URL& url, platform::StringEncoding* encoding,
                                            platform::Error* error, const std::shared_ptr<Load>& load);
    EntryPointer storeLocked(const platform::URL& url, const LoadResult& result, const std::shared_ptr<Load>& load);
    void loadContentsOfURL(const platform::URL& url, const std::shared_ptr<Load>& load);
    void asynchronouslyPostNotificationNameForURL(const QString& name, const platform::URL& url);
    double waitLimitSeconds() const;
    static platform::Error timedOutError(const platform::URL& url);

    mutable std::mutex m_cacheLock;                    // guards every member down to m_clock
    QHash<QString, EntryPointer> m_cache;              // key -> loaded, failed or pending entry
    QHash<QString, platform::Error> m_errors;          // key -> error of its last failed load
    QHash<QString, std::shared_ptr<Load>> m_loads;     // key -> the load in progress (pending keys)
    std::optional<std::vector<QVSURLCacheResource>> m_resources;
    std::shared_ptr<QVSURLCacheEncodingUtils> m_encodingUtils;
    std::shared_ptr<QVSURLCacheXMLCatalog> m_catalog;
    std::shared_ptr<QVSURLCacheDelegate> m_delegate;
    qint64 m_maximumResourceSize = QVMaxFileSize;
    std::function<QDateTime()> m_clock;

    platform::FileWatcher m_watcher;  // thread-safe on its own
};
