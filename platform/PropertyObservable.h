// Change announcements of named properties, the stand-in for key-value observation.
// An object announces "will change" and "did change" around a change of a property; each
// observer registered for that key hears both (prior = true, then false), synchronously on
// the announcing thread, in the order of registration.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class PropertyObservable {
public:
    using Callback = std::function<void(const QString& key, bool prior)>;
    using Token = quint64;

    PropertyObservable() = default;
    PropertyObservable(const PropertyObservable&) = delete;
    PropertyObservable& operator=(const PropertyObservable&) = delete;
    virtual ~PropertyObservable() = default;

    // `wantsPrior`: the callback also hears the "will change" announcement.
    Token addObserverForKey(const QString& key, Callback callback, bool wantsPrior = false);
    void removeObserver(Token token);

    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);

private:
    struct Observer {
        Token token;
        QString key;
        Callback callback;
        bool wantsPrior;
    };
    void announce(const QString& key, bool prior);

    std::mutex m_mutex;  // guards m_observers; never held while a callback runs
    std::vector<std::shared_ptr<Observer>> m_observers;
    Token m_nextToken = 1;
};

}  // namespace platform
