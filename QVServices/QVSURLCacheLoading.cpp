// The loading side of the resource cache: one load of a URL (a file read or a download),
// the error records a failed load leaves, storing the result, the loading thread's entry, and
// the posting of notifications on the main thread.
#include "QVServices/QVSURLCache.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCacheEncodingUtils.h"
#include "platform/MainThread.h"
#include "platform/SynchronousHTTPGet.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The registered download time-out, used when the preference holds no positive number.
constexpr double DefaultDownloadTimeout = 30.0;
// The overall deadline of a download, in download time-outs: a server that keeps sending a byte
// now and then never trips the inactivity time-out.
constexpr double DeadlineInTimeouts = 4.0;
// How much longer than a download's own deadline a lookup waits for it before giving up.
constexpr double WaitMargin = 5.0;
constexpr int MaximumRedirects = 5;

// Error codes of the platform's file reading.
enum : qint64 {
    FileReadUnknownError = 256,
    FileReadNoPermissionError = 257,
    FileReadNoSuchFileError = 260,
    FileReadInapplicableStringEncodingError = 261,
    FileReadTooLargeError = 263,
};

// The preference, read at each load; the registered default when it holds no positive number.
double downloadTimeout()
{
    const double timeout = QVSPreferences::sharedPreferences()->downloadTimeout();
    return std::isfinite(timeout) && timeout > 0 ? timeout : DefaultDownloadTimeout;
}

QString retrievalFailedText(const platform::URL& url)
{
    return platform::format("Unable to retrieve document at %@", url);
}

// `encodingName`: the encoding that could not decode the contents (FileReadInapplicableStringEncodingError).
platform::Error fileError(qint64 code, const QString& path, const QString& encodingName = QStringLiteral("Unicode (UTF-8)"))
{
    const QString name = QStringLiteral("\u201C%1\u201D").arg(path.section(QLatin1Char('/'), -1));
    QString description;
    switch (code) {
    case FileReadNoSuchFileError:
        description = QStringLiteral("The file %1 couldn\u2019t be opened because there is no such file.").arg(name);
        break;
    case FileReadNoPermissionError:
        description =
            QStringLiteral("The file %1 couldn\u2019t be opened because you don\u2019t have permission to view it.")
                .arg(name);
        break;
    case FileReadTooLargeError:
        description = QStringLiteral("The file %1 couldn\u2019t be opened because it is too large.").arg(name);
        break;
    case FileReadInapplicableStringEncodingError:
        description =
            QStringLiteral("The file %1 couldn\u2019t be opened using text encoding %2.").arg(name, encodingName);
        break;
    default:
        description = QStringLiteral("The file %1 couldn\u2019t be opened.").arg(name);
    }
    return platform::Error(platform::CocoaErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, description}, {platform::FilePathErrorKey, path}});
}

qint64 fileErrorCode(int posixError)
{
    switch (posixError) {
    case ENOENT:
    case ENOTDIR:
        return FileReadNoSuchFileError;
    case EACCES:
    case EPERM:
        return FileReadNoPermissionError;
    case EFBIG:
        return FileReadTooLargeError;
    default:
        return FileReadUnknownError;
    }
}

// The bytes of the file at `path`, at most `limit` of them (EFBIG beyond); an errno on failure.
int readBytes(const QString& path, qint64 limit, QByteArray* bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat attributes;
    int failure = 0;
    if (::fstat(fd, &attributes) != 0)
        failure = errno;
    else if (S_ISDIR(attributes.st_mode))
        failure = EISDIR;
    char buffer[65536];
    while (!failure) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = errno;
        else if (n == 0)
            break;
        else if (bytes->size() + n > limit)
            failure = EFBIG;  // also ends endless devices
        else
            bytes->append(buffer, n);
    }
    ::close(fd);
    return failure;
}

// The recovery suggestion made from an underlying error's description: first character upper
// case, every "url" as "URL", ending with a full stop.
QString reworded(const QString& description)
{
    if (description.isEmpty())
        return description;
    QString text = platform::format("%@%@", description.left(1).toUpper(), description.mid(1));
    text.replace(QStringLiteral("url"), QStringLiteral("URL"));
    if (!text.endsWith(QLatin1Char('.')))
        text = platform::format("%@.", text);
    return text;
}

// The record of a request that failed with `underlying`: its domain, code and details, with
// the cache's description, the reworded suggestion and the URL.
platform::Error requestFailure(const platform::URL& url, const platform::Error& underlying)
{
    QVariantMap info = underlying.userInfo;
    info.insert(platform::LocalizedDescriptionKey, retrievalFailedText(url));
    info.insert(platform::LocalizedRecoverySuggestionKey, reworded(underlying.localizedDescription()));
    info.insert(platform::URLErrorKey, url.displayString());
    return platform::Error(underlying.domain, underlying.code, info);
}

}  // namespace

// ---- One load ----------------------------------------------------------------------------

QVSURLCache::LoadResult QVSURLCache::fetch(const platform::URL& url) const
{
    if (url.isFileURL())
        return readFile(url.path());
    const QString scheme = url.scheme().toLower();
    if (isQuorvelURLWithHost(url, "resource"))
        return readFile(NSURLExtensions::translateFromQuorvelResourceURL(url).path());
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return download(url);
    // Only files, the application's resources and the web are followed.
    const platform::Error unsupported(platform::URLErrorDomain, platform::URLErrorUnsupportedURL,
                                      {{platform::LocalizedDescriptionKey, QStringLiteral("unsupported URL")}});
    return LoadResult{QString(), std::nullopt, requestFailure(url, unsupported)};
}

QVSURLCache::LoadResult QVSURLCache::readFile(const QString& path) const
{
    qint64 limit;
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        limit = m_maximumResourceSize;
    }
    QByteArray bytes;
    if (path.isEmpty())
        return LoadResult{QString(), std::nullopt, fileError(FileReadNoSuchFileError, path)};
    if (const int failure = readBytes(path, limit, &bytes))
        return LoadResult{QString(), std::nullopt, fileError(fileErrorCode(failure), path)};
    LoadResult result = decode(bytes);
    if (result.text.isNull() && result.error.isNull())
        result.error = fileError(FileReadInapplicableStringEncodingError, path);
    return result;
}

// With the decoder: its text and encoding. Without: strict UTF-8, and no encoding is reported.
QVSURLCache::LoadResult QVSURLCache::decode(const QByteArray& bytes) const
{
    LoadResult result;
    if (const auto decoder = encodingUtils()) {
        platform::StringEncoding encoding = 0;
        result.text = decoder->stringFromDataEncodingError(bytes, &encoding, &result.error);
        if (!result.text.isNull()) {
            result.encoding = encoding;
            result.error = platform::Error();
        }
    } else if (QString text; platform::decodeStrictly(bytes, platform::UTF8StringEncoding, &text)) {
        result.text = text.isNull() ? QStringLiteral("") : text;
    }
    return result;
}

QVSURLCache::LoadResult QVSURLCache::download(const platform::URL& url) const
{
    const double timeout = downloadTimeout();
    platform::HTTPLimits limits;
    limits.inactivityTimeout = timeout;
    limits.deadline = timeout * DeadlineInTimeouts;
    limits.maximumRedirects = MaximumRedirects;
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        limits.maximumBodySize = m_maximumResourceSize;
    }
    const platform::HTTPResult response = platform::synchronousHTTPGet(url, limits);
    if (!response.responded)
        return LoadResult{QString(), std::nullopt, requestFailure(url, response.error)};
    if (response.statusCode >= 300) {
        // The body of an error page is not kept.
        const QString suggestion = platform::format("The web server returned error code %ld, \"%@\".",
                                                    response.statusCode,
                                                    platform::localizedStringForHTTPStatusCode(response.statusCode));
        return LoadResult{QString(), std::nullopt,
                          platform::Error(platform::URLErrorDomain, response.statusCode,
                                          {{platform::LocalizedDescriptionKey, retrievalFailedText(url)},
                                           {platform::LocalizedRecoverySuggestionKey, suggestion},
                                           {platform::URLErrorKey, url.displayString()}})};
    }
    return decodeDownload(url, response.contentType, response.body);
}

// The charset the server names decides, strictly; the decoder handles what it leaves undecoded.
QVSURLCache::LoadResult QVSURLCache::decodeDownload(const platform::URL& url, const QString& contentType,
                                                    const QByteArray& body) const
{
    LoadResult result;
    const QString charset = platform::charsetOfContentType(contentType);
    if (!charset.isEmpty()) {
        const platform::StringEncoding encoding = platform::stringEncodingForIANACharSetName(charset);
        if (encoding != platform::InvalidStringEncoding) {
            result.encoding = encoding;
            if (QString text; platform::decodeStrictly(body, encoding, &text))
                result.text = text.isNull() ? QStringLiteral("") : text;
        } else {
            result.error = platform::Error(
                platform::URLErrorDomain, 0,
                {{platform::LocalizedDescriptionKey,
                  platform::format("Unrecognised document encoding for document at %@", url)},
                 {platform::LocalizedRecoverySuggestionKey,
                  platform::format("The document server responded with an unrecognised document encoding, \"%@\".",
                                   charset)},
                 {platform::URLErrorKey, url.displayString()}});
        }
    }
    if (!result.text.isNull())
        return result;
    // Without a decoder only a text that names no charset is read (as UTF-8, like a file).
    if (encodingUtils() || charset.isEmpty()) {
        LoadResult decoded = decode(body);
        if (!decoded.text.isNull())
            return decoded;
        // The decoder's error replaces an earlier one, as it writes to the same out-argument.
        if (!decoded.error.isNull())
            result.error = decoded.error;
    }
    if (result.error.isNull())
        result.error = fileError(FileReadInapplicableStringEncodingError, url.path(),
                                 charset.isEmpty() ? QStringLiteral("Unicode (UTF-8)") : charset);
    return result;
}

// Loads `url` (without the lock), stores the result and finishes `load`. Answers the entry
// stored, or null when the load was overtaken by a change of its key meanwhile.
QVSURLCache::EntryPointer QVSURLCache::contentsOfURLEncodingError(const platform::URL& url,
                                                                  platform::StringEncoding* encoding,
                                                                  platform::Error* error,
                                                                  const std::shared_ptr<Load>& load)
{
    if (error)
        *error = platform::Error();
    LoadResult result = fetch(url);
    if (result.text.isNull() && result.error.isNull())
        result.error = platform::Error(QVErrorDomain, 0, {{platform::LocalizedDescriptionKey, retrievalFailedText(url)}});
    if (encoding && result.encoding)
        *encoding = *result.encoding;
    if (result.text.isNull())
        platform::setError(error, result.error);

    ResourcesChange change(this);
    Lock lock(m_cacheLock);
    change.mark();
    return storeLocked(url, result, load);
}

QVSURLCache::EntryPointer QVSURLCache::storeLocked(const platform::URL& url, const LoadResult& result,
                                                   const std::shared_ptr<Load>& load)
{
    const QString key = url.absoluteString();
    EntryPointer stored;
    if (m_loads.value(key) == load) {
        m_loads.remove(key);
        if (!result.text.isNull()) {
            stored = QVSURLCacheEntry::URLCacheEntryWithURLTimestampContents(url, now(), result.text);
            m_cache.insert(key, stored);
            m_errors.remove(key);
            if (url.isFileURL())
                m_watcher.watchPath(url.path());
            asynchronouslyPostNotificationNameForURL(QVSURLCacheNotificationURLDownloaded, url);
        } else {
            stored = QVSURLCacheEntry::URLCacheEntryWithURLTimestampContents(url, now(), QString());
            m_cache.insert(key, stored);
            m_errors.insert(key, result.error);
            asynchronouslyPostNotificationNameForURL(QVSURLCacheNotificationURLCouldNotBeDownloaded, url);
        }
        updateResourcesLocked();
    }
    if (!load->done) {
        load->result = result;
        load->done = true;
        load->finished.notify_all();
    }
    return stored;
}

// The entry of a loading thread. An exception ends the load as a failure (so that no lookup
// waits for it), is logged and goes to the error reporter; nothing else is left behind.
void QVSURLCache::loadContentsOfURL(const platform::URL& url, const std::shared_ptr<Load>& load)
{
    try {
        contentsOfURLEncodingError(url, nullptr, nullptr, load);
    } catch (...) {
        const std::exception_ptr exception = std::current_exception();
        {
            ResourcesChange change(this);
            Lock lock(m_cacheLock);
            const QString key = url.absoluteString();
            if (m_loads.value(key) == load) {
                m_loads.remove(key);
                m_cache.remove(key);
                updateResourcesLocked();
                change.mark();
            }
            if (!load->done) {
                load->result.error =
                    platform::Error(QVErrorDomain, 0, {{platform::LocalizedDescriptionKey, retrievalFailedText(url)}});
                load->done = true;
                load->finished.notify_all();
            }
        }
        QVErrorRecoveryAttempter::reportCaughtException(quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, this,
                                                        exception);
    }
}

double QVSURLCache::waitLimitSeconds() const
{
    return downloadTimeout() * DeadlineInTimeouts + WaitMargin;
}

// What a lookup answers when a load outlives its own limits.
platform::Error QVSURLCache::timedOutError(const platform::URL& url)
{
    const platform::Error timedOut(platform::URLErrorDomain, platform::URLErrorTimedOut,
                                   {{platform::LocalizedDescriptionKey, QStringLiteral("The request timed out.")}});
    return requestFailure(url, timedOut);
}

// ---- Notifications -----------------------------------------------------------------------

// Always in a later pass of the main thread's event loop, also when called there. Schemas held
// only in memory and re-parsed edit fragments are never announced.
void QVSURLCache::asynchronouslyPostNotificationNameForURL(const QString& name, const platform::URL& url)
{
    if (isQuorvelURLWithHost(url, "schema") || isQuorvelURLWithHost(url, "QVEdit"))
        return;
    const void* sender = this;
    platform::performOnMainThreadLater([name, url, sender] {
        platform::NotificationCenter::defaultCenter().post(name, sender,
                                                           {{QVSURLCacheNotificationURL, QVariant::fromValue(url)}});
    });
}
