#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <unistd.h>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Work queued for the main thread. It is handed over through this mutex rather than inside the
// queued call, so that the hand-off is visible to race checkers (Qt's own event queue locks are
// not); each queued call runs the oldest item, so items run in the order they were queued.
std::mutex& queueMutex()
{
    static auto* mutex = new std::mutex;  // outlives static destruction
    return *mutex;
}

std::deque<std::function<void()>>& queue()
{
    static auto* work = new std::deque<std::function<void()>>;
    return *work;
}

void runOldest()
{
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        if (queue().empty())
            return;
        work = std::move(queue().front());
        queue().pop_front();
    }
    work();
}

// Linux gives the process's first thread the process's own id.
bool isProcessMainThread()
{
    return gettid() == getpid();
}

void enqueue(QCoreApplication* app, std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        queue().push_back(std::move(work));
    }
    QMetaObject::invokeMethod(app, &runOldest, Qt::QueuedConnection);
}

}  // namespace

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void performOnMainThread(std::function<void()> work, bool waitUntilDone)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app && !waitUntilDone && !isProcessMainThread())
        return;
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    if (!waitUntilDone) {
        enqueue(app, std::move(work));
        return;
    }
    // Wait through our own promise, so the hand-back is as visible to race checkers as the
    // hand-over; an exception thrown by the work reaches the waiting caller.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    enqueue(app, [work = std::move(work), done] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.get();
}

void performOnMainThreadLater(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    enqueue(app, std::move(work));
}

}  // namespace platform
