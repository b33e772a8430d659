// The window's half of the exchange, driven through a fake window with the real coordinator
// on its thread, over real documents.
#include "MarkupExchangeTestSupport.h"

#include "app/Markup/QVMarkupThread.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace MarkupExchangeTest;
using std::chrono::milliseconds;

// The exchange runs its real thread while this fixture plays the window's side. start() sets the
// window up and begins recording handled replies, and the wait helpers run the event loop so that
// those replies can arrive. Anything a test expects from the thread therefore needs such a wait
// before it is checked.
class MarkupExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { setUpXMLLibrary(); }
    void TearDown() override
    {
        // The exchange is null when a test ends before start(). A test that has already shut down
        // reaches this call a second time, which does nothing more.
        if (m_exchange)
            m_exchange->shutdown();
    }

    // Fills in the window before the exchange exists, because the exchange requests its first
    // markup by itself once its thread has checked in. No events are processed between
    // construction and the connect, so the recording misses no reply.
    void start(const QString& text, const platform::URL& url = platform::URL(), bool fullMarkup = true)
    {
        m_window.text = text;
        m_window.url = url;
        m_exchange = std::make_unique<QVMarkupExchange>(&m_window);
        m_exchange->setFullMarkupEnabled(fullMarkup);
        QObject::connect(m_exchange.get(), &QVMarkupExchange::replyHandled, [this](qint32 type, bool applied) {
            if (type != QVMessageTypeProgressNotification)
                m_replies.emplace_back(type, applied);
        });
    }
    // Waits until `count` replies (progress not counted) were handled.
    bool waitForReplies(size_t count, milliseconds timeout = milliseconds(20000))
    {
        // Returns as soon as the count is reached, so later replies may still be on their way.
        // Tests that check an exact list of replies call settle() afterwards.
        return QuorvelTest::processEventsUntil([&] { return m_replies.size() >= count; }, timeout);
    }
    // Lets the thread run on for a while, to show that nothing more arrives.
    static void settle(milliseconds time = milliseconds(300))
    {
        // The condition is never true, so the whole time is spent processing events and the result
        // says nothing.
        QuorvelTest::processEventsUntil([] { return false; }, time);
    }
    // Types in the order they were handled, whether or not the reply was applied: 3 is a markup, 5
    // a validation and 7 a schema derivation.
    std::vector<qint32> replyTypes() const
    {
        std::vector<qint32> types;
        for (const auto& reply : m_replies)
            types.push_back(reply.first);
        return types;
    }

    // Declared before the exchange, which holds a pointer to it, so that it is destroyed after the
    // exchange.
    FakeWindow m_window;
    std::unique_ptr<QVMarkupExchange> m_exchange;
    // Pairs of reply type and whether the result was applied. Refused replies are recorded too, so
    // counts and indexes cover both kinds.
    std::vector<std::pair<qint32, bool>> m_replies;
};

TEST_F(MarkupExchangeTest, GrammarLessDocumentGetsMarkupThenDerivedSpecificationThenValidation)
{
    // Well-formed text with neither a DTD nor a schema, so a specification has to be derived from
    // the document before it can be validated.
    start(QStringLiteral("<?xml version=\"1.0\"?>\n<list><item n=\"1\">a</item><item n=\"2\">b</item></list>\n"));
    EXPECT_FALSE(m_exchange->hasCoordinator());  // no request before the check-in
    ASSERT_TRUE(waitForReplies(3));
    settle();
    // Markup, derivation, validation. The settle() before this gives a fourth, unwanted reply time
    // to show up.
    EXPECT_EQ(replyTypes(), (std::vector<qint32>{3, 7, 5}));
    EXPECT_EQ(m_window.events, (QStringList{QStringLiteral("markup"),
                                            QStringLiteral("specification QVXMLSpecificationW3XMLSchema"),
                                            QStringLiteral("valid")}));
    ASSERT_TRUE(m_window.xml);
    // Nothing has changed the text since the request, so the installed result still carries the
    // current version.
    EXPECT_EQ(m_window.xml->version(), m_exchange->documentVersion());
    EXPECT_FALSE(m_exchange->fullMarkupRequired());
    // Progress was shown while it ran, and the spinner is hidden at the end.
    EXPECT_TRUE(m_window.progress.contains(QStringLiteral("0/5")));
    EXPECT_EQ(m_window.shownStages, 0);
    EXPECT_EQ(m_window.progress.back(), QStringLiteral("0/0"));
}

TEST_F(MarkupExchangeTest, DocumentWithParseErrorGetsOnlyItsMarkupAndNoDerivation)
{
    Captures captures;
    // The a element is still open when r is closed, so the text is not well-formed and the first
    // markup ends with a parse error.
    start(QStringLiteral("<r><a>text</r>"));
    ASSERT_TRUE(waitForReplies(1));
    settle();
    EXPECT_EQ(replyTypes(), std::vector<qint32>{3});
    EXPECT_FALSE(m_window.xml->documentParseError().isNull());
    EXPECT_TRUE(m_window.hasDocumentParseErrors());
    // A document with parse errors never asks for a derivation.
    m_exchange->deriveDocumentSchema();
    // Gives a wrongly sent derivation time to answer; the list must still hold just the markup
    // reply from the start.
    settle();
    EXPECT_EQ(replyTypes(), std::vector<qint32>{3});
}

TEST_F(MarkupExchangeTest, ValidationThatMeetsAParseErrorLeadsToAFullMarkup)
{
    start(QStringLiteral("<r><a/></r>"));
    // Waiting for all three opening replies puts the validation reply requested below at index 3.
    ASSERT_TRUE(waitForReplies(3));
    // An edit taken for harmless (only a validation follows) broke the text.
    m_window.text = QStringLiteral("<r><a/><</r>");
    m_exchange->validateDocument();
    // The first installed result came from start(). The second can only follow from the validation
    // reply, as the test itself asks for no markup.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_window.installed.size() == 2; }));
    EXPECT_EQ(replyTypes()[3], QVMessageTypeValidationResponse);
    EXPECT_EQ(m_window.installed.back().second, m_window.text);
    EXPECT_FALSE(m_window.xml->documentParseError().isNull());
}

TEST_F(MarkupExchangeTest, DocumentWithADTDIsValidatedAgainstIt)
{
    const QString path = QuorvelTest::dataPath(QStringLiteral("grammar/docbook45-invalid.xml"));
    // The text is passed together with the URL of the file it came from, so relative identifiers
    // in it have a folder to be resolved against.
    start(fixtureText(QStringLiteral("grammar/docbook45-invalid.xml")), platform::URL::fileURLWithPath(path));
    ASSERT_TRUE(waitForReplies(2));
    settle();
    // No 7 between the two: the DTD supplies the specification, so no derivation takes place.
    EXPECT_EQ(replyTypes(), (std::vector<qint32>{3, 5}));
    EXPECT_EQ(m_window.events, (QStringList{QStringLiteral("markup"), QStringLiteral("specification QVXMLSpecificationDTD"),
                                            QStringLiteral("invalid")}));
    EXPECT_TRUE(m_window.documentHasDTDOrSchema());
    // The edit hook's follow-up for such a document is a validation, never a derivation.
    m_exchange->scheduleDocumentValidationOrSchemaDerivation();
    EXPECT_TRUE(m_exchange->validationTimer());
    EXPECT_FALSE(m_exchange->schemaDerivationTimer());
}

TEST_F(MarkupExchangeTest, UntitledDocumentHasNoBaseURL)
{
    // Relative to nothing: never the working folder, never a name made from a window title.
    start(QStringLiteral("<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>"));
    // One reply is enough to wait for, because a parse error in the markup would mean that no
    // validation follows. settle() leaves time for the validation in the other case.
    ASSERT_TRUE(waitForReplies(1));
    settle();
    ASSERT_TRUE(m_window.xml);
    // The missing DTD may be reported by the parse or by the validation, so the error is taken
    // from whichever has one.
    const platform::Error& error =
        m_window.xml->documentParseError().isNull() ? m_window.validationErrors : m_window.xml->documentParseError();
    ASSERT_FALSE(error.isNull());
    // The system identifier appears just as written in the text, with no folder put in front of
    // it.
    EXPECT_TRUE(error.description().contains(QStringLiteral("Invalid System ID \"r.dtd\"")))
        << error.description().toStdString();
}

TEST_F(MarkupExchangeTest, StaleRepliesChangeNothing)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    const QStringList events = m_window.events;
    const qint64 version = m_exchange->documentVersion();

    // A result made by hand for version - 1, as if the text had been edited while the thread was
    // still working on it.
    auto old = std::make_shared<QVXML>();
    old->markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<old/>"), platform::URL(), nullptr, version - 1,
                                                     nullptr);
    m_exchange->handlePortMessage({1, nullptr, QVMessage::markupResponseMessageWithXML(old)});
    m_exchange->handlePortMessage(
        {1, nullptr,
         QVMessage::validationResponseMessageWithXMLSpecificationErrorDocumentVersion(
             nullptr, platform::errorWithDescription(QStringLiteral("d"), 1, QStringLiteral("bad")), version - 1)});
    // This one is for version + 1. A reply must match the current version exactly, so one that is
    // too new is refused like one that is too old.
    m_exchange->handlePortMessage(
        {1, nullptr,
         QVMessage::schemaDerivationResponseMessageWithXMLSpecificationErrorDocumentVersion(m_window.specification, {},
                                                                                           version + 1)});
    EXPECT_EQ(m_window.events, events);
    EXPECT_EQ(m_window.installed.size(), 1u);
    // Three replies from the start and three delivered by hand. handlePortMessage() reports them
    // before it returns, so no wait is needed, and indexes 3 to 5 are the refused ones.
    ASSERT_EQ(m_replies.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_FALSE(m_replies[i].second);
}

TEST_F(MarkupExchangeTest, FullMarkupOffDropsResultsButTheSpinnerEndsHidden)
{
    start(QStringLiteral("<r><a/></r>"), platform::URL(), false);
    // The thread still answers all three requests with full markup off; the results are dropped on
    // the window's side when the replies are handled.
    ASSERT_TRUE(waitForReplies(3));
    settle();
    for (const auto& reply : m_replies)
        EXPECT_FALSE(reply.second);
    EXPECT_TRUE(m_window.events.isEmpty());
    EXPECT_TRUE(m_window.progress.contains(QStringLiteral("1/5")));  // progress still shows
    EXPECT_EQ(m_window.shownStages, 0);                             // and goes away
    EXPECT_EQ(m_window.progress.back(), QStringLiteral("0/0"));
}

TEST_F(MarkupExchangeTest, ProgressDisplaysFilterRepeatsOnlyForTheThread)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    m_window.progress.clear();
    // The second 1/5 and the second 0/0 repeat the step before them and are dropped, which leaves
    // 1/5, 0/-1 and 0/0. Equal stages with a different total, as in 0/-1 and 0/0, are not repeats.
    const std::pair<double, double> steps[] = {{1, 5}, {1, 5}, {0, -1}, {0, 0}, {0, 0}};
    for (const auto& [stage, stages] : steps)
        m_exchange->asynchronousActivityDidProgressToStageOf(stage, stages);
    EXPECT_EQ(m_window.progress, (QStringList{"1/5", "0/-1", "0/0"}));
    // The synchronous display passes repeats on, so 2/4 arrives twice.
    m_exchange->synchronousActivityDidProgressToStageOf(2, 4);
    m_exchange->synchronousActivityDidProgressToStageOf(2, 4);
    m_exchange->setSynchronousActivityLabel(QStringLiteral("Indenting"));
    EXPECT_EQ(m_window.synchronous, (QStringList{"2/4", "2/4", "label Indenting"}));
}

TEST_F(MarkupExchangeTest, UnknownReplyTypeIsLoggedAndIgnored)
{
    Captures captures;
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    const QStringList events = m_window.events;
    // Type 42 has no handler. It is still reported through replyHandled, as not applied.
    m_exchange->handlePortMessage({1, nullptr, std::make_shared<QVMessage>(42)});
    EXPECT_TRUE(captures.log().contains(QStringLiteral("unknown message type (42)!")));
    EXPECT_EQ(m_window.events, events);
    EXPECT_EQ(m_replies.back(), (std::pair<qint32, bool>{42, false}));
}

TEST_F(MarkupExchangeTest, RequestDelaysFollowTheTextLengthAndTheCompletionPopUp)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    struct Case {
        qsizetype length;
        bool completing;
        int milliseconds;
    };
    // Length alone gives 0, 200 and 250 milliseconds. The last two cases share a length and differ
    // in the pop-up, which lifts the delay from 250 to 1000.
    const Case cases[] = {{40000, false, 0}, {100000, false, 200}, {200000, false, 250}, {200000, true, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        m_window.text = QString(c.length, QLatin1Char('x'));
        m_window.completing = c.completing;
        m_exchange->scheduleDocumentMarkup();
        m_exchange->scheduleDocumentValidation();
        ASSERT_TRUE(m_exchange->markupTimer());
        EXPECT_EQ(m_exchange->markupTimer()->interval(), c.milliseconds);
        EXPECT_EQ(m_exchange->validationTimer()->interval(), c.milliseconds);
        // Both timers are cancelled so that the next case starts new ones with its own interval.
        m_exchange->safelyCancelDocumentMarkupTimer();
        m_exchange->safelyCancelDocumentValidationTimer();
        EXPECT_FALSE(m_exchange->markupTimer());
    }
    // A request due while the pop-up is open waits for it instead, without raising... anything
    // but the version.
    m_window.completing = true;
    const qint64 version = m_exchange->documentVersion();
    m_exchange->markupDocument();
    m_exchange->deriveDocumentSchema();
    // The two postponed requests together raise the version by one, not by two.
    EXPECT_EQ(m_exchange->documentVersion(), version + 1);
    ASSERT_TRUE(m_exchange->markupTimer());
    EXPECT_EQ(m_exchange->markupTimer()->interval(), 1000);
    ASSERT_TRUE(m_exchange->schemaDerivationTimer());
    m_window.completing = false;
    m_window.text = QStringLiteral("<r><b/></r>");
    // Input-method text pending: the version rises, nothing is requested.
    m_window.markedText = true;
    // Drops the timers left by the pop-up part, so that what follows depends on the pending
    // input-method text alone.
    m_exchange->safelyCancelDocumentMarkupTimer();
    m_exchange->safelyCancelDocumentSchemaDerivationTimer();
    m_exchange->markupDocument();
    settle();
    EXPECT_EQ(m_window.installed.size(), 1u);
}

TEST_F(MarkupExchangeTest, RepliesWaitWhileAModalDialogIsOpen)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The dialog must really be the active modal widget before the markup is requested, or the
    // reply could be handled before the dialog holds it back.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
    m_window.text = QStringLiteral("<r><a/></r>");
    m_exchange->markupDocument();
    settle(milliseconds(600));
    // Still just the result from the start, although the thread has had 600 milliseconds to
    // answer.
    EXPECT_EQ(m_window.installed.size(), 1u);
    dialog.close();
    // No new request is made after closing: the held reply is handled now, and its version is
    // still current.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_window.installed.size() == 2; }));
    EXPECT_EQ(m_window.installed.back().second, m_window.text);
}

TEST_F(MarkupExchangeTest, AutomaticMarkupSwitches)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    m_window.events.clear();
    const qint64 version = m_exchange->documentVersion();
    m_exchange->disableAutomaticMarkup();
    EXPECT_FALSE(m_exchange->automaticMarkupEnabled());
    // Switching off raises the version by itself, so replies to earlier requests no longer match
    // and are refused.
    EXPECT_EQ(m_exchange->documentVersion(), version + 1);
    m_window.text = QStringLiteral("<r>changed</r>");
    m_exchange->noteTextChanged();
    EXPECT_TRUE(m_exchange->fullMarkupRequired());
    // Switched on with a markup now: the text is marked up on this thread at once.
    m_exchange->enableAutomaticMarkup(true);
    EXPECT_TRUE(m_exchange->automaticMarkupEnabled());
    EXPECT_FALSE(m_exchange->fullMarkupRequired());
    // No events were processed since the list was cleared, so these entries were made directly by
    // the calls above and not by replies from the thread.
    EXPECT_EQ(m_window.events,
              (QStringList{"cache emptied", "cache emptied", "markup", "preview", "valid"}));
    EXPECT_EQ(m_window.installed.back(), (std::pair<qint64, QString>{m_exchange->documentVersion(), m_window.text}));
    // The derivation is not part of the immediate markup; it is left to a timer.
    EXPECT_TRUE(m_exchange->schemaDerivationTimer());
}

TEST_F(MarkupExchangeTest, ShutdownEndsTheThreadInOrderWithItsLogLines)
{
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    // Leaves a timer pending, so that shutdown has one to cancel.
    m_exchange->scheduleDocumentValidation();
    QPointer<QThread> thread = m_exchange->markupThread();
    const qint64 version = m_exchange->documentVersion();
    // Created after the opening replies, and it clears earlier captures, so the log holds the
    // lines of the shutdown alone.
    Captures captures;
    m_exchange->shutdown();
    EXPECT_TRUE(thread.isNull());  // joined and deleted
    // With the version raised, a reply made for the old one can no longer be applied.
    EXPECT_GT(m_exchange->documentVersion(), version);
    EXPECT_FALSE(m_exchange->validationTimer());
    EXPECT_EQ(captures.log(), (QStringList{"starting...", "done."}));
    EXPECT_EQ(m_window.events.mid(m_window.events.size() - 2), (QStringList{"will shut down", "did shut down"}));
    m_exchange->shutdown();  // once only
    EXPECT_EQ(captures.log().size(), 2);
}

TEST_F(MarkupExchangeTest, ShutdownBeforeTheCheckInDoesNotHang)
{
    Captures captures;
    start(QStringLiteral("<r/>"));
    // No events have run since start(), so the thread's check-in has not been handled yet and the
    // exchange has no coordinator to ask for an end.
    m_exchange->shutdown();
    EXPECT_EQ(m_exchange->markupThread(), nullptr);
    EXPECT_FALSE(captures.log().join(u'\n').contains(QStringLiteral("still busy")));
}

TEST_F(MarkupExchangeTest, DeadThreadIsStartedAgainOnceAndReported)
{
    Captures captures;
    start(QStringLiteral("<r/>"));
    ASSERT_TRUE(waitForReplies(3));
    m_exchange->markupThread()->exit();  // the thread's loop ends without a shutdown request
    // The test requests nothing here: the second result comes from the markup that the replacement
    // thread brings with it.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_window.installed.size() == 2; }));
    EXPECT_EQ(m_exchange->markupThreadRestartCount(), 1);
    EXPECT_EQ(captures.internalErrors().size(), 1);

    m_exchange->markupThread()->exit();
    // A second death brings no replacement. The thread pointer becomes null, the restart count
    // stays at 1, and a second error is reported.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return m_exchange->markupThread() == nullptr; }));
    EXPECT_EQ(m_exchange->markupThreadRestartCount(), 1);
    ASSERT_EQ(captures.internalErrors().size(), 2);
    EXPECT_TRUE(captures.internalErrors().back().contains(QStringLiteral("QVDocumentWindowController")));
    // Requests now go nowhere, and nothing retries.
    m_exchange->markupDocument();
    settle();
    EXPECT_EQ(m_window.installed.size(), 2u);
    EXPECT_FALSE(m_exchange->hasCoordinator());
}

}  // namespace
