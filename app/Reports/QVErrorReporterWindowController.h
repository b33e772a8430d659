// The error-report window: an internal error or uncaught exception with an extract of the log
// and technical data, which the user may send as an error report, then restart. One shared
// window; a second error while it shows appends its text there. Main thread only.
#pragma once

#include "app/Reports/QVReportWindowController.h"

class QVErrorReporterWindowController : public QVReportWindowController {
    Q_OBJECT

public:
    static QVErrorReporterWindowController* sharedErrorReporterWindowController();

    // The description, then the failure reason (after a blank line when both are present).
    static QString formatError(const platform::Error& error);

    void showErrorReporterWindowWithLogsError(const QString& logs, const platform::Error& error);
    // Fills the window and runs it modally; while it already shows, appends the extract to the
    // comments and the details to the technical data and returns at once.
    void showErrorReporterWindowWithLogsDetails(const QString& logs, const QString& details);

    QPushButton* restartButton() const { return m_restartButton; }
    QDialog* restartWindow() const { return m_restartWindow; }
    void restart() { showRestartSheet(); }
    void showRestartSheet();
    // The restart sheet's button: closes the window, then relaunches the application.
    void closeRestartSheet();

    // How the relaunch is done (the application object's restart by default); tests record it.
    static void setRestartHandler(std::function<void()> handler);

protected:
    QVFeedback makeReport(const QString& comments, const QString& email, const QString& technicalData) override;
    void submissionSheetDidEndAfterSuccess() override { showRestartSheet(); }

private:
    QVErrorReporterWindowController();

    QPushButton* m_restartButton = nullptr;
    QDialog* m_restartWindow = nullptr;
    QPushButton* m_restartSheetButton = nullptr;
};
