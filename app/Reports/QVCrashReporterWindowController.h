// The crash-report window shown at launch after a crash of the previous run. Main thread only.
#pragma once

#include "app/Reports/QVReportWindowController.h"

class QVCrashReporterWindowController : public QVReportWindowController {
    Q_OBJECT

public:
    static QVCrashReporterWindowController* sharedCrashReporterWindowController();

    // Fills the window and runs it modally; returns when it has closed.
    void showCrashReporterWindowWithLogsTechnicalData(const QString& logs, const QString& technicalData);

    static QString prompt();

protected:
    QVFeedback makeReport(const QString& comments, const QString& email, const QString& technicalData) override;
    void submissionSheetDidEndAfterSuccess() override { close(); }

private:
    QVCrashReporterWindowController();
};
