/*
 * Runs a window's temporary message through its cycle of shown, fading out, fading in and idle,
 * watching the header field that the message borrows from the document's location. The fixture
 * opens a window for each test and shortens the durations; the tests then wait in the Qt event
 * loop, where the state changes take place.
 */
#include "WindowTestSupport.h"

#include "app/Window/QVTemporaryMessage.h"

#include <QLabel>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using State = QVTemporaryMessage::State;

// Short durations keep the tests quick; the proportions are the window's.
constexpr int Shown = 300;
constexpr int Fade = 100;

class TemporaryMessageTest : public WindowTest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        controller = &openWindow();
        controller->window()->show();
        message().setDurations({Shown, Fade});
    }
    QVTemporaryMessage& message() { return controller->temporaryMessage(); }
    QString field() const { return controller->documentHeaderDocumentPath()->text(); }
    bool waitForState(State state, int milliseconds = 3000)
    {
        return QTest::qWaitFor([&] { return message().state() == state; }, milliseconds);
    }

    QVDocumentWindowController* controller = nullptr;
};

TEST_F(TemporaryMessageTest, DefaultsAreOneAndAHalfSecondsWithHalfSecondFades)
{
    QVTemporaryMessage::Durations defaults;
    EXPECT_EQ(defaults.shownMilliseconds, 1500);
    EXPECT_EQ(defaults.fadeMilliseconds, 500);
}

TEST_F(TemporaryMessageTest, MessageFadesOutAndTheLocationFadesBackIn)
{
    message().display(QStringLiteral("Validated."));
    EXPECT_EQ(field(), "Validated.");
    EXPECT_EQ(controller->documentHeaderDocumentPath()->toolTip(), "Validated.");
    EXPECT_EQ(message().state(), State::Shown);
    // Stops 100 ms before the shown time ends, leaving room for a late timer while the state must
    // still be Shown.
    QTest::qWait(Shown - 100);
    EXPECT_EQ(message().state(), State::Shown);
    ASSERT_TRUE(waitForState(State::FadingOut));
    // The text changes between the two fades: the message stays through the fade out, and the
    // location is back once the fade in starts.
    EXPECT_EQ(field(), "Validated.");
    ASSERT_TRUE(waitForState(State::FadingIn));
    EXPECT_EQ(field(), "Untitled");
    ASSERT_TRUE(waitForState(State::Idle));
    EXPECT_EQ(message().opacity(), 1.0);
    // The location stays.
    QTest::qWait(Shown + 2 * Fade);
    EXPECT_EQ(field(), "Untitled");
}

TEST_F(TemporaryMessageTest, SecondMessageWhileShownRestartsTheFullTime)
{
    message().display(QStringLiteral("first"));
    // At 200 of 300 ms, a timer left over from the first message would start the fade about 100 ms
    // after the second, well under the bound checked below.
    QTest::qWait(Shown * 2 / 3);
    message().display(QStringLiteral("second"));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ASSERT_TRUE(waitForState(State::FadingOut));
    EXPECT_GE(sinceSecond.elapsed(), Shown - 20);
    EXPECT_EQ(field(), "second");
}

TEST_F(TemporaryMessageTest, MessageArrivingDuringTheFadeIsShownForItsFullTime)
{
    message().display(QStringLiteral("first"));
    ASSERT_TRUE(waitForState(State::FadingOut));
    message().display(QStringLiteral("second"));
    EXPECT_EQ(message().opacity(), 1.0);
    // The first message's fade would have ended by now; the second is still up.
    QTest::qWait(Fade + 100);
    EXPECT_EQ(message().state(), State::Shown);
    EXPECT_EQ(field(), "second");
    EXPECT_EQ(message().opacity(), 1.0);
    ASSERT_TRUE(waitForState(State::Idle));
    EXPECT_EQ(field(), "Untitled");
}

TEST_F(TemporaryMessageTest, DisplayFromAnotherThreadRunsOnTheMainThread)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        controller->displayTemporaryMessage(QStringLiteral("from a worker"));
        done = true;
    });
    // Waiting here keeps the main thread's events running. Joining at once would block that
    // thread, and work handed to it by the worker could not run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 3000));
    worker.join();
    EXPECT_EQ(field(), "from a worker");
}

}  // namespace
