/*
 * Sets the application's identity at start-up and wraps event delivery in a try block, because Qt
 * does not support exceptions that pass through its event loop.
 */
#include "app/Shell/QVApplication.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Paths.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

QVApplication::QVApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(platform::Paths::bundleName());
    setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    setOrganizationDomain(QStringLiteral("quorvel.org"));
    setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    // Closing the last window is not quitting: quitting goes through the termination steps,
    // which write the workspace first.
    setQuitOnLastWindowClosed(false);
}

QVApplication::~QVApplication() = default;

QVApplication* QVApplication::sharedQVApplication()
{
    // Null when there is no application object yet or it is of another class, such as a plain
    // QApplication.
    return qobject_cast<QVApplication*>(QCoreApplication::instance());
}

bool QVApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QVErrorRecoveryAttempter::reportCaughtException(QStringLiteral("QVApplication::notify"), __LINE__, this,
                                                        std::current_exception());
        // The event counts as not handled, and the loop goes on to the next.
        return false;
    }
}
