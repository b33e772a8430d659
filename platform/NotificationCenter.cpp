/*
 * Hands a posted notification to the observers whose name and sender filters match. Each post
 * copies the matching observers under the mutex and calls them after releasing it, so a callback
 * may add or remove observers, or post again, without deadlock. Observers are shared with those
 * copies and with queued calls, and their alive flag tells both about a removal.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static auto* center = new NotificationCenter;  // outlives static destruction
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* sender, Callback callback,
                                                          bool onMainThread)
{
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->sender = sender;
    observer->callback = std::move(callback);
    observer->onMainThread = onMainThread;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Numbered under the lock, so that concurrent callers get different tokens.
    observer->token = m_nextToken++;
    m_observers.push_back(observer);
    return observer->token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_observers, [token](const std::shared_ptr<Observer>& o) {
        if (o->token != token)
            return false;
        // Erasing alone would not reach a post that has already copied its targets.
        o->alive = false;
        return true;
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // An observer added by a callback during this delivery is not in the copy and first hears a
    // later post.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& o : m_observers)
            if ((o->name.isEmpty() || o->name == notification.name) && (!o->sender || o->sender == notification.sender))
                targets.push_back(o);
    }
    const bool onMain = isMainThread();
    for (const auto& o : targets) {
        if (o->onMainThread && !onMain) {
            // Captured by value, as the call may run after post has returned; the sender inside
            // remains a bare address.
            performOnMainThreadLater([o, notification] {
                if (o->alive)
                    o->callback(notification);
            });
        } else if (o->alive) {
            o->callback(notification);
        }
    }
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    post(Notification{name, sender, userInfo});
}

void NotificationCenter::postOnMainThread(const Notification& notification, bool waitUntilDone)
{
    // Captures `this`, so the center must outlive the queued call; the default one is never
    // deleted.
    performOnMainThread([this, notification] { post(notification); }, waitUntilDone);
}

}  // namespace platform
