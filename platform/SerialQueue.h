// Runs submitted work one item at a time, in order, on a worker thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class SerialQueue {
public:
    SerialQueue();
    // Finishes the queued work, then stops the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> work);
    // Runs `work` on the queue and waits for it; must not be called from the queue itself.
    void sync(const std::function<void()>& work);

private:
    void run();

    std::mutex m_mutex;  // guards m_work and m_stopping
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace platform
