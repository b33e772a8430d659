// The notifications a window listens to, tied to its lifetime: each observer is called on the
// main thread (posts from other threads are re-sent there without waiting) and removed when
// the holder goes, so a late notification never reaches a closed window.
//
// Main thread only (the callbacks run there whatever thread posts).
#pragma once

#include "platform/NotificationCenter.h"

#include <vector>

class QVNotificationObservers {
public:
    explicit QVNotificationObservers(platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter())
        : m_center(center)
    {
    }
    ~QVNotificationObservers() { removeAll(); }
    QVNotificationObservers(const QVNotificationObservers&) = delete;
    QVNotificationObservers& operator=(const QVNotificationObservers&) = delete;

    // `sender` null: any sender.
    void observe(const QString& name, const void* sender, platform::NotificationCenter::Callback callback)
    {
        m_tokens.push_back(m_center.addObserver(name, sender, std::move(callback), true));
    }
    void removeAll()
    {
        for (const auto token : m_tokens)
            m_center.removeObserver(token);
        m_tokens.clear();
    }
    size_t count() const { return m_tokens.size(); }

private:
    platform::NotificationCenter& m_center;
    std::vector<platform::NotificationCenter::Token> m_tokens;
};
