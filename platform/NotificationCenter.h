// Named notifications with a sender and a details dictionary, the stand-in for the
// platform's notification centre. Posting delivers synchronously on the posting thread;
// an observer registered with `onMainThread` is instead called on the main thread (queued
// when the post comes from another thread), so no window is touched off the main thread.
#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    const void* sender = nullptr;  // not owned; compared by address only
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // `name` empty: every name; `sender` null: every sender.
    Token addObserver(const QString& name, const void* sender, Callback callback, bool onMainThread = false);
    // After this returns the callback is not called again (queued deliveries are dropped).
    void removeObserver(Token token);

    void post(const Notification& notification);
    void post(const QString& name, const void* sender, const QVariantMap& userInfo = {});
    // Posts from the main thread: at once when called there, else queued (or waited for).
    void postOnMainThread(const Notification& notification, bool waitUntilDone = false);

private:
    struct Observer {
        Token token;
        QString name;
        const void* sender;
        Callback callback;
        bool onMainThread;
        std::atomic<bool> alive{true};
    };

    std::mutex m_mutex;  // guards m_observers; never held while a callback runs
    std::vector<std::shared_ptr<Observer>> m_observers;
    Token m_nextToken = 1;
};

}  // namespace platform
