// The locked queue through which a document window hands requests to its markup thread.
// Pushing drops every queued message of the same type, so the queue holds at most the newest
// request of each kind; popping takes the newest message first.
//
// Threads: the main thread pushes, the markup thread pops; both hold the queue's (re-entrant)
// lock for the whole operation, and no lock is held while a message is handled.
#pragma once

#include "app/Markup/QVMessage.h"

#include <memory>
#include <mutex>
#include <vector>

class QVMessageQueue {
public:
    // Removes every queued message of `message`'s type, then appends `message` (null: nothing).
    void pushMessage(const std::shared_ptr<QVMessage>& message);
    // The newest message, removed from the queue; null when the queue is empty.
    std::shared_ptr<QVMessage> popMessage();
    qsizetype count() const;

    // "QVMessageQueue/<address>: (<message descriptions>)".
    QString description() const;

private:
    mutable std::recursive_mutex m_lock;
    std::vector<std::shared_ptr<QVMessage>> m_queue;  // guarded by m_lock; oldest first
};
