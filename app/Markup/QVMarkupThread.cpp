#include "app/Markup/QVMarkupThread.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "app/Markup/QVMarkupCoordinator.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Linux gives each thread its own nice value (setpriority on the thread id).
void lowerThisThreadsPriority(int increment)
{
    const id_t thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return;
    setpriority(PRIO_PROCESS, thread, std::min(current + increment, 19));
}

}  // namespace

QVMarkupThread::QVMarkupThread(std::shared_ptr<QVMarkupPort> remotePort,
                               std::shared_ptr<std::atomic<qint64>> versionCheck,
                               std::shared_ptr<QVMessageQueue> messageQueue, QObject* parent)
    : QThread(parent)
    , m_remotePort(std::move(remotePort))
    , m_versionCheck(std::move(versionCheck))
    , m_messageQueue(std::move(messageQueue))
{
}

void QVMarkupThread::run()
{
    try {
        pthread_setname_np(pthread_self(), ThreadName);
        lowerThisThreadsPriority(NiceIncrement);
        QVMarkupCoordinator coordinator(m_messageQueue);
        coordinator.setVersionCheck(m_versionCheck);
        coordinator.checkinWithRemotePort(m_remotePort);
        // The shutdown request ends the loop; any other end of it is the thread dying.
        if (!coordinator.shouldExit())
            exec();
    } catch (...) {
        QVReportCaughtException();
    }
}
