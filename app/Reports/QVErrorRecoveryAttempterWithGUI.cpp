#include "app/Reports/QVErrorRecoveryAttempterWithGUI.h"

#include "QVServices/QVSLog.h"
#include "app/Reports/QVErrorReporterWindowController.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <condition_variable>
#include <mutex>

namespace {

// On the main thread; `waiter` is released once the window has closed.
void presentOnMainThread(const platform::Error& error, std::shared_ptr<void> waiter)
{
    QVLogFunction(QVLogLevelInformation, "collecting Quorvel logs extract for submission in a crash report");
    const QString logs = quorvel_log_file_tail();
    auto* controller = QVErrorReporterWindowController::sharedErrorReporterWindowController();
    if (waiter)
        controller->whenClosed([waiter = std::move(waiter)] {});
    controller->showErrorReporterWindowWithLogsError(logs, error);
}

}  // namespace

void QVErrorRecoveryAttempterWithGUI::presentError(const platform::Error& error)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        QVLogFunction(QVLogLevelInformation, "presentError: %@", error.description());
        return;
    }
    if (platform::isMainThread()) {
        presentOnMainThread(error, nullptr);
        return;
    }
    // The worker waits without holding any lock of ours. The wait ends when the last holder of
    // `release` lets go: after the window closed, or when the queued work is dropped unrun
    // because the application has gone.
    struct Wait {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    std::shared_ptr<void> release(wait.get(), [wait](void*) {
        std::lock_guard<std::mutex> lock(wait->mutex);
        wait->done = true;
        wait->condition.notify_all();
    });
    platform::performOnMainThread([error, release]() mutable { presentOnMainThread(error, std::move(release)); },
                                  false);
    release.reset();
    std::unique_lock<std::mutex> lock(wait->mutex);
    wait->condition.wait(lock, [&wait] { return wait->done; });
}
