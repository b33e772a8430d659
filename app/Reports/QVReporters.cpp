/*
 * Connects the report windows to the document controller and the shared error handling, and opens
 * the feedback window on request.
 */
#include "app/Reports/QVReporters.h"

#include "app/Reports/QVCrashReporter.h"
#include "app/Reports/QVErrorRecoveryAttempterWithGUI.h"
#include "app/Reports/QVFeedbackWindowController.h"
#include "app/Shell/QVDocumentController.h"

void QVInstallReporters(QVDocumentController* controller)
{
    controller->setCrashReportingInitialiser(&QVCrashReportingInitialiser);
    // Errors reported before this call go to whichever attempter was set earlier.
    QVErrorRecoveryAttempter::setSharedErrorRecoveryAttempter(std::make_shared<QVErrorRecoveryAttempterWithGUI>());
}

void QVShowFeedbackWindow()
{
    QVFeedbackWindowController::sharedFeedbackWindowController()->showWindow();
}
