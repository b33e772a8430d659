/*
 * Exercises the ways work and news reach their receivers: notifications filtered by name and
 * sender, calls passed to the main thread, property observers and a serial queue. Deliveries to
 * the main thread wait in its event loop, so the tests that post from a worker must run that loop
 * before they can see a result. The notification tests share the default center and therefore
 * remove their observers before they end.
 */
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyObservable.h"
#include "platform/SerialQueue.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, FiltersByNameAndSender)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int a = 0, b = 0;
    int senderA = 0, senderB = 0;
    auto t1 = center.addObserver(QStringLiteral("N"), &senderA, [&](const Notification&) { ++a; });
    // A null sender accepts posts from any sender, so this one hears both "N" posts while the
    // first hears only that of senderA.
    auto t2 = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification& n) {
        ++b;
        EXPECT_EQ(n.userInfo.value(QStringLiteral("k")).toInt(), 1);
    });
    center.post(QStringLiteral("N"), &senderA, {{QStringLiteral("k"), 1}});
    center.post(QStringLiteral("N"), &senderB, {{QStringLiteral("k"), 1}});
    center.post(QStringLiteral("Other"), &senderA);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    center.removeObserver(t1);
    center.removeObserver(t2);
    // This post carries no userInfo, so the second observer, if still registered, would fail its
    // check for k.
    center.post(QStringLiteral("N"), &senderA);
    EXPECT_EQ(a, 1);
}

TEST(NotificationCenter, MainThreadObserversHearPostsFromOtherThreadsOnTheMainThread)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QThread* heardOn = nullptr;
    // The last argument asks for delivery on the main thread, whichever thread posts.
    auto token = center.addObserver(QStringLiteral("Loaded"), nullptr,
                                    [&](const Notification&) { heardOn = QThread::currentThread(); }, true);
    std::thread poster([&] { center.post(QStringLiteral("Loaded"), nullptr); });
    // Joining first means the post is complete, so a null heardOn shows that delivery waits for
    // the event loop, not that the post is late.
    poster.join();
    EXPECT_EQ(heardOn, nullptr);  // queued, not yet delivered
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return heardOn != nullptr; }));
    EXPECT_EQ(heardOn, QThread::currentThread());
    center.removeObserver(token);
}

TEST(NotificationCenter, RemovedObserverMissesQueuedDelivery)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int heard = 0;
    auto token = center.addObserver(QStringLiteral("Late"), nullptr, [&](const Notification&) { ++heard; }, true);
    std::thread([&] { center.post(QStringLiteral("Late"), nullptr); }).join();
    // Removal comes after the post but before the event loop runs, so the delivery is already
    // queued and must be dropped when its turn comes.
    center.removeObserver(token);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

TEST(MainThread, BlockingPerformWaitsForTheMainThread)
{
    bool ran = false;
    bool ranOnMain = false;
    std::thread worker([&] {
        platform::performOnMainThread([&] {
            ran = true;
            ranOnMain = platform::isMainThread();
        }, true);
        // The call may return only after the work is done, which is why the worker can check the
        // flag at once.
        EXPECT_TRUE(ran);
    });
    // Events must be processed before the join: the worker waits for the main thread, and a main
    // thread already waiting in join would never run its work.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return ran; }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST(PropertyObservable, PriorAnnouncementsOnlyForObserversThatAskForThem)
{
    platform::PropertyObservable o;
    QStringList heard;
    o.addObserverForKey(QStringLiteral("x"), [&](const QString&, bool prior) { heard << (prior ? "1will" : "1did"); }, true);
    auto t = o.addObserverForKey(QStringLiteral("x"), [&](const QString&, bool prior) { heard << (prior ? "2will" : "2did"); });
    o.willChangeValueForKey(QStringLiteral("x"));
    o.didChangeValueForKey(QStringLiteral("x"));
    o.removeObserver(t);
    // The calls add "1will", then "1did" and "2did", and after the removal "1did" alone.
    o.didChangeValueForKey(QStringLiteral("x"));
    EXPECT_EQ(heard, (QStringList{"1will", "1did", "2did", "1did"}));
}

TEST(SerialQueue, RunsWorkInOrder)
{
    std::vector<int> order;
    {
        platform::SerialQueue q;
        for (int i = 0; i < 100; ++i)
            q.async([&order, i] { order.push_back(i); });
        // Empty work run synchronously returns only after the 100 items queued before it, so the
        // size can be read without a lock.
        q.sync([] {});
        EXPECT_EQ(order.size(), 100u);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}
