/*
 * Fills the shared report window with the log extract, a prompt for the user and the technical
 * data, then runs it modally. Both the extract and the technical data pass through the credential
 * filter before they are shown, and the report is later made from the texts handed to makeReport.
 */
#include "app/Reports/QVCrashReporterWindowController.h"

#include <QPlainTextEdit>
#include <QTextCursor>

QVCrashReporterWindowController* QVCrashReporterWindowController::sharedCrashReporterWindowController()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static QVCrashReporterWindowController* shared = new QVCrashReporterWindowController;
    return shared;
}

QVCrashReporterWindowController::QVCrashReporterWindowController()
    : QVReportWindowController(QStringLiteral("Quorvel Crash Report"), QStringLiteral("crash report"))
{
    buildEntryView(QStringLiteral("Quorvel quit unexpectedly the last time it ran. You can send a report of the "
                                  "crash to help us fix it."),
                   nullptr);
}

QString QVCrashReporterWindowController::prompt()
{
    return QStringLiteral("[Please enter here any relevant information, such as what you were doing when Quorvel "
                          "crashed, or any details on how we might be able to reproduce this crash. Thanks!]");
}

void QVCrashReporterWindowController::showCrashReporterWindowWithLogsTechnicalData(const QString& logs,
                                                                                   const QString& technicalData)
{
    QPlainTextEdit* comments = commentsTextView();
    QTextCursor end(comments->document());
    end.movePosition(QTextCursor::End);
    // The extract goes in first and the prompt is then inserted at the start, which puts it above
    // the log whatever the log's length.
    end.insertText(withoutURLCredentials(
        logs.isEmpty() ? QStringLiteral("Unable to extract any details from the Quorvel log file!")
                       : QStringLiteral("Extract from current Quorvel log file:\n") + logs));
    QTextCursor start(comments->document());
    start.insertText(prompt() + QStringLiteral("\n\n\n"));
    // The prompt is selected, so typing replaces it.
    QTextCursor selection(comments->document());
    // A new cursor stands at position 0, where the prompt begins. Keeping the anchor there while
    // moving by the prompt's length selects exactly the prompt, without the three line breaks
    // after it.
    selection.setPosition(int(prompt().size()), QTextCursor::KeepAnchor);
    comments->setTextCursor(selection);
    comments->ensureCursorVisible();

    technicalDataTextView()->setPlainText(withoutURLCredentials(technicalData));
    technicalDataTextView()->moveCursor(QTextCursor::Start);
    technicalDataTextView()->ensureCursorVisible();
    // Runs last because it blocks until the window closes; the texts must be in place by then.
    runModal();
}

QVFeedback QVCrashReporterWindowController::makeReport(const QString& comments, const QString& email,
                                                       const QString& technicalData)
{
    return QVFeedback::feedbackCrashReport(comments, email, technicalData, this);
}
