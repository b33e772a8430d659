// One end of the exchange between a document window and its markup thread: the window's port
// receives the check-in, progress and results; the thread's port receives wake-ups. A send is
// a queued invocation on the receiving object's thread, so it never blocks and never times
// out; it fails only once the port is closed (its receiver is gone or going), which is how a
// sender learns that the other side has ended.
//
// A port message carries, like the platform's, an identifier, the sender's own port (the
// check-in hands the thread's port to the window this way) and at most one QVMessage. The
// reference never leaves the process.
//
// Threads: send() and isOpen() from any thread; open() and close() on the receiver's thread.
// A message that arrives after close() is dropped unhandled. The handler runs on the
// receiver's thread without the port's lock held.
#pragma once

#include "app/Markup/QVMessage.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QVMarkupPort;

struct QVMarkupPortMessage {
    quint32 msgid = 0;
    std::shared_ptr<QVMarkupPort> sendPort;  // the sender's own port, or null
    std::shared_ptr<QVMessage> message;     // null for a wake-up or the check-in
};

// Lives on the receiver's thread (a child of the receiver) and is what the queued call names;
// the message itself waits in the port under the port's lock, so that the hand-over between
// the threads is one race checkers can see (Qt's event-queue lock is not).
class QVMarkupPortMailbox : public QObject {
    Q_OBJECT
public:
    QVMarkupPortMailbox(std::weak_ptr<QVMarkupPort> port, QObject* receiver);
    Q_INVOKABLE void deliverOldest();

private:
    std::weak_ptr<QVMarkupPort> m_port;
};

class QVMarkupPort : public std::enable_shared_from_this<QVMarkupPort> {
public:
    using Handler = std::function<void(const QVMarkupPortMessage&)>;

    static std::shared_ptr<QVMarkupPort> port() { return std::shared_ptr<QVMarkupPort>(new QVMarkupPort); }

    // Messages are handled by `handler` on `receiver`'s thread from now on (call it there).
    // `receiver` is not owned; close the port before it goes.
    void open(QObject* receiver, Handler handler);
    // Refuses later sends and drops the messages not yet handled.
    void close();
    bool isOpen() const;

    // Queues `message` for the receiver; false (nothing queued) when the port is closed.
    bool send(const QVMarkupPortMessage& message);

private:
    friend class QVMarkupPortMailbox;
    QVMarkupPort() = default;
    void deliverOldest();

    mutable std::mutex m_lock;
    QVMarkupPortMailbox* m_mailbox = nullptr;  // guarded by m_lock; a child of the receiver
    Handler m_handler;                         // guarded by m_lock
    std::deque<QVMarkupPortMessage> m_pending; // guarded by m_lock; oldest first
};
