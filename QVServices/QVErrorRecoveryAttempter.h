// The one route for internal errors and uncaught exceptions. A report is logged with
// backtraces, the preferences remember that this run had an unhandled error (the next
// launch counts it as a crash), a crash note is kept for the next launch, and an error
// record of code -1 is presented on the main thread while the reporting thread waits.
// The reporter never throws and never stops the program.
#pragma once

#include "QVServices/QVSLog.h"
#include "platform/Error.h"
#include "platform/Format.h"

#include <QString>
#include <exception>
#include <memory>

// The domain of every error record the system makes; the application assigns its own at
// launch, before other threads start.
extern QString QVErrorDomain;

class QVErrorRecoveryAttempter {
public:
    virtual ~QVErrorRecoveryAttempter() = default;

    // Never null: made on first use; the application installs its graphical subclass at launch.
    static QVErrorRecoveryAttempter* sharedErrorRecoveryAttempter();
    static void setSharedErrorRecoveryAttempter(std::shared_ptr<QVErrorRecoveryAttempter> attempter);

    // Shows the record on the main thread and waits until that is done. The base class hands
    // it to the presentation handler below; a subclass shows its own window.
    virtual void presentError(const platform::Error& error);

    // Keeps the first non-empty text of the process as the crash note; later texts are ignored.
    void setCrashReportInfo(const QString& text);

    void errorWithDescriptionDetailsDisplay(const QString& description, const QString& details, bool display);
    // The entry point for internal errors ("FATAL ERROR [%s:%d] %s %@!" texts).
    void applicationError(const QString& report);
    // The entry point for unhandled exceptions; a null pointer means no object is known.
    void applicationExceptionDisplay(const std::exception_ptr& exception, bool display);
    void applicationException(const std::exception_ptr& exception) { applicationExceptionDisplay(exception, true); }
    void headlessApplicationException(const std::exception_ptr& exception) { applicationExceptionDisplay(exception, false); }

    // The one route for an exception caught where it must go no further (a libxml2 callback,
    // a worker thread's loop, an event handler): logs "caught uncaught exception %@!" as a
    // message of `operation` at `line` on `object`, then hands the exception to the shared
    // attempter's applicationException. The caller decides whether its work goes on.
    static void reportCaughtException(const QString& operation, int line, const void* object,
                                      const std::exception_ptr& exception);

    // The crash note of this process (null before any report).
    static QString crashReportInfo();
    // The note left by the previous run, which ended after an unhandled error; reading it
    // removes it, so it is reported once.
    static QString takeCrashReportInfoOfPreviousRun();

    // How the base class presents a record when no subclass is installed: called on the main
    // thread. Without a handler the record is only logged.
    using PresentationHandler = void (*)(const platform::Error& error);
    static void setPresentationHandler(PresentationHandler handler);
};

// From a catch block of a member function: reports the exception being handled and goes on.
#define QVReportCaughtException()                                                                                      \
    QVErrorRecoveryAttempter::reportCaughtException(quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, this,       \
                                                    std::current_exception())

// Reports an internal error with the source position and the current operation, and goes on.
#define QVReportInternalError(...)                                                                        \
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(platform::format(          \
        "FATAL ERROR [%s:%d] %s %@!", __FILE__, __LINE__, quorvel_operation_name(__PRETTY_FUNCTION__),    \
        platform::format(__VA_ARGS__)))
