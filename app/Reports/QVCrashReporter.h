// At launch: a crash report the previous run left becomes log lines and a modal crash-report
// window from which the user may send it; then it is purged and capture is turned on for this
// run. Main thread only, during the launch.
#pragma once

#include "platform/CrashCapture.h"

#include <QDateTime>
#include <QString>

class QVCrashReporter {
public:
    // Answers whether a report of an earlier run was pending (it has been handled).
    static bool initialiseCrashReporting();
    // Shows the pending report, if any, and purges it; answers whether one was pending.
    static bool handlePendingCrashReport();
    // The crash log written for the process in the report's minute or the next, or null.
    static QString appleCrashReportForCapturedReport(const platform::CrashCapture::Report& report);
    // The text of the log whose name starts "Quorvel_YYYY-MM-DD-HHMM" (local time) for that
    // minute and that names "Quorvel [pid]"; null when there is none.
    static QString appleCrashReportForProcessNameProcessIDTimestamp(const QString& processName, qint64 processID,
                                                                    const QDateTime& timestamp);
};

// The launch's crash question: a captured crash or the crash note of an unhandled error.
bool QVCrashReportingInitialiser();
