// Helpers of the resource cache's tests: a fresh cache per test, a recorder of its
// notifications, a catalog made of a table, and file helpers.
#pragma once

#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheEncodingUtils.h"
#include "QVServices/QVSURLCacheXMLCatalog.h"
#include "common/TestEnvironment.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/SynchronousHTTPGet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QThread>

namespace URLCacheTest {

inline platform::URL url(const QString& text) { return platform::URL::URLWithString(text); }

// Every notification one cache posts: name, URL text, and whether it arrived on the main thread.
class NotificationRecorder {
public:
    struct Seen {
        QString name;
        QString url;
        bool onMainThread;
    };

    explicit NotificationRecorder(const QVSURLCache* cache)
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            QString(), cache, [this](const platform::Notification& n) {
                const auto u = n.userInfo.value(QVSURLCacheNotificationURL).value<platform::URL>();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_seen.push_back({n.name, u.absoluteString(), platform::isMainThread()});
            });
    }
    ~NotificationRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }

    int count(const QString& name, const QString& url) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count_if(m_seen.begin(), m_seen.end(),
                                 [&](const Seen& s) { return s.name == name && s.url == url; }));
    }
    // Runs the main event loop until `name` has arrived for `url`.
    bool waitFor(const QString& name, const QString& url, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return QuorvelTest::processEventsUntil([&] { return count(name, url) > 0; }, timeout);
    }
    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    platform::NotificationCenter::Token m_token;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// Maps identifiers through fixed tables; unmapped identifiers give their own URL.
class TableCatalog : public QVSURLCacheXMLCatalog {
public:
    QHash<QString, QString> publicIDs;  // public ID -> URL
    QHash<QString, QString> systemIDs;  // system ID -> URL
    QHash<QString, QString> URIs;       // URI -> URL
    mutable std::atomic<int> uriLookups{0};

    platform::URL URLForPublicIDSystemID(const QString& publicID, const QString& systemID) const override
    {
        if (publicIDs.contains(publicID))
            return url(publicIDs.value(publicID));
        return url(systemIDs.value(systemID, systemID));
    }
    platform::URL URLForURI(const QString& uri) const override
    {
        ++uriLookups;
        return url(URIs.value(uri, uri));
    }
};

// Writes `bytes` to `path` and, when given, sets the file's modification time.
inline void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = QDateTime())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush();  // else the write at close would stamp the file again
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

}  // namespace URLCacheTest
