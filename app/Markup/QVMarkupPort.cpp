#include "app/Markup/QVMarkupPort.h"

#include <QMetaObject>

void QVMarkupPort::open(QObject* receiver, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_receiver = receiver;
    m_handler = std::move(handler);
}

void QVMarkupPort::close()
{
    Handler released;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_receiver = nullptr;
        released = std::move(m_handler);
        m_handler = nullptr;
    }
}

bool QVMarkupPort::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_receiver != nullptr;
}

bool QVMarkupPort::send(const QVMarkupPortMessage& message)
{
    // Posting under the lock: close() on the receiver's thread cannot pass between the test
    // and the post, and a receiver is closed before it is destroyed, so it is alive here.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_receiver)
        return false;
    return QMetaObject::invokeMethod(
        m_receiver, [port = shared_from_this(), message] { port->deliver(message); }, Qt::QueuedConnection);
}

void QVMarkupPort::deliver(const QVMarkupPortMessage& message)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        handler = m_handler;
    }
    if (handler)
        handler(message);
}
