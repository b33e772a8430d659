// One result stored by the resource cache: the absolute URL that was loaded, when the result
// was stored, and the decoded text (a null string for a failed load). Entries are immutable
// once made and shared between threads through std::shared_ptr.
#pragma once

#include "platform/Error.h"
#include "platform/URL.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QVSURLCacheEntry {
public:
    QVSURLCacheEntry(const platform::URL& url, const QDateTime& timestamp, const QString& contents)
        : m_URL(url), m_timestamp(timestamp), m_contents(contents)
    {
    }
    static std::shared_ptr<const QVSURLCacheEntry> URLCacheEntryWithURLTimestampContents(
        const platform::URL& url, const QDateTime& timestamp, const QString& contents);

    const platform::URL& URL() const { return m_URL; }
    const QDateTime& timestamp() const { return m_timestamp; }
    // Null for a failed load (and for the pending entry); a loaded empty resource is "".
    const QString& contents() const { return m_contents; }

    // True only for an entry of a file URL whose file's attributes can be read and whose
    // modification date is later than the entry's timestamp. `error` (may be null) is cleared
    // first and receives the error of reading the attributes; such a file is not out of date.
    bool isOutOfDateFile(platform::Error* error = nullptr) const;

private:
    const platform::URL m_URL;
    const QDateTime m_timestamp;
    const QString m_contents;
};

// The one entry, with all three values null, that stands for a load in progress. It is
// recognised by identity and is never out of date.
const std::shared_ptr<const QVSURLCacheEntry>& QVSURLCachePendingEntry();
