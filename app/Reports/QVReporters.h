// The report windows' place in the launch: the graphical error reporter replaces the plain one,
// and the crash check reads what the crash capture kept of the previous run.
#pragma once

class QVDocumentController;

void QVInstallReporters(QVDocumentController* controller);

// Help ▸ Send Feedback...
void QVShowFeedbackWindow();
