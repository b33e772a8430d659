/*
 * Both entry points, applicationError and applicationExceptionDisplay, write their log messages
 * and then meet in errorWithDescriptionDetailsDisplay, which sets the preference flag, stores the
 * crash note and, if asked, calls presentError. The first note of a process wins, so the order of
 * calls decides which text survives. The shared reporter and the note each have their own mutex,
 * and the presentation handler is atomic.
 */
#include "QVServices/QVErrorRecoveryAttempter.h"

#include "QVServices/QVException.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"
#include "platform/ExceptionDescription.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

#include <QFile>
#include <QSaveFile>
#include <atomic>
#include <mutex>
#include <typeinfo>

QString QVErrorDomain = QStringLiteral("org.quorvel.QVServices.ErrorDomain");

namespace {

// Guards g_shared and the list of retired reporters.
std::mutex g_sharedMutex;
std::shared_ptr<QVErrorRecoveryAttempter> g_shared;

// Guards g_note and also this process's access to the note file, so that memory and file change
// together.
std::mutex g_noteMutex;
QString g_note;

std::atomic<QVErrorRecoveryAttempter::PresentationHandler> g_presentationHandler{nullptr};

QString crashNotePath()
{
    return platform::Paths::crashReportsFolder() + QStringLiteral("/CrashReportInfo.txt");
}

// Messages from logException carry this fixed operation name; the place where an exception was
// caught is logged by reportCaughtException.
const char* const ExceptionOperation = "-[QVErrorRecoveryAttempter applicationException:display:]";

void logException(const QString& text)
{
    quorvel_log_operation(QVLogLevelError, QString::fromLatin1(ExceptionOperation), __LINE__, nullptr, text);
}

}  // namespace

QVErrorRecoveryAttempter* QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()
{
    // The lock covers both test and creation, so two threads asking first still get the same
    // object. The raw pointer returned stays valid after a replacement because replaced reporters
    // are retained.
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_shared<QVErrorRecoveryAttempter>();
    return g_shared.get();
}

void QVErrorRecoveryAttempter::setSharedErrorRecoveryAttempter(std::shared_ptr<QVErrorRecoveryAttempter> attempter)
{
    // The previous reporter stays alive: a thread may still be using it.
    static std::vector<std::shared_ptr<QVErrorRecoveryAttempter>> retired;
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (g_shared)
        retired.push_back(g_shared);
    // Storing null is allowed: the next request then makes a plain base reporter.
    g_shared = std::move(attempter);
}

void QVErrorRecoveryAttempter::setPresentationHandler(PresentationHandler handler)
{
    g_presentationHandler = handler;
}

void QVErrorRecoveryAttempter::presentError(const platform::Error& error)
{
    // The record is copied into the task. The handler is loaded once, so the value tested is the
    // value called even if another thread replaces it meanwhile.
    platform::performOnMainThread([error] {
        if (PresentationHandler handler = g_presentationHandler.load())
            handler(error);
        else
            quorvel_log_function(QVLogLevelInformation, "presentError", __LINE__, error.description());
    }, true);
}

void QVErrorRecoveryAttempter::setCrashReportInfo(const QString& text)
{
    std::lock_guard<std::mutex> lock(g_noteMutex);
    // A stored note is non-empty and therefore not null, so the null test tells whether one
    // exists.
    if (text.isEmpty() || !g_note.isNull())
        return;
    g_note = text;
    // The note outlives a crash of this process: the next launch reads it back.
    platform::Paths::ensureFolder(platform::Paths::crashReportsFolder());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a crash during
    // the write leaves no half-written note.
    QSaveFile file(crashNotePath());
    // If the file cannot be opened, the note still exists in memory for crashReportInfo.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

QString QVErrorRecoveryAttempter::crashReportInfo()
{
    std::lock_guard<std::mutex> lock(g_noteMutex);
    return g_note;
}

// Call this before the first report of the run, since that report's note replaces the file. Null
// is returned when there is no file to read.
QString QVErrorRecoveryAttempter::takeCrashReportInfoOfPreviousRun()
{
    std::lock_guard<std::mutex> lock(g_noteMutex);
    if (!g_note.isNull())
        return QString();  // the file now holds this run's note
    QFile file(crashNotePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString note = QString::fromUtf8(file.readAll());
    file.close();
    file.remove();
    return note;
}

void QVErrorRecoveryAttempter::errorWithDescriptionDetailsDisplay(const QString& description, const QString& details,
                                                                  bool display)
{
    // The flag and the note are set before the presentation, which waits on the main thread; they
    // are in place even if the process ends during that wait.
    QVSPreferences::setUnhandledErrorEncounteredOnPreviousInvocation(true);
    // Ignored when a note exists already, as it does when the exception route has stored its own.
    setCrashReportInfo(platform::format("Unhandled error: %@.", description));
    if (!display)
        return;
    // The details stop at the first missing value, as the platform's dictionary literal does.
    presentError(platform::errorWithDescription(QVErrorDomain, -1, description, details));
}

void QVErrorRecoveryAttempter::applicationError(const QString& report)
{
    static const QString operation = QStringLiteral("-[QVErrorRecoveryAttempter applicationError:]");
    // The report goes in as an argument and not as the format, so a '%' inside it is not read as a
    // placeholder. A null report skips this message, but the backtrace is still logged and the
    // error presented.
    if (!report.isNull())
        quorvel_log_operation(QVLogLevelError, operation, __LINE__, this, platform::format("%@", report));
    QString backtrace = quorvel_current_backtrace();
    if (backtrace.isEmpty())
        backtrace = QStringLiteral("Backtrace unavailable.");
    quorvel_log_operation(QVLogLevelError, operation, __LINE__, this,
                          platform::format("current backtrace:\n%@", backtrace));
    errorWithDescriptionDetailsDisplay(report, backtrace, true);
}

void QVErrorRecoveryAttempter::reportCaughtException(const QString& operation, int line, const void* object,
                                                     const std::exception_ptr& exception)
{
    // Keeps the catcher's operation, line and object, which the later messages do not carry.
    quorvel_log_operation(QVLogLevelInformation, operation, line, object,
                          platform::format("caught uncaught exception %@!", platform::describeException(exception)));
    sharedErrorRecoveryAttempter()->applicationException(exception);
}

// Handles three cases: a standard exception, another thrown value such as an int, and a null
// pointer with nothing to describe. Each ends in the same log, note and presentation steps.
void QVErrorRecoveryAttempter::applicationExceptionDisplay(const std::exception_ptr& exception, bool display)
{
    // Describe the thrown object: our exception, a standard exception, or another value.
    const platform::ExceptionDescription thrown = platform::describeThrownObject(exception);
    const bool isException = thrown.isStandardException;
    const bool known = isException || !thrown.typeName.isEmpty();
    const QString objectText = known ? thrown.text : QStringLiteral("(unknown object)");
    const QString className = known ? thrown.typeName : QStringLiteral("unknown");
    const QVException* ours = nullptr;
    QVariantMap userInfo;
    // Rethrown only for a standard exception: the handlers below catch nothing else, so a thrown
    // int would leave this method, and a null pointer must not be rethrown at all.
    if (isException) {
        try {
            std::rethrow_exception(exception);
        } catch (const QVException& e) {
            ours = &e;  // the exception_ptr keeps the object alive
            userInfo = e.userInfo();
        } catch (const std::exception&) {
            // a standard exception of another kind: no user info, no recorded call stack
        }
    }

    // Must precede the final call, whose "Unhandled error" note would otherwise be the first and
    // hide the exception's text.
    setCrashReportInfo(platform::format("Unhandled exception: %@", exception ? objectText : QString()));
    // This general text stays when the pointer is null or a standard exception has no recorded
    // backtrace.
    QString description =
        QStringLiteral("Quorvel encountered an unexpected exception.\n\nException backtrace is unavailable.");
    if (isException) {
        logException(platform::format("unhandled exception encountered: %@", objectText));
        logException(platform::format("exception info: %@", userInfo.isEmpty() ? QString() : platform::describe(userInfo)));
        // Only a QVException carries a call stack from the place where it was made.
        const QString backtrace = ours ? quorvel_exception_backtrace(*ours) : QString();
        if (!backtrace.isEmpty()) {
            logException(platform::format("exception backtrace:\n%@", backtrace));
            description = platform::format("%@\n\nException backtrace:\n%@", objectText, backtrace);
        }
    } else if (exception) {
        logException(platform::format("unhandled exception encountered: %@", objectText));
        logException(platform::format("exception class: %@", className));
        description = platform::format(
            "Quorvel encountered an unexpected exception: %@.\n\nException backtrace is unavailable.", objectText);
    } else {
        logException(QStringLiteral("unhandled exception encountered; exception details are not available!"));
    }
    logException(platform::format("%@", description));

    // This is the stack of the reporting thread now, not the one at the throw, so it is labelled
    // separately.
    const QString current = quorvel_current_backtrace();
    const QString details = current.isEmpty()
                                ? QStringLiteral("Current application backtrace unavailable.")
                                : platform::format("Current application backtrace:\n%@", current);
    logException(platform::format("current backtrace:\n%@", details));
    // With display false the flag and the note are still recorded; only the presentation is left
    // out.
    errorWithDescriptionDetailsDisplay(description, details, display);
}
