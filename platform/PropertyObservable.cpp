/*
 * Keeps observers under a lock and routes both kinds of announcement through announce(), which
 * picks the matching ones and then calls them.
 */
#include "platform/PropertyObservable.h"

#include <algorithm>

namespace platform {

PropertyObservable::Token PropertyObservable::addObserverForKey(const QString& key, Callback callback, bool wantsPrior)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Token token = m_nextToken++;
    m_observers.push_back(std::make_shared<Observer>(Observer{token, key, std::move(callback), wantsPrior}));
    return token;
}

// Tokens count up from 1, so an already removed one matches nothing and changes nothing.
void PropertyObservable::removeObserver(Token token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_observers, [token](const auto& o) { return o->token == token; });
}

void PropertyObservable::willChangeValueForKey(const QString& key) { announce(key, true); }
void PropertyObservable::didChangeValueForKey(const QString& key) { announce(key, false); }

void PropertyObservable::announce(const QString& key, bool prior)
{
    // Shared pointers keep the picked observers alive once the lock is released, so a callback may
    // add or remove observers; one removed meanwhile is still called in this round.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& o : m_observers)
            if (o->key == key && (!prior || o->wantsPrior))
                targets.push_back(o);
    }
    for (const auto& o : targets)
        o->callback(key, prior);
}

}  // namespace platform
