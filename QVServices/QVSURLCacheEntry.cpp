/*
 * Makes cache entries and judges, by comparing an entry's timestamp with its file's modification
 * time, whether the file has changed since; the shared pending entry is exempt, recognised by its
 * address.
 */
#include "QVServices/QVSURLCacheEntry.h"

#include <QFile>
#include <cstring>
#include <cerrno>
#include <sys/stat.h>

std::shared_ptr<const QVSURLCacheEntry> QVSURLCacheEntry::URLCacheEntryWithURLTimestampContents(
    const platform::URL& url, const QDateTime& timestamp, const QString& contents)
{
    return std::make_shared<const QVSURLCacheEntry>(url, timestamp, contents);
}

bool QVSURLCacheEntry::isOutOfDateFile(platform::Error* error) const
{
    if (error)
        *error = platform::Error();
    // Leaves before any disk access, so these entries answer false with the error cleared.
    if (this == QVSURLCachePendingEntry().get() || !m_URL.isFileURL())
        return false;
    const QString path = m_URL.path();
    struct stat attributes;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &attributes) != 0) {
        // An empty path never reaches stat, so errno would be stale; ENOENT stands in for it.
        const int code = path.isEmpty() ? ENOENT : errno;
        platform::setError(error, platform::Error(platform::POSIXErrorDomain, code,
                                                  {{platform::LocalizedDescriptionKey, QString::fromLocal8Bit(strerror(code))},
                                                   {platform::FilePathErrorKey, path}}));
        return false;
    }
    // Whole milliseconds, to match the timestamp's unit: 5 s and 1900000 ns give 5001. The strict
    // comparison below keeps an entry stamped 5001 current and makes one stamped 5000 out of date.
    const qint64 modified = qint64(attributes.st_mtim.tv_sec) * 1000 + attributes.st_mtim.tv_nsec / 1000000;
    return m_timestamp.toMSecsSinceEpoch() < modified;
}

const std::shared_ptr<const QVSURLCacheEntry>& QVSURLCachePendingEntry()
{
    // Never destroyed: loading threads may still compare against it during exit.
    static const auto* pending =
        new std::shared_ptr<const QVSURLCacheEntry>(std::make_shared<const QVSURLCacheEntry>(
            platform::URL(), QDateTime(), QString()));
    return *pending;
}
