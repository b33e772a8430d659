/*
 * Feeds one worker thread from a locked queue: async() appends and wakes it, sync() waits on a
 * promise fulfilled after the work, and the destructor joins once the queue has drained.
 */
#include "platform/SerialQueue.h"

#include <future>

namespace platform {

// m_thread is declared last, so the members run() uses exist before the worker starts.
SerialQueue::SerialQueue() : m_thread([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    std::promise<void> done;
    async([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            // An empty queue here means stopping, so pending work still runs first.
            if (m_work.empty())
                return;
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        // Called without the lock, so the work itself can call async().
        next();
    }
}

}  // namespace platform
