/*
 * Keeps observers in a map keyed by node address and calls the matching ones when a change is
 * announced. The weak handle in an entry guards against address reuse: addObserver and announce
 * check it and drop an entry whose node has died. s_observerCount spans all hubs, so every path
 * that adds or discards registrations must adjust it, or anyObservers() would misreport.
 */
#include "QVXML/Model/QVXMLObservationHub.h"

#include <algorithm>

std::atomic<qint64> QVXMLObservationHub::s_observerCount{0};
std::atomic<QVXMLObservationHub::Token> QVXMLObservationHub::s_nextToken{1};

QVXMLObservationHub::~QVXMLObservationHub()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [node, entry] : m_entries)
        s_observerCount -= static_cast<qint64>(entry.registrations.size());
}

QVXMLObservationHub& QVXMLObservationHub::detachedNodesHub()
{
    static QVXMLObservationHub* hub = new QVXMLObservationHub;  // lives until exit
    return *hub;
}

QVXMLObservationHub::Token QVXMLObservationHub::addObserver(const QVXMLNodePtr& node, const QString& key,
                                                            Observer observer, bool wantsPrior)
{
    // The counter is shared by all hubs, so a token given out by one hub finds nothing in another.
    const Token token = s_nextToken++;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(node.get());
    if (it != m_entries.end() && it->second.node.lock() != node)
        dropEntry(it);  // a node that died at this address
    // Looks the node up afresh because dropEntry invalidates the iterator; a dropped or absent
    // entry is created empty here.
    Entry& entry = m_entries[node.get()];
    entry.node = node;
    entry.registrations.push_back(std::make_shared<Registration>(Registration{token, key, std::move(observer), wantsPrior}));
    ++s_observerCount;
    return token;
}

bool QVXMLObservationHub::removeObserver(Token token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        auto& list = it->second.registrations;
        const auto found = std::find_if(list.begin(), list.end(), [token](const auto& r) { return r->token == token; });
        if (found == list.end())
            continue;
        list.erase(found);
        --s_observerCount;
        // Removing the sole registration removes its entry too, so no empty entries stay behind.
        // The erase also ends the life of `list`.
        if (list.empty())
            m_entries.erase(it);
        return true;
    }
    return false;
}

void QVXMLObservationHub::dropEntry(std::unordered_map<const QVXMLNode*, Entry>::iterator it)
{
    s_observerCount -= static_cast<qint64>(it->second.registrations.size());
    m_entries.erase(it);
}

void QVXMLObservationHub::announce(const QVXMLNode* node, const QString& key, bool prior)
{
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(node);
        if (it == m_entries.end())
            return;
        if (it->second.node.lock().get() != node) {
            dropEntry(it);
            return;
        }
        for (const auto& r : it->second.registrations) {
            // With prior true, only registrations that asked for it match; with prior false,
            // wantsPrior is ignored.
            if (r->key == key && (!prior || r->wantsPrior))
                targets.push_back(r);
        }
    }
    // Runs on shared copies after unlocking, so an observer may add or remove observers here
    // without deadlock. One removed after the copy was made still gets this call.
    for (const auto& r : targets)
        r->observer(key, prior);
}
