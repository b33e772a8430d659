// The resource cache's tables and lookups over local files and stored texts.
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSDocumentTextSnapshots.h"
#include "QVServices/QVSLog.h"
#include "QVServices/URLCacheTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace URLCacheTest;
using platform::URL;

namespace {

class URLCacheFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    URL fileURL(const QString& name) const { return URL::fileURLWithPath(path(name)); }
    QString lookUp(const URL& u, platform::Error* error = nullptr, bool block = false)
    {
        return m_cache->contentsOfURLEncodingUseCatalogBlockError(u, nullptr, false, block, error);
    }
    QString statusOf(const QString& key) const
    {
        const auto list = m_cache->resources();
        if (!list)
            return QString();
        for (const QVSURLCacheResource& r : *list)
            if (r.URL == key)
                return r.status;
        return QString();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<QVSURLCache> m_cache = std::make_shared<QVSURLCache>();
};

}  // namespace

TEST_F(URLCacheFiles, EmptyURLsChangeNothing)
{
    platform::Error error(QStringLiteral("kept"), 7);
    platform::StringEncoding encoding = 99;
    for (const URL& u : {URL(), url(QString())}) {
        EXPECT_TRUE(m_cache->contentsOfURLEncodingUseCatalogBlockError(u, &encoding, true, true, &error).isNull());
    }
    EXPECT_EQ(error, platform::Error(QStringLiteral("kept"), 7));
    EXPECT_EQ(encoding, 99u);
    EXPECT_FALSE(m_cache->resources().has_value());
}

TEST_F(URLCacheFiles, AFileIsReadAtOnceAndServedFromTheCache)
{
    writeFile(path("a.dtd"), "<!ELEMENT a EMPTY>");
    NotificationRecorder recorder(m_cache.get());
    platform::StringEncoding encoding = 99;
    platform::Error error(QStringLiteral("kept"), 1);
    // Non-blocking, and without a decoder: UTF-8, the encoding left alone.
    EXPECT_EQ(m_cache->contentsOfURLEncodingUseCatalogBlockError(fileURL("a.dtd"), &encoding, false, false, &error),
              "<!ELEMENT a EMPTY>");
    EXPECT_EQ(encoding, 99u);
    EXPECT_TRUE(error.isNull());  // a load clears the error first
    EXPECT_EQ(statusOf(fileURL("a.dtd").absoluteString()), "Retrieved");

    // A hit does not touch the disk (the file may be gone) nor the out-arguments.
    ASSERT_TRUE(QFile::remove(path("a.dtd")));
    error = platform::Error(QStringLiteral("kept"), 1);
    EXPECT_EQ(m_cache->contentsOfURLEncodingUseCatalogBlockError(fileURL("a.dtd"), &encoding, false, false, &error),
              "<!ELEMENT a EMPTY>");
    EXPECT_EQ(error, platform::Error(QStringLiteral("kept"), 1));
    EXPECT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLDownloaded, fileURL("a.dtd").absoluteString()));
}

TEST_F(URLCacheFiles, AReferenceWithoutASchemeIsAPathFromTheCurrentFolder)
{
    writeFile(path("rel.ent"), "relative");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    EXPECT_EQ(lookUp(url(QStringLiteral("rel.ent"))), "relative");
    QDir::setCurrent(previous);
    EXPECT_EQ(m_cache->allURLs(), QStringList{fileURL("rel.ent").absoluteString()});
}

TEST_F(URLCacheFiles, ResourceURLsAreReadFromTheResourceFolderAtOnce)
{
    QDir().mkpath(path("res/dtd"));
    writeFile(path("res/dtd/x.dtd"), "resource");
    qputenv("QUORVEL_RESOURCES_DIR", path("res").toUtf8());
    EXPECT_EQ(lookUp(url(QStringLiteral("quorvel://resource/dtd/x.dtd"))), "resource");
    qunsetenv("QUORVEL_RESOURCES_DIR");
}

TEST_F(URLCacheFiles, AnEmptyFileIsAnEmptyTextNotAFailure)
{
    writeFile(path("empty.ent"), "");
    const QString text = lookUp(fileURL("empty.ent"));
    EXPECT_FALSE(text.isNull());
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(URLCacheFiles, FailedReadsGiveThePlatformsErrorAndAreRemembered)
{
    writeFile(path("latin1.ent"), "caf\xe9");
    struct Case {
        const char* name;
        qint64 code;
    } cases[] = {
        {"missing.dtd", 260},  // no such file
        {"latin1.ent", 261},   // not UTF-8 (no decoder set)
        {"", 256},             // the folder itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const URL u = fileURL(QString::fromUtf8(c.name));
        platform::Error error;
        EXPECT_TRUE(lookUp(u, &error).isNull());
        EXPECT_EQ(error.domain, platform::CocoaErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        EXPECT_EQ(statusOf(u.absoluteString()), "Error");
        EXPECT_EQ(m_cache->cachedObjectForURL(u, &error), QString());
        EXPECT_EQ(error.code, c.code);
    }
    EXPECT_EQ(m_cache->allErrorURLs().size(), 3);
    EXPECT_TRUE(m_cache->allDownloadedURLs().isEmpty());
}

TEST_F(URLCacheFiles, AFileThatIsTooLargeIsRefused)
{
    m_cache->setMaximumResourceSize(8);
    writeFile(path("big.ent"), "123456789");
    writeFile(path("fits.ent"), "12345678");
    platform::Error error;
    EXPECT_TRUE(lookUp(fileURL("big.ent"), &error).isNull());
    EXPECT_EQ(error.code, 263);
    EXPECT_EQ(lookUp(fileURL("fits.ent")), "12345678");
    // A device without an end is read only up to the limit.
    EXPECT_TRUE(lookUp(url(QStringLiteral("file:///dev/zero")), &error).isNull());
    EXPECT_EQ(error.code, 263);
}

TEST_F(URLCacheFiles, AFileChangedBeforeALookupIsReadAgainWithoutAnInvalidation)
{
    writeFile(path("b.dtd"), "old");
    NotificationRecorder recorder(m_cache.get());
    EXPECT_EQ(lookUp(fileURL("b.dtd")), "old");
    writeFile(path("b.dtd"), "new", QDateTime::currentDateTimeUtc().addSecs(10));
    EXPECT_EQ(lookUp(fileURL("b.dtd")), "new");
    EXPECT_EQ(recorder.count(QVSURLCacheNotificationURLInvalidated, fileURL("b.dtd").absoluteString()), 0);
}

TEST_F(URLCacheFiles, AFailedFileThatAppearsReportsItsErrorOnceMoreThenLoads)
{
    platform::Error error;
    EXPECT_TRUE(lookUp(fileURL("late.dtd"), &error).isNull());
    writeFile(path("late.dtd"), "here now", QDateTime::currentDateTimeUtc().addSecs(10));
    error = platform::Error();
    EXPECT_TRUE(lookUp(fileURL("late.dtd"), &error).isNull());
    EXPECT_EQ(error.code, 260);
    EXPECT_TRUE(m_cache->allErrorURLs().isEmpty());
    EXPECT_EQ(lookUp(fileURL("late.dtd")), "here now");
}

TEST_F(URLCacheFiles, TheWatcherInvalidatesAFileChangedOnDisk)
{
    writeFile(path("w.dtd"), "first");
    NotificationRecorder recorder(m_cache.get());
    const QString key = fileURL("w.dtd").absoluteString();
    EXPECT_EQ(lookUp(fileURL("w.dtd")), "first");
    ASSERT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLDownloaded, key));  // the watch is in place now

    writeFile(path("w.dtd"), "second");
    ASSERT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLInvalidated, key));
    EXPECT_TRUE(m_cache->cachedObjectForURL(fileURL("w.dtd")).isNull());
    EXPECT_EQ(lookUp(fileURL("w.dtd")), "second");

    // The path is watched again after each change.
    QuorvelTest::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    writeFile(path("w.dtd"), "third");
    EXPECT_TRUE(QuorvelTest::processEventsUntil(
        [&] { return recorder.count(QVSURLCacheNotificationURLInvalidated, key) >= 2; }));
}

TEST_F(URLCacheFiles, AWatcherReportWithoutAPathIsAnInternalError)
{
    static QList<platform::Error> presented;
    presented.clear();
    QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error& e) { presented << e; });
    quorvel_log_client->setSink([](int, const QByteArray&) {}, false);
    m_cache->setCachedObjectForURL(QStringLiteral("kept"), fileURL("k.dtd"));
    m_cache->pathWasModified(platform::Notification{QStringLiteral("changed"), nullptr, {}});
    quorvel_log_client->setSink(nullptr, true);
    QVErrorRecoveryAttempter::setPresentationHandler(nullptr);

    ASSERT_EQ(presented.size(), 1);
    EXPECT_TRUE(presented[0].localizedDescription().contains("path is nil/empty! notification object:"));
    EXPECT_EQ(m_cache->cachedObjectForURL(fileURL("k.dtd")), "kept");
}

TEST_F(URLCacheFiles, StoredTextsAndInvalidation)
{
    NotificationRecorder recorder(m_cache.get());
    const URL u = url(QStringLiteral("http://example.org/s.xsd"));
    const URL derived = url(QStringLiteral("quorvel://schema/0x1/s.xsd"));
    const QString key = u.absoluteString();

    m_cache->setCachedObjectForURL(QStringLiteral("one"), u);
    m_cache->setCachedObjectForURL(QStringLiteral("one"), u);  // equal: no second notification
    m_cache->setCachedObjectForURL(QStringLiteral("schema"), derived);
    EXPECT_EQ(lookUp(u), "one");
    EXPECT_EQ(statusOf(key), "Retrieved");
    EXPECT_EQ(statusOf(derived.absoluteString()), "Derived");

    m_cache->setCachedObjectForURL(QString(), u);  // null: invalidates
    EXPECT_TRUE(m_cache->cachedObjectForURL(u).isNull());
    EXPECT_EQ(statusOf(key), QString());
    m_cache->invalidateCachedObjectForURL(url(QStringLiteral("http://example.org/never-stored")));

    ASSERT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLInvalidated, QStringLiteral("http://example.org/never-stored")));
    EXPECT_EQ(recorder.count(QVSURLCacheNotificationURLDownloaded, key), 1);
    EXPECT_EQ(recorder.count(QVSURLCacheNotificationURLInvalidated, key), 1);
    // Schemas held only in memory are never announced.
    EXPECT_EQ(recorder.count(QVSURLCacheNotificationURLDownloaded, derived.absoluteString()), 0);
    for (const auto& seen : recorder.seen())
        EXPECT_TRUE(seen.onMainThread);
}

TEST_F(URLCacheFiles, ResourcesAreAnnouncedOnTheMainThread)
{
    int announcements = 0;
    m_cache->addObserverForKey(QStringLiteral("resources"), [&](const QString&, bool prior) {
        EXPECT_TRUE(platform::isMainThread());
        if (!prior)
            ++announcements;
    });
    std::thread([&] { m_cache->setCachedObjectForURL(QStringLiteral("t"), url(QStringLiteral("http://h/x"))); }).join();
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(QuorvelTest::processEventsUntil([&] { return announcements == 1; }));
    m_cache->invalidateCachedObjectForURL(url(QStringLiteral("http://h/x")));
    EXPECT_EQ(announcements, 2);  // directly, on the main thread
}

TEST_F(URLCacheFiles, TheDelegateIsAskedFirst)
{
    auto snapshots = std::make_shared<QVSDocumentTextSnapshots>();
    m_cache->setDelegate(snapshots);
    writeFile(path("open.xml"), "on disk");
    m_cache->setCachedObjectForURL(QStringLiteral("cached"), fileURL("open.xml"));
    int document = 0;
    snapshots->setTextOfDocument(&document, fileURL("open.xml"), QStringLiteral("being edited"));

    platform::StringEncoding encoding = 0;
    EXPECT_EQ(m_cache->contentsOfURLEncodingUseCatalogBlockError(url("file://localhost" + path("open.xml")), &encoding,
                                                                 false, true, nullptr),
              "being edited");
    EXPECT_EQ(encoding, platform::UTF8StringEncoding);
    EXPECT_EQ(m_cache->cachedObjectForURL(fileURL("open.xml")), "cached");  // not stored

    snapshots->willRevertDocumentWithURL(fileURL("open.xml"));
    EXPECT_EQ(lookUp(fileURL("open.xml")), "cached");
    snapshots->didRevertDocumentWithURL(fileURL("open.xml"));
    EXPECT_EQ(lookUp(fileURL("open.xml")), "being edited");
    snapshots->removeDocument(&document);
    EXPECT_EQ(lookUp(fileURL("open.xml")), "cached");
}

TEST_F(URLCacheFiles, ADelegateTextCanBeStored)
{
    class Storing : public QVSURLCacheDelegate {
    public:
        QString contentsOfURLEncodingAddToCache(const URL&, platform::StringEncoding*, bool* add) override
        {
            *add = true;
            return QStringLiteral("keep me");
        }
        void willRevertDocumentWithURL(const URL&) override {}
        void didRevertDocumentWithURL(const URL&) override {}
    };
    m_cache->setDelegate(std::make_shared<Storing>());
    EXPECT_EQ(lookUp(url(QStringLiteral("http://example.org/d.xml"))), "keep me");
    m_cache->setDelegate(nullptr);
    EXPECT_EQ(m_cache->cachedObjectForURL(url(QStringLiteral("http://example.org/d.xml"))), "keep me");
}

TEST_F(URLCacheFiles, TheCatalogMapsURIsAndIdentifiers)
{
    writeFile(path("local.dtd"), "local copy");
    writeFile(path("by-public.dtd"), "by public ID");
    auto catalog = std::make_shared<TableCatalog>();
    const QString remote = QStringLiteral("http://example.org/remote.dtd");
    catalog->URIs.insert(remote, fileURL("local.dtd").absoluteString());
    catalog->systemIDs.insert(QStringLiteral("urn:sys"), remote);
    catalog->publicIDs.insert(QStringLiteral("-//Q//DTD P//EN"), fileURL("by-public.dtd").absoluteString());

    URL absolute;
    platform::Error error;
    // Without a catalog there is no answer and no error.
    EXPECT_TRUE(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                           QString(), remote, URL(), &absolute, nullptr, true, &error).isNull());
    EXPECT_TRUE(error.isNull());
    m_cache->setCatalog(catalog);

    EXPECT_EQ(m_cache->contentsOfURLEncodingUseCatalogBlockError(url(remote), nullptr, true, true, nullptr),
              "local copy");
    // Without a public ID the system ID's mapping is mapped again as a URI.
    EXPECT_EQ(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                  QString(), QStringLiteral("urn:sys"), URL(), &absolute, nullptr, true, nullptr),
              "local copy");
    EXPECT_EQ(absolute, fileURL("local.dtd"));
    // With one, only the public and system IDs are mapped.
    const int uriLookups = catalog->uriLookups;
    EXPECT_EQ(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                  QStringLiteral("-//Q//DTD P//EN"), remote, URL(), &absolute, nullptr, true, nullptr),
              "by public ID");
    EXPECT_EQ(catalog->uriLookups, uriLookups);
    // An unmapped system ID is taken relative to the base.
    EXPECT_EQ(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                  QString(), QStringLiteral("local.dtd"), fileURL("doc.xml"), &absolute, nullptr, true, nullptr),
              "local copy");
}

TEST_F(URLCacheFiles, ADocumentFromTheWebNeverReadsLocalFiles)
{
    writeFile(path("secret.txt"), "secret");
    writeFile(path("mapped.dtd"), "mapped");
    auto catalog = std::make_shared<TableCatalog>();
    catalog->systemIDs.insert(QStringLiteral("http://example.org/m.dtd"), fileURL("mapped.dtd").absoluteString());
    m_cache->setCatalog(catalog);
    const URL web = url(QStringLiteral("http://example.org/doc.xml"));

    platform::Error error;
    EXPECT_TRUE(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                           QString(), fileURL("secret.txt").absoluteString(), web, nullptr, nullptr, true, &error)
                    .isNull());
    EXPECT_EQ(error.code, platform::URLErrorNoPermissionsToReadFile);
    EXPECT_EQ(error.localizedDescription(), "Unable to retrieve document at " + fileURL("secret.txt").absoluteString());
    error = platform::Error();
    EXPECT_TRUE(m_cache->contentsOfURLEncodingUseCatalogBlockError(url(path("secret.txt")), nullptr, false, true,
                                                                   &error, web).isNull());
    EXPECT_EQ(error.code, platform::URLErrorNoPermissionsToReadFile);
    EXPECT_FALSE(m_cache->resources().has_value());  // refused before the tables

    // What the catalog maps to is the user's own choice; local documents read files as ever.
    EXPECT_EQ(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                  QString(), QStringLiteral("http://example.org/m.dtd"), web, nullptr, nullptr, true, nullptr),
              "mapped");
    EXPECT_EQ(m_cache->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
                  QString(), QStringLiteral("secret.txt"), fileURL("doc.xml"), nullptr, nullptr, true, nullptr),
              "secret");
}

TEST_F(URLCacheFiles, OnlyFilesResourcesAndTheWebAreFollowed)
{
    for (const char* text : {"ftp://example.org/a.dtd", "data:text/plain,hello", "jar:file:///x.jar!/a.dtd"}) {
        SCOPED_TRACE(text);
        const URL u = url(QString::fromUtf8(text));
        platform::Error error;
        EXPECT_TRUE(m_cache->contentsOfURLEncodingUseCatalogBlockError(u, nullptr, false, true, &error).isNull());
        EXPECT_EQ(error.domain, platform::URLErrorDomain);
        EXPECT_EQ(error.code, platform::URLErrorUnsupportedURL);
        EXPECT_EQ(error.userInfo.value(platform::LocalizedRecoverySuggestionKey), "Unsupported URL.");
    }
}
