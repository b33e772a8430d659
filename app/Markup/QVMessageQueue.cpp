/*
 * Keeps the waiting messages in a vector whose back is the newest, so a push appends and a pop
 * takes from the end without shifting the rest.
 */
#include "app/Markup/QVMessageQueue.h"

#include "platform/Format.h"

#include <algorithm>

void QVMessageQueue::pushMessage(const std::shared_ptr<QVMessage>& message)
{
    if (!message)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const qint32 type = message->messageType();
    // A replaced type also moves to the back: with types 2, 4 queued, pushing another 2 leaves 4,
    // 2, and the next pop returns the 2.
    std::erase_if(m_queue, [type](const std::shared_ptr<QVMessage>& queued) { return queued->messageType() == type; });
    m_queue.push_back(message);
}

std::shared_ptr<QVMessage> QVMessageQueue::popMessage()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_queue.empty())
        return nullptr;
    // Moved out first, because `pop_back` destroys the slot.
    std::shared_ptr<QVMessage> newest = std::move(m_queue.back());
    m_queue.pop_back();
    return newest;
}

qsizetype QVMessageQueue::count() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return qsizetype(m_queue.size());
}

QString QVMessageQueue::description() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    QStringList items;
    for (const auto& message : m_queue)
        items.append(message->description());
    return platform::format("%@/%p: (%@)", QStringLiteral("QVMessageQueue"), static_cast<const void*>(this),
                            items.join(QStringLiteral(", ")));
}
