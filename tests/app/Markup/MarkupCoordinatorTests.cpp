// The markup thread seen from a test-owned window port: debounce per kind, shutdown, unknown
// messages, the thread's name and priority, and the schema check.
#include "MarkupExchangeTestSupport.h"

#include "QVXML/Model/QVXMLError.h"
#include "app/Markup/QVMarkupCoordinator.h"
#include "app/Markup/QVMarkupThread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace MarkupExchangeTest;

// One timer armed by the coordinator, with the name and nice value of the thread that armed it.
struct ArmedTimer {
    qint32 type;
    int milliseconds;
    QString threadName;
    int nice;
};

// Guards the list below: the hook appends to it on the markup thread while the test clears and
// reads it on its own.
std::mutex armedLock;
std::vector<ArmedTimer>& armedTimers()
{
    static std::vector<ArmedTimer> armed;
    return armed;
}

// A markup thread talking to a port of the test instead of a window.
class MarkupCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpXMLLibrary();
        {
            std::lock_guard<std::mutex> lock(armedLock);
            armedTimers().clear();
        }
        // Set before the thread starts, so that no timer is missed. The hook runs on the arming
        // thread, which is why it can ask for the current thread's name and nice value.
        QVMarkupCoordinator::setTimerArmedHookForTesting([](qint32 type, int milliseconds) {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            // Linux keeps a nice value for each thread, so the thread id makes this the markup
            // thread's value and not that of the process's main thread.
            const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
            std::lock_guard<std::mutex> lock(armedLock);
            armedTimers().push_back({type, milliseconds, QString::fromLatin1(name), nice});
        });
        // The port must be open before the thread starts, because the thread's first act is to
        // send its check-in there and it ends if that fails.
        m_port->open(&m_receiver, [this](const QVMarkupPortMessage& message) { m_received.push_back(message); });
        m_thread = std::make_unique<QVMarkupThread>(m_port, m_version, m_queue);
        m_thread->start();
        ASSERT_TRUE(QuorvelTest::processEventsUntil([this] { return !m_received.empty(); }));
        ASSERT_EQ(m_received.front().msgid, 0u);  // the check-in, carrying the thread's port
        m_threadPort = m_received.front().sendPort;
        ASSERT_TRUE(m_threadPort);
        // The check-in is dropped so that the tests see only what their own requests bring about.
        m_received.clear();
    }
    void TearDown() override
    {
        // A test may have shut the thread down already. Otherwise the request is queued first and
        // the empty send then wakes the thread to find it.
        if (m_thread->isRunning()) {
            m_queue->pushMessage(QVMessage::shutdownRequestMessage());
            m_threadPort->send({});
            m_thread->wait();
        }
        m_port->close();
        QVMarkupCoordinator::setTimerArmedHookForTesting(nullptr);
    }

    // Only queues the request; the caller must send to m_threadPort to wake the thread, which lets
    // several requests arrive in one wake-up. The request carries the version current at this
    // moment, so raising m_version later makes it stale.
    void push(qint32 type, const QString& text)
    {
        auto message = QVMessage::markupRequestMessageWithStringURLDocumentVersionDocumentFrameMapFrame(
            text, platform::URL(), m_version->load(), {}, {});
        // Every kind is built as a markup request and then retyped, so the kinds differ in nothing
        // but their type.
        message->setMessageType(type);
        m_queue->pushMessage(message);
    }
    // The message types in order of arrival. Progress notifications are left out, so the tests
    // need not know how many of them the work sends.
    std::vector<qint32> receivedTypes() const
    {
        std::vector<qint32> types;
        for (const auto& message : m_received) {
            if (message.message && message.message->messageType() != QVMessageTypeProgressNotification)
                types.push_back(message.message->messageType());
        }
        return types;
    }

    QObject m_receiver;
    std::shared_ptr<QVMarkupPort> m_port = QVMarkupPort::port();
    // Shared with the thread. The test plays the window's part and raises it to mark earlier
    // requests as out of date.
    std::shared_ptr<std::atomic<qint64>> m_version = std::make_shared<std::atomic<qint64>>(1);
    std::shared_ptr<QVMessageQueue> m_queue = std::make_shared<QVMessageQueue>();
    std::unique_ptr<QVMarkupThread> m_thread;
    std::shared_ptr<QVMarkupPort> m_threadPort;
    std::vector<QVMarkupPortMessage> m_received;
};

// The tags take 7 units, so a length of 40000 gives 39993 times "x". The length must be at least
// 7.
QString textOfLength(qsizetype length)
{
    return QStringLiteral("<r>") + QString(length - 7, QLatin1Char('x')) + QStringLiteral("</r>");
}

TEST_F(MarkupCoordinatorTest, DebouncesEachKindByLengthAndShutdownStopsPendingWork)
{
    // All in one wake-up: the shutdown (pushed last) is handled first, then each request arms
    // its timer, and none of them fires.
    push(QVMessageTypeMarkupRequest, textOfLength(1000000));
    push(QVMessageTypeValidationRequest, textOfLength(100000));
    push(QVMessageTypeSchemaDerivationRequest, textOfLength(40000));
    m_queue->pushMessage(QVMessage::shutdownRequestMessage());
    ASSERT_TRUE(m_threadPort->send({}));
    ASSERT_TRUE(m_thread->wait(5000));

    std::lock_guard<std::mutex> lock(armedLock);
    ASSERT_EQ(armedTimers().size(), 3u);
    // The reverse of the order pushed, as the newest message is taken first. The delays follow
    // from the lengths: 40000 units wait 0 ms, 100000 wait 200 ms, and 1000000 reach the limit of
    // 250 ms.
    const std::pair<qint32, int> expected[] = {
        {QVMessageTypeSchemaDerivationRequest, 0}, {QVMessageTypeValidationRequest, 200}, {QVMessageTypeMarkupRequest, 250}};
    // A higher nice value means a lower priority, so the markup thread must lie above the main
    // thread's value.
    const int mainNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(armedTimers()[i].type, expected[i].first);
        EXPECT_EQ(armedTimers()[i].milliseconds, expected[i].second);
        EXPECT_EQ(armedTimers()[i].threadName, QStringLiteral("quorvel.markup"));
        EXPECT_GT(armedTimers()[i].nice, mainNice);
    }
    // Delivers whatever may still be pending for the test's port; without this the list could be
    // empty merely because no events were processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_received.empty());  // no work ran: no progress, no response
    EXPECT_FALSE(m_threadPort->send({}));  // the thread's port closed with its coordinator
}

TEST_F(MarkupCoordinatorTest, DelayTable)
{
    // Delays in seconds: none below 50000 units, then the length divided by 500000, up to 0.25. So
    // 100000 gives 0.2, and 125000 is the first length here to reach the limit.
    const std::pair<qint64, double> cases[] = {{0, 0}, {40000, 0}, {49999, 0}, {50000, 0.1}, {100000, 0.2},
                                              {125000, 0.25}, {200000, 0.25}, {1000000, 0.25}};
    for (const auto& [length, delay] : cases) {
        SCOPED_TRACE(length);
        EXPECT_DOUBLE_EQ(QVMarkupCoordinator::debounceDelayForLength(length), delay);
        EXPECT_DOUBLE_EQ(QVMarkupExchange::requestDelayForLengthCompleting(length, false), delay);
        // While completing, the exchange waits a full second whatever the length.
        EXPECT_DOUBLE_EQ(QVMarkupExchange::requestDelayForLengthCompleting(length, true), 1.0);
    }
}

TEST_F(MarkupCoordinatorTest, BurstOfMarkupRequestsMarksUpTheNewestTextOnce)
{
    push(QVMessageTypeMarkupRequest, QStringLiteral("<a/>"));
    push(QVMessageTypeMarkupRequest, QStringLiteral("<b/>"));
    push(QVMessageTypeMarkupRequest, QStringLiteral("<c/>"));
    ASSERT_TRUE(m_threadPort->send({}));
    // Markup, then (no grammar) derivation and validation.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([this] { return receivedTypes().size() == 3; }));
    // The numbers are the response types for markup, derivation and validation, in the order they
    // must arrive.
    EXPECT_EQ(receivedTypes(), (std::vector<qint32>{3, 7, 5}));
    const auto markups = std::count_if(m_received.begin(), m_received.end(), [](const QVMarkupPortMessage& m) {
        return m.message && m.message->messageType() == QVMessageTypeMarkupResponse;
    });
    // One response for three requests: the two older texts are dropped, and the loop below checks
    // that "<c/>" was the one marked up.
    EXPECT_EQ(markups, 1);
    for (const auto& message : m_received) {
        if (message.message && message.message->messageType() == QVMessageTypeMarkupResponse) {
            EXPECT_EQ(message.message->XML()->attributedString()->string(), QStringLiteral("<c/>"));
        }
    }
}

TEST_F(MarkupCoordinatorTest, WorkStaleAtItsStartSendsNothing)
{
    push(QVMessageTypeMarkupRequest, QStringLiteral("<a/>"));
    // The queued request carries version 1 and the shared version is now 2. The validation request
    // pushed below reads 2 and so counts as current.
    m_version->fetch_add(1);  // the user typed after the request was made
    ASSERT_TRUE(m_threadPort->send({}));
    push(QVMessageTypeValidationRequest, QStringLiteral("<b/>"));  // current: answered
    ASSERT_TRUE(m_threadPort->send({}));
    ASSERT_TRUE(QuorvelTest::processEventsUntil([this] { return !receivedTypes().empty(); }));
    // The condition is never true, so this processes events for the full 200 ms and gives a
    // wrongly sent answer to the stale request time to show up.
    QuorvelTest::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(receivedTypes(), std::vector<qint32>{QVMessageTypeValidationResponse});
}

TEST_F(MarkupCoordinatorTest, UnknownMessageTypeIsLoggedAndIgnored)
{
    Captures captures;
    // A response type has no place in the thread's queue, which makes it a message the coordinator
    // does not know. Its number is the 5 in the log text.
    m_queue->pushMessage(std::make_shared<QVMessage>(QVMessageTypeValidationResponse));
    ASSERT_TRUE(m_threadPort->send({}));
    ASSERT_TRUE(QuorvelTest::processEventsUntil(
        [&] { return captures.log().contains(QStringLiteral("unknown message type (5)!")); }));
    // The thread goes on.
    push(QVMessageTypeValidationRequest, QStringLiteral("<r/>"));
    ASSERT_TRUE(m_threadPort->send({}));
    EXPECT_TRUE(QuorvelTest::processEventsUntil([this] { return !receivedTypes().empty(); }));
}

TEST_F(MarkupCoordinatorTest, ValidationOfATextThatDoesNotParseAsksForAFullMarkup)
{
    // The element "a" is never closed, so the text cannot be parsed. The answer then carries the
    // error and the wish for a full markup, but no specification.
    push(QVMessageTypeValidationRequest, QStringLiteral("<r><a></r>"));
    ASSERT_TRUE(m_threadPort->send({}));
    ASSERT_TRUE(QuorvelTest::processEventsUntil([this] { return !receivedTypes().empty(); }));
    const auto& response = m_received.back().message;
    EXPECT_EQ(response->messageType(), QVMessageTypeValidationResponse);
    EXPECT_TRUE(response->fullMarkupRequired());
    EXPECT_FALSE(response->error().isNull());
    EXPECT_EQ(response->XMLSpecification(), nullptr);
}

// Declared ahead because the next test uses it before its definition below.
std::vector<QString> problemKinds(const platform::Error& record);

TEST_F(MarkupCoordinatorTest, SchemaDocumentSentForDerivationIsAlsoCheckedAsASchema)
{
    push(QVMessageTypeSchemaDerivationRequest, fixtureText(QStringLiteral("grammar/broken.xsd")));
    ASSERT_TRUE(m_threadPort->send({}));
    ASSERT_TRUE(QuorvelTest::processEventsUntil([this] { return receivedTypes().size() == 2; }));
    // One derivation request brings two answers, first the derivation and then the validation that
    // holds the schema's problems.
    EXPECT_EQ(receivedTypes(), (std::vector<qint32>{7, 5}));
    const auto& validation = m_received.back().message;
    ASSERT_FALSE(validation->error().isNull());
    for (const QString& kind : problemKinds(validation->error()))
        EXPECT_TRUE(kind.startsWith(QStringLiteral("Schema "))) << kind.toStdString();
    // Both answers must refer to the same specification, the derivation's being the one before
    // last.
    EXPECT_EQ(validation->XMLSpecification(), m_received[m_received.size() - 2].message->XMLSpecification());
}

TEST(MarkupThreadTest, ThreadWhoseWindowIsGoneEndsByItself)
{
    setUpXMLLibrary();
    Captures captures;
    auto closed = QVMarkupPort::port();  // never opened: the window went before the check-in
    // The check-in cannot be delivered to a port that was never opened, so the thread logs this
    // and ends without any shutdown request. The wait is limited so that a thread that stayed
    // alive fails the test instead of hanging it.
    QVMarkupThread thread(closed, std::make_shared<std::atomic<qint64>>(0), std::make_shared<QVMessageQueue>());
    thread.start();
    EXPECT_TRUE(thread.wait(5000));
    EXPECT_TRUE(captures.log().contains(QStringLiteral("unable to send checkin message!")));
}

// The problems are errors nested in the record's user info, and their kinds are returned in the
// same order. A record without such a list gives an empty result.
std::vector<QString> problemKinds(const platform::Error& record)
{
    std::vector<QString> kinds;
    for (const QVariant& item : record.userInfo.value(QVValidationErrorKeyErrors).toList())
        kinds.push_back(item.value<platform::Error>().userInfo.value(QVValidationErrorKeyKind).toString());
    return kinds;
}

TEST(MarkupSchemaCheckTest, ReadsTheDecodedTextAsUTF8AndNamesProblemsByLevel)
{
    setUpXMLLibrary();
    const platform::URL url = platform::URL::URLWithString(QStringLiteral("file:///tmp/check.xsd"));
    // Declared Latin-1 but handed over decoded: read by the declaration, "é" would become two
    // characters, one of them not allowed in a name.
    const QString latin = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                         "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                         "<xs:element name=\"caf\u00e9\"/></xs:schema>");
    platform::Error error;
    EXPECT_TRUE(QVMarkupCoordinator::validateSchemaWithXMLURLError(latin, url, &error));
    EXPECT_TRUE(error.isNull()) << error.description().toStdString();

    // Well-formed XML whose type "xs:nope" does not exist in the schema namespace, so the failure
    // comes from the schema level and not from parsing.
    const QString broken = QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                          "<xs:element name=\"a\" type=\"xs:nope\"/></xs:schema>");
    EXPECT_FALSE(QVMarkupCoordinator::validateSchemaWithXMLURLError(broken, url, &error));
    ASSERT_FALSE(error.isNull());
    for (const QString& kind : problemKinds(error))
        EXPECT_EQ(kind, QStringLiteral("Schema Validation Error"));

    // A fresh error, so that the one left by the broken schema cannot satisfy the check. The text
    // stops inside its first tag and is not even XML.
    platform::Error notXML;
    EXPECT_FALSE(QVMarkupCoordinator::validateSchemaWithXMLURLError(QStringLiteral("<xs:schema"), url, &notXML));
    EXPECT_FALSE(notXML.isNull());
}

}  // namespace
