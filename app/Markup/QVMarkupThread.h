// A document window's markup thread: names itself, runs at a lower priority (a positive nice
// value) than the main thread, makes its QVMarkupCoordinator, checks in with the window's port
// and runs its event loop until the coordinator is asked to shut down. The coordinator is
// made and destroyed on this thread; destroying it closes the thread's port, so a window
// learns that the thread has ended from a failed send.
#pragma once

#include "app/Markup/QVMarkupPort.h"
#include "app/Markup/QVMessageQueue.h"

#include <QThread>

#include <atomic>
#include <memory>

class QVMarkupThread : public QThread {
    Q_OBJECT
public:
    // The name every markup thread carries (at most 15 bytes, the kernel's limit).
    static constexpr const char* ThreadName = "quorvel.markup";
    // Added to the thread's nice value: work for the screen on the main thread goes first.
    static constexpr int NiceIncrement = 5;

    QVMarkupThread(std::shared_ptr<QVMarkupPort> remotePort, std::shared_ptr<std::atomic<qint64>> versionCheck,
                   std::shared_ptr<QVMessageQueue> messageQueue, QObject* parent = nullptr);

protected:
    void run() override;

private:
    std::shared_ptr<QVMarkupPort> m_remotePort;
    std::shared_ptr<std::atomic<qint64>> m_versionCheck;
    std::shared_ptr<QVMessageQueue> m_messageQueue;
};
