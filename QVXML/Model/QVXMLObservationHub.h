// Change announcements of model nodes, one hub per document (and one process-wide hub for
// nodes outside any document), so that a node costs nothing to be observable: the hub keeps
// the observers of the few nodes that have any, keyed by node identity.
//
// Observers hear "will change" (prior, when they asked for it) and "did change" of a key
// synchronously on the announcing thread. The hub's lock is never held while an observer
// runs. An entry whose node is gone is dropped when it is next met.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>

class QVXMLObservationHub {
public:
    using Observer = std::function<void(const QString& key, bool prior)>;
    using Token = quint64;

    QVXMLObservationHub() = default;
    QVXMLObservationHub(const QVXMLObservationHub&) = delete;
    QVXMLObservationHub& operator=(const QVXMLObservationHub&) = delete;
    ~QVXMLObservationHub();

    // The hub of nodes that belong to no document.
    static QVXMLObservationHub& detachedNodesHub();
    // False while no hub of the process has an observer: announcing is then free.
    static bool anyObservers() { return s_observerCount.load(std::memory_order_relaxed) > 0; }

    Token addObserver(const QVXMLNodePtr& node, const QString& key, Observer observer, bool wantsPrior);
    // False when this hub has no observer with that token.
    bool removeObserver(Token token);
    void announce(const QVXMLNode* node, const QString& key, bool prior);

private:
    struct Registration {
        Token token;
        QString key;
        Observer observer;
        bool wantsPrior;
    };
    struct Entry {
        QVXMLWeakRef<QVXMLNode> node;  // tells a live node from a new one at the same address
        std::vector<std::shared_ptr<Registration>> registrations;
    };
    void dropEntry(std::unordered_map<const QVXMLNode*, Entry>::iterator it);

    std::mutex m_mutex;  // guards m_entries
    std::unordered_map<const QVXMLNode*, Entry> m_entries;

    static std::atomic<qint64> s_observerCount;
    static std::atomic<Token> s_nextToken;
};
