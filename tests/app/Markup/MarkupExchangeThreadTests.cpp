// Typing while the markup thread's replies arrive: the version moves on every round, and only
// a result made from the text the window holds at that moment is ever installed.
#include "MarkupExchangeTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using namespace MarkupExchangeTest;

TEST(MarkupExchangeThreadTest, TypingWhileRepliesArriveAppliesNoStaleResult)
{
    setUpXMLLibrary();
    FakeWindow window;
    window.text = QStringLiteral("<r></r>");
    QVMarkupExchange exchange(&window);
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return !window.installed.empty(); }));

    // Each installed result must be of the current text: the version check is the only guard.
    std::vector<QString> mismatches;
    size_t checked = window.installed.size();
    const auto checkInstalled = [&] {
        for (; checked < window.installed.size(); ++checked) {
            if (window.installed[checked].first != exchange.documentVersion() ||
                window.xml->attributedString()->string() != window.text)
                mismatches.push_back(window.installed[checked].second);
        }
    };
    QObject::connect(&exchange, &QVMarkupExchange::replyHandled, [&](qint32 type, bool applied) {
        if (type == QVMessageTypeMarkupResponse && applied)
            checkInstalled();
    });

    for (int round = 0; round < 1000; ++round) {
        // A keystroke: the text changes, the version rises, a markup is asked for.
        window.text.insert(window.text.size() - 4, (round % 7 == 0) ? QStringLiteral("<a/>") : QStringLiteral("x"));
        exchange.noteTextChanged();
        exchange.markupDocument();
        // Sometimes the user pauses long enough for replies to arrive.
        QElapsedTimer pause;
        pause.start();
        const int wait = round % 5 == 0 ? 3 : 0;
        do
            QCoreApplication::processEvents();
        while (pause.elapsed() < wait);
    }
    const qint64 last = exchange.documentVersion();
    ASSERT_TRUE(QuorvelTest::processEventsUntil(
        [&] { return !window.installed.empty() && window.installed.back().first == last; },
        std::chrono::seconds(60)));
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " stale results installed";
    EXPECT_EQ(window.xml->attributedString()->string(), window.text);
    EXPECT_GT(window.installed.size(), 1u);
    exchange.shutdown();
}

}  // namespace
