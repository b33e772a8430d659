/*
 * Hands messages from sending threads to the receiver's thread. A send appends to the pending
 * queue and posts one call to the mailbox, and that call takes one message from the front, so
 * messages are handled in the order they were sent. The queue, handler and mailbox pointer are
 * touched only under the lock.
 */
#include "app/Markup/QVMarkupPort.h"

#include <QMetaObject>

QVMarkupPortMailbox::QVMarkupPortMailbox(std::weak_ptr<QVMarkupPort> port, QObject* receiver)
    : QObject(receiver)
    , m_port(std::move(port))
{
}

void QVMarkupPortMailbox::deliverOldest()
{
    if (const std::shared_ptr<QVMarkupPort> port = m_port.lock())
        port->deliverOldest();
}

void QVMarkupPort::open(QObject* receiver, Handler handler)
{
    auto* mailbox = new QVMarkupPortMailbox(weak_from_this(), receiver);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_mailbox)
        m_mailbox->deleteLater();
    m_mailbox = mailbox;
    m_handler = std::move(handler);
}

void QVMarkupPort::close()
{
    // These outlive the locked block, so the handler and the dropped messages are destroyed after
    // unlocking; a destructor calling back into this port would otherwise deadlock.
    Handler released;
    std::deque<QVMarkupPortMessage> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_mailbox)
            m_mailbox->deleteLater();  // it may be the one delivering right now
        m_mailbox = nullptr;
        released = std::move(m_handler);
        m_handler = nullptr;
        dropped.swap(m_pending);
    }
}

bool QVMarkupPort::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mailbox != nullptr;
}

bool QVMarkupPort::send(const QVMarkupPortMessage& message)
{
    // Posting under the lock: close() on the receiver's thread cannot pass between the test
    // and the post, so the mailbox is alive here.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_mailbox)
        return false;
    m_pending.push_back(message);
    return QMetaObject::invokeMethod(m_mailbox, "deliverOldest", Qt::QueuedConnection);
}

void QVMarkupPort::deliverOldest()
{
    Handler handler;
    QVMarkupPortMessage message;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pending.empty() || !m_handler)
            return;
        message = std::move(m_pending.front());
        m_pending.pop_front();
        // A copy, so a handler that closes its own port goes on running intact.
        handler = m_handler;
    }
    handler(message);
}
