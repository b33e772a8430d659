// Helpers for tests of the application's preferences: the application's class over a suite
// of the test's own, stores seeded before the class set-up runs, a fixed clock, and stand-ins
// for the software updater and the font panel.
#pragma once

#include "QVServices/PreferencesTestSupport.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "app/QVFontPanel.h"
#include "app/QVPreferences.h"
#include "app/QVSoftwareUpdater.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace QuorvelTest {

// The application's preferences under another suite name.
class TestAppPreferences : public QVPreferences {
public:
    explicit TestAppPreferences(QString suite) : m_suite(std::move(suite)) {}
    QString preferencesSuiteName() const override { return m_suite; }

private:
    QString m_suite;
};

// Writes `stored` as the whole persistent domain of `suite`, as an earlier run left it.
inline void seedStore(const QString& suite, const QVariantMap& stored)
{
    platform::UserDefaults store(suite);
    store.setPersistentDomain(stored);
    store.synchronize();
}

// The shared catalog lives for the process and is built from the store on first use. A launch
// here starts it over from what `suite` holds; the catalog's own writes meanwhile go to a
// scratch suite, so the store keeps a missing catalog missing.
inline void resetSharedCatalogTo(const QString& suite)
{
    QVSPreferences::setSharedPreferences(std::make_shared<TestPreferences>(suite + ".scratch"));
    auto reader = std::make_shared<TestAppPreferences>(suite);
    QVCatalog::sharedCatalog()->setCatalog(QVCatalogPreferences::catalog(*reader)->catalog());
}

// Runs the class set-up on a new instance over `suite` (the test's own by default), like a
// launch of the application; a second call within one test is the next launch.
inline std::shared_ptr<TestAppPreferences> launchAppPreferences(const QString& suite = testSuiteName())
{
    resetSharedCatalogTo(suite);
    auto preferences = std::make_shared<TestAppPreferences>(suite);
    QVPreferences::setUpSharedPreferences(preferences);
    return preferences;
}

// The suite as written to disk, in its JSON form (dates as {"$date": ...}); `synchroniseFirst`
// writes what is not written yet.
inline QJsonObject storedJson(QVSPreferences& preferences, bool synchroniseFirst = true)
{
    if (synchroniseFirst)
        preferences.defaults().synchronize();
    QFile file(preferences.defaults().filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Holds the clock of the preferences at one moment while it lives.
class FixedClock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now))
    {
        QVSPreferences::setCurrentDateSource([this] { return m_now; });
    }
    ~FixedClock() { QVSPreferences::setCurrentDateSource(nullptr); }
    const QDateTime& now() const { return m_now; }

private:
    QDateTime m_now;
};

// An updater that records what it is told; installed while it lives.
class RecordingUpdater : public QVSoftwareUpdater {
public:
    static std::shared_ptr<RecordingUpdater> install(const QString& normalFeed = QString(),
                                                     const QString& cuttingEdgeFeed = QString())
    {
        auto updater = std::make_shared<RecordingUpdater>();
        QVSoftwareUpdater::setSharedSoftwareUpdater(updater);
        QVSoftwareUpdater::setFeedURLStrings(normalFeed, cuttingEdgeFeed);
        return updater;
    }
    static void uninstall()
    {
        QVSoftwareUpdater::setSharedSoftwareUpdater(nullptr);
        QVSoftwareUpdater::setFeedURLStrings(QString(), QString());
    }
    void setFeedURL(const platform::URL& feed) override { calls << "feed " + feed.absoluteString(); }
    void setAutomaticallyChecksForUpdates(bool checks) override { calls << QStringLiteral("checks %1").arg(checks); }
    void setSendsSystemProfile(bool sends) override { calls << QStringLiteral("profile %1").arg(sends); }

    QStringList calls;
};

}  // namespace QuorvelTest
