/*
 * Turns a crash report left by an earlier run into log lines and a modal window, then switches on
 * capture for the current run. The pending report is loaded, parsed and matched against crash logs
 * in the reports folder; a matching log's text is preferred to the rendered report. The
 * initialiser joins this result with the note of an unhandled error, so either one counts as a
 * crash. All of it runs in sequence, and the launch waits until the window closes.
 */
#include "app/Reports/QVCrashReporter.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "app/Reports/QVCrashReporterWindowController.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <csignal>

bool QVCrashReporter::initialiseCrashReporting()
{
    // Handled before capture is enabled, so the old report is dealt with before this run can
    // record its own. Failing to enable capture is only logged and does not alter the answer.
    const bool pending = handlePendingCrashReport();
    platform::Error error;
    if (!platform::CrashCapture::enable(&error))
        QVLogFunction(QVLogLevelInformation, "could not enable crash reporter: %@", error.description());
    return pending;
}

bool QVCrashReporter::handlePendingCrashReport()
{
    if (!platform::CrashCapture::hasPendingReport())
        return false;
    QByteArray data;
    platform::Error error;
    if (!platform::CrashCapture::loadPendingReport(&data, &error)) {
        QVLogFunction(QVLogLevelInformation, "could not load crash report: %@", error.description());
        // Purged although unread, or the same unreadable report would be found at every launch. No
        // window is shown, yet the answer is true because a report was pending.
        platform::CrashCapture::purgePendingReport();
        return true;
    }
    QString technicalData;
    platform::CrashCapture::Report report;
    // A report that cannot be parsed still reaches the user: the window opens with the parse error
    // as its technical data.
    if (!platform::CrashCapture::parseReport(data, &report, &error)) {
        QVLogFunction(QVLogLevelInformation, "could not parse crash report: %@", error.description());
        technicalData = platform::format("Could not parse crash report: %@.", error.localizedDescription());
    } else {
        QVLogFunction(QVLogLevelInformation,
                      "Pending crash report indicates Quorvel crashed on %@ with signal %@ (code %@, address 0x%@)",
                      report.timestamp.toString(Qt::ISODate), report.signalName, QString::number(report.signalCode),
                      QString::number(report.address, 16));
        technicalData = appleCrashReportForCapturedReport(report);
        if (technicalData.isEmpty())
            technicalData = platform::CrashCapture::renderReport(report);
    }
    QVLogFunction(QVLogLevelInformation, "collecting Quorvel logs extract for submission in a crash report");
    const QString logs = quorvel_log_file_tail();
    // Purged before the window runs: a crash while it shows must not bring the report back.
    platform::CrashCapture::purgePendingReport();
    QVCrashReporterWindowController::sharedCrashReporterWindowController()
        ->showCrashReporterWindowWithLogsTechnicalData(logs, technicalData);
    return true;
}

QString QVCrashReporter::appleCrashReportForCapturedReport(const platform::CrashCapture::Report& report)
{
    const QString found =
        appleCrashReportForProcessNameProcessIDTimestamp(report.processName, report.processID, report.timestamp);
    if (!found.isNull())
        return found;
    // The log may be written in the minute after the crash. For a crash at 10:15:58 the first
    // search looks for 1015, and this one, at 10:16:58, looks for 1016.
    return appleCrashReportForProcessNameProcessIDTimestamp(report.processName, report.processID,
                                                            report.timestamp.addSecs(60));
}

QString QVCrashReporter::appleCrashReportForProcessNameProcessIDTimestamp(const QString& /*processName*/,
                                                                          qint64 processID, const QDateTime& timestamp)
{
    // File names carry local time to the minute, so 9:07 in the morning is searched as 0907.
    const QDateTime local = timestamp.toLocalTime();
    const QString prefix =
        QStringLiteral("%1_%2").arg(platform::Paths::bundleName(), local.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
    // The closing bracket keeps process 12 from matching a log of process 123.
    const QString marker = QStringLiteral("Quorvel [%1]").arg(processID);
    // The system keeps no crash logs for us: logs placed beside our reports are searched.
    const QDir folder(platform::Paths::crashReportsFolder());
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Unsorted)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // At most 4,194,304 bytes are read: a marker beyond that is not found, and a longer log is
        // returned cut.
        const QString text = QString::fromUtf8(file.read(4 << 20));
        if (text.contains(marker))
            return text;
    }
    return QString();
}

bool QVCrashReportingInitialiser()
{
    const bool crashed = QVCrashReporter::initialiseCrashReporting();
    const QString note = QVErrorRecoveryAttempter::takeCrashReportInfoOfPreviousRun();
    if (!note.isEmpty())
        QVLogFunction(QVLogLevelInformation, "the previous run ended after an unhandled error: %@", note);
#ifdef QUORVEL_TEST_TRIGGERS
    // Tests of the crash capture end a real run here.
    if (qEnvironmentVariable("QUORVEL_TEST_CRASH") == QLatin1String("SIGSEGV"))
        raise(SIGSEGV);
#endif
    // The note counts alone too, as an unhandled error may leave no captured report.
    return crashed || !note.isEmpty();
}
