// The resource cache's downloads, against a server on 127.0.0.1 started by each test.
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "QVServices/URLCacheTestSupport.h"
#include "common/TestHTTPServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace URLCacheTest;
using QuorvelTest::HTTPAnswer;
using platform::URL;
using namespace std::chrono_literals;

namespace {

class URLCacheDownloads : public ::testing::Test {
protected:
    void TearDown() override { QVSPreferences::sharedPreferences()->setDownloadTimeout(30.0); }

    URL at(const char* path) const { return url(m_server.url(QString::fromUtf8(path))); }
    QString lookUp(const URL& u, bool block, platform::Error* error = nullptr,
                   platform::StringEncoding* encoding = nullptr)
    {
        return m_cache->contentsOfURLEncodingUseCatalogBlockError(u, encoding, false, block, error);
    }
    QString statusOf(const URL& u) const
    {
        for (const QVSURLCacheResource& r : m_cache->resources().value_or(std::vector<QVSURLCacheResource>()))
            if (r.URL == u.absoluteString())
                return r.status;
        return QString();
    }

    QuorvelTest::TestHTTPServer m_server;
    std::shared_ptr<QVSURLCache> m_cache = std::make_shared<QVSURLCache>();
};

HTTPAnswer delayed(HTTPAnswer answer, std::chrono::milliseconds delay)
{
    answer.delay = delay;
    return answer;
}

}  // namespace

TEST_F(URLCacheDownloads, ANonBlockingMissStartsOneDownloadAndAnnouncesIt)
{
    m_server.setAnswer("/a.dtd", delayed(HTTPAnswer::text("<!ELEMENT a EMPTY>"), 200ms));
    NotificationRecorder recorder(m_cache.get());
    const URL u = at("/a.dtd");
    platform::Error error(QStringLiteral("kept"), 1);

    EXPECT_TRUE(lookUp(u, false, &error).isNull());
    EXPECT_EQ(statusOf(u), "Retrieving");
    EXPECT_TRUE(lookUp(u, false, &error).isNull());  // pending: nothing new starts
    EXPECT_EQ(error, platform::Error(QStringLiteral("kept"), 1));

    ASSERT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLDownloaded, u.absoluteString()));
    EXPECT_EQ(lookUp(u, false), "<!ELEMENT a EMPTY>");
    EXPECT_EQ(statusOf(u), "Retrieved");
    EXPECT_EQ(m_server.requestCount("/a.dtd"), 1);
    // The request asks past any cache on the way.
    EXPECT_TRUE(m_server.requests().value(0).contains("Cache-Control: no-cache"));

    m_cache->reloadCachedObjectForURL(u);
    EXPECT_EQ(statusOf(u), "Retrieving");
    EXPECT_EQ(lookUp(u, true), "<!ELEMENT a EMPTY>");
    EXPECT_EQ(m_server.requestCount("/a.dtd"), 2);
    ASSERT_TRUE(QuorvelTest::processEventsUntil(
        [&] { return recorder.count(QVSURLCacheNotificationURLDownloaded, u.absoluteString()) == 2; }));
    for (const auto& seen : recorder.seen())
        EXPECT_TRUE(seen.onMainThread);
}

TEST_F(URLCacheDownloads, ABlockingLookupWaitsForTheDownloadInProgress)
{
    m_server.setAnswer("/slow.xsd", delayed(HTTPAnswer::text("<xs:schema/>"), 300ms));
    const URL u = at("/slow.xsd");
    EXPECT_TRUE(lookUp(u, false).isNull());
    platform::Error error;
    EXPECT_EQ(lookUp(u, true, &error), "<xs:schema/>");
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(m_server.requestCount("/slow.xsd"), 1);
}

TEST_F(URLCacheDownloads, TheCharsetOfTheAnswerDecidesItsDecoding)
{
    const QByteArray declaredLatin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xe9</a>";
    const QString latin1Text = QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\u00e9</a>");
    struct Case {
        const char* path;
        QByteArray contentType;
        QByteArray body;
        bool decoder;
        QString text;  // null: a failure
        platform::StringEncoding encoding;  // 99: not written
        qint64 errorCode;
    } cases[] = {
        {"/utf8", "text/xml; charset=utf-8", "caf\xc3\xa9", false, QStringLiteral("caf\u00e9"), platform::UTF8StringEncoding, 0},
        {"/latin1", "text/xml; charset=\"ISO-8859-1\"", "caf\xe9", false, QStringLiteral("caf\u00e9"),
         platform::ISOLatin1StringEncoding, 0},
        {"/plain", "text/xml", "plain", false, QStringLiteral("plain"), 99, 0},
        // A name nobody knows: the decoder reads the document's own declaration.
        {"/unknown-decoded", "text/xml; charset=x-martian", declaredLatin1, true, latin1Text,
         platform::ISOLatin1StringEncoding, 0},
        {"/unknown", "text/xml; charset=x-martian", "text", false, QString(), 99, 0},
        // Bytes invalid in the named charset go to the decoder too.
        {"/mislabelled", "text/xml; charset=utf-8", declaredLatin1, true, latin1Text,
         platform::ISOLatin1StringEncoding, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_server.setAnswer(c.path, HTTPAnswer::text(c.body, c.contentType));
        m_cache->setEncodingUtils(c.decoder ? QVSEncodingUtils::encodingUtils() : nullptr);
        platform::StringEncoding encoding = 99;
        platform::Error error;
        const URL u = at(c.path);
        EXPECT_EQ(lookUp(u, true, &error, &encoding), c.text);
        EXPECT_EQ(encoding, c.encoding);
        if (c.text.isNull()) {
            EXPECT_EQ(error.domain, platform::URLErrorDomain);
            EXPECT_EQ(error.code, c.errorCode);
            EXPECT_EQ(error.localizedDescription(), "Unrecognised document encoding for document at " + u.absoluteString());
            EXPECT_EQ(error.userInfo.value(platform::LocalizedRecoverySuggestionKey),
                      "The document server responded with an unrecognised document encoding, \"x-martian\".");
        } else {
            EXPECT_TRUE(error.isNull()) << error.description().toStdString();
        }
    }
}

TEST_F(URLCacheDownloads, FailuresGiveErrorRecordsWithTheirTexts)
{
    QVSPreferences::sharedPreferences()->setDownloadTimeout(0.5);  // overall deadline 2 s
    m_cache->setMaximumResourceSize(1000);
    HTTPAnswer notFound = HTTPAnswer::text("<html>gone</html>", "text/html");
    notFound.status = 404;
    notFound.reason = "Nope";
    HTTPAnswer trickle = HTTPAnswer::text(QByteArray(200, 'x'));
    trickle.trickleInterval = 50ms;
    HTTPAnswer large = HTTPAnswer::text(QByteArray(5000, 'x'));
    HTTPAnswer largeUnannounced = large;
    largeUnannounced.omitLength = true;
    m_server.setAnswer("/missing", notFound);
    m_server.setAnswer("/silent", delayed(HTTPAnswer::text("late"), 3s));
    m_server.setAnswer("/trickle", trickle);
    m_server.setAnswer("/to-file", HTTPAnswer::redirect("file:///etc/hostname"));
    m_server.setAnswer("/loop", HTTPAnswer::redirect("/loop"));
    m_server.setAnswer("/large", large);
    m_server.setAnswer("/large-unannounced", largeUnannounced);

    struct Case {
        const char* path;
        qint64 code;
        const char* suggestion;
    } cases[] = {
        {"/missing", 404, "The web server returned error code 404, \"Not Found\"."},
        {"/silent", platform::URLErrorTimedOut, "The request timed out."},
        {"/trickle", platform::URLErrorTimedOut, "The request timed out."},
        {"/to-file", platform::URLErrorRedirectToNonExistentLocation, "Redirected to a URL of another scheme."},
        {"/loop", platform::URLErrorHTTPTooManyRedirects, "Too many HTTP redirects."},
        {"/large", platform::URLErrorDataLengthExceedsMaximum, "Resource exceeds maximum size."},
        {"/large-unannounced", platform::URLErrorDataLengthExceedsMaximum, "Resource exceeds maximum size."},
    };
    NotificationRecorder recorder(m_cache.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const URL u = at(c.path);
        platform::Error error;
        EXPECT_TRUE(lookUp(u, true, &error).isNull());
        EXPECT_EQ(error.domain, platform::URLErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription(), "Unable to retrieve document at " + u.absoluteString());
        EXPECT_EQ(error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(), c.suggestion);
        EXPECT_EQ(error.userInfo.value(platform::URLErrorKey).toString(), u.absoluteString());
        EXPECT_EQ(statusOf(u), "Error");
        EXPECT_TRUE(recorder.waitFor(QVSURLCacheNotificationURLCouldNotBeDownloaded, u.absoluteString()));
    }
    EXPECT_EQ(m_server.requestCount("/loop"), 6);  // the first request and five redirects
}

TEST_F(URLCacheDownloads, AnUnreachableServerIsAFailedRequest)
{
    QuorvelTest::TestHTTPServer* closed = new QuorvelTest::TestHTTPServer;
    const URL u = url(closed->url(QStringLiteral("/x.dtd")));
    delete closed;  // nothing listens on its port any more
    platform::Error error;
    EXPECT_TRUE(lookUp(u, true, &error).isNull());
    EXPECT_EQ(error.code, platform::URLErrorCannotConnectToHost);
    EXPECT_EQ(error.userInfo.value(platform::LocalizedRecoverySuggestionKey), "Could not connect to the server.");
}

TEST_F(URLCacheDownloads, AFailureIsRememberedForSixtySeconds)
{
    std::atomic<qint64> clock = QDateTime::currentMSecsSinceEpoch();
    m_cache->setClock([&clock] { return QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC); });
    const URL u = at("/gone.dtd");  // the server answers 404
    const auto lookUpFails = [&] {
        platform::Error error;
        return lookUp(u, true, &error).isNull() && error.code == 404;
    };

    EXPECT_TRUE(lookUpFails());
    clock += 59000;
    EXPECT_TRUE(lookUpFails());  // remembered, non-blocking too
    EXPECT_TRUE(lookUp(u, false).isNull());
    EXPECT_EQ(m_server.requestCount("/gone.dtd"), 1);

    clock += 2000;
    EXPECT_TRUE(lookUpFails());  // once more, and forgotten
    EXPECT_TRUE(m_cache->allErrorURLs().isEmpty());
    EXPECT_EQ(m_server.requestCount("/gone.dtd"), 1);
    EXPECT_TRUE(lookUpFails());
    EXPECT_EQ(m_server.requestCount("/gone.dtd"), 2);
}

TEST_F(URLCacheDownloads, CredentialsNeverReachErrorTextsOrTheLog)
{
    static QStringList logged;
    logged.clear();
    quorvel_log_client->setSink([](int, const QByteArray& line) { logged << QString::fromUtf8(line); }, true);
    QuorvelTest::TestHTTPServer* closed = new QuorvelTest::TestHTTPServer;
    const int closedPort = closed->port();
    delete closed;
    const QString withCredentials[] = {
        QStringLiteral("http://alice:s3cret@127.0.0.1:%1/missing").arg(m_server.port()),
        QStringLiteral("http://alice:s3cret@127.0.0.1:%1/x").arg(closedPort),
    };
    for (const QString& text : withCredentials) {
        platform::Error error;
        EXPECT_TRUE(lookUp(url(text), true, &error).isNull());
        ASSERT_FALSE(error.isNull());
        EXPECT_FALSE(error.description().contains("s3cret")) << error.description().toStdString();
        EXPECT_FALSE(error.description().contains("alice")) << error.description().toStdString();
    }
    quorvel_log_client->setSink(nullptr, true);
    for (const QString& line : std::as_const(logged))
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

TEST_F(URLCacheDownloads, TwentyThreadsShareOneDownloadPerURL)
{
    const QByteArray paths[] = {"/0.dtd", "/1.dtd", "/2.dtd", "/3.dtd"};
    for (const QByteArray& p : paths)
        m_server.setAnswer(p, delayed(HTTPAnswer::text("text of " + p), 200ms));
    std::atomic<int> answered = 0, wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 20; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                const QByteArray& p = paths[(t + i) % 4];
                // Some callers start with a non-blocking look, as the parser does.
                if (t % 3 == 0)
                    lookUp(at(p.constData()), false);
                const QString text = lookUp(at(p.constData()), true);
                ++(text == QString::fromLatin1("text of " + p) ? answered : wrong);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(answered, 80);
    EXPECT_EQ(wrong, 0);
    for (const QByteArray& p : paths)
        EXPECT_EQ(m_server.requestCount(p), 1) << p.constData();
    QuorvelTest::processEventsUntil([] { return false; }, 100ms);  // deliver the queued notifications
}

TEST_F(URLCacheDownloads, ASlowServerDoesNotStallOtherLookups)
{
    m_server.setAnswer("/slow", delayed(HTTPAnswer::text("slow"), 1500ms));
    m_server.setAnswer("/fast", HTTPAnswer::text("fast"));
    std::atomic<bool> slowDone = false;
    std::thread slow([&] {
        EXPECT_EQ(lookUp(at("/slow"), true), "slow");
        slowDone = true;
    });
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_server.requestCount("/slow") == 1; }));
    EXPECT_EQ(lookUp(at("/fast"), true), "fast");
    m_cache->setCachedObjectForURL(QStringLiteral("stored"), url(QStringLiteral("http://example.org/s")));
    EXPECT_EQ(m_cache->allURLs().size(), 3);
    EXPECT_FALSE(slowDone);  // everything above ran while the slow download was waiting
    slow.join();
}

TEST_F(URLCacheDownloads, ADownloadOvertakenByAnInvalidationDoesNotStoreItsStaleText)
{
    m_server.setAnswer("/doc.xsd", delayed(HTTPAnswer::text("old"), 500ms));
    const URL u = at("/doc.xsd");
    EXPECT_TRUE(lookUp(u, false).isNull());
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_server.requestCount("/doc.xsd") == 1; }));
    m_server.setAnswer("/doc.xsd", HTTPAnswer::text("new"));
    m_cache->invalidateCachedObjectForURL(u);
    EXPECT_EQ(lookUp(u, true), "new");
    // The first download ends meanwhile and is dropped.
    QuorvelTest::processEventsUntil([] { return false; }, 800ms);
    EXPECT_EQ(m_cache->cachedObjectForURL(u), "new");
    EXPECT_EQ(m_server.requestCount("/doc.xsd"), 2);
}
