/*
 * Fills the error-report window with a log extract and the text of an error, runs it modally and
 * leads on to a restart. An error object is first flattened to plain text, and both texts have URL
 * credentials removed before they reach the views. The same restart sheet opens from the
 * Restart... button and after a report has been submitted successfully. Confirming it closes the
 * window and then runs the restart handler, or the application object's own restart when no
 * handler is set.
 */
#include "app/Reports/QVErrorReporterWindowController.h"

#include "app/Shell/QVApplicationObject.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A function-local static, so it is built on first use. It starts out empty, which
// closeRestartSheet takes to mean the default restart.
std::function<void()>& restartHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Writes through a cursor of its own, so the text lands at the end wherever the user's caret
// stands, and a selection in the view is not replaced.
void appendText(QPlainTextEdit* view, const QString& text)
{
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void selectStart(QPlainTextEdit* view)
{
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::Start);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

}  // namespace

QVErrorReporterWindowController* QVErrorReporterWindowController::sharedErrorReporterWindowController()
{
    // Created on the first call and never deleted, so it can serve as the delegate of a request
    // that is still running.
    static QVErrorReporterWindowController* shared = new QVErrorReporterWindowController;
    return shared;
}

void QVErrorReporterWindowController::setRestartHandler(std::function<void()> handler)
{
    restartHandler() = std::move(handler);
}

QVErrorReporterWindowController::QVErrorReporterWindowController()
    : QVReportWindowController(QStringLiteral("Quorvel Error Report"), QStringLiteral("error report"))
{
    m_restartButton = new QPushButton(QStringLiteral("Restart..."));
    connect(m_restartButton, &QPushButton::clicked, this, &QVErrorReporterWindowController::restart);
    buildEntryView(QStringLiteral("Quorvel encountered an internal error. You can send a report of it, then "
                                  "restart Quorvel, or go on working."),
                   m_restartButton);

    m_restartWindow = new QDialog(window(), Qt::Sheet);
    m_restartWindow->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(m_restartWindow);
    auto* text = new QLabel(QStringLiteral("Quorvel must now restart. Documents with unsaved changes will ask "
                                           "whether to save them first."));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_restartSheetButton = new QPushButton(QStringLiteral("Restart"));
    m_restartSheetButton->setDefault(true);
    layout->addWidget(m_restartSheetButton, 0, Qt::AlignRight);
    connect(m_restartSheetButton, &QPushButton::clicked, this, &QVErrorReporterWindowController::closeRestartSheet);
}

// "Save failed" with the reason "Disk full" gives "Save failed", a blank line, then "Disk full"; a
// reason alone comes back without leading line breaks.
QString QVErrorReporterWindowController::formatError(const platform::Error& error)
{
    QString text = error.localizedDescription();
    const QString reason = error.localizedFailureReason();
    if (!reason.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += reason;
    }
    return text;
}

void QVErrorReporterWindowController::showErrorReporterWindowWithLogsError(const QString& logs,
                                                                           const platform::Error& error)
{
    showErrorReporterWindowWithLogsDetails(logs, formatError(error));
}

void QVErrorReporterWindowController::showErrorReporterWindowWithLogsDetails(const QString& logs,
                                                                             const QString& details)
{
    const QString extract = logs.isEmpty() ? QStringLiteral("Unable to extract any details from the Quorvel log file!")
                                           : QStringLiteral("Extract from current Quorvel log file:\n") + logs;
    // Done before the modal check, so an error that arrives while the window shows adds its log
    // extract too.
    appendText(commentsTextView(), withoutURLCredentials(extract));
    selectStart(commentsTextView());

    if (isRunningModally()) {
        // A modal session cannot be nested: the later error joins the window that shows.
        appendText(technicalDataTextView(), QStringLiteral("\n\n") + withoutURLCredentials(details));
        return;
    }
    // Replaces the technical data left from an earlier showing; the version lines appear once,
    // above the first error, and later errors are appended below.
    technicalDataTextView()->setPlainText(operatingSystemVersionLine() + applicationVersionLine()
                                          + QStringLiteral("\n\n") + withoutURLCredentials(details));
    selectStart(technicalDataTextView());
    window()->adjustSize();
    runModal();
}

void QVErrorReporterWindowController::showRestartSheet()
{
    m_restartWindow->show();
}

void QVErrorReporterWindowController::closeRestartSheet()
{
    // The sheet and the window go before the restart is requested. If there is neither a handler
    // nor an application object, closing them is all that happens.
    m_restartWindow->hide();
    close();
    if (restartHandler())
        restartHandler()();
    else if (auto* application = QVApplicationObject::shared())
        application->restartApplication();
}

QVFeedback QVErrorReporterWindowController::makeReport(const QString& comments, const QString& email,
                                                       const QString& technicalData)
{
    return QVFeedback::feedbackErrorReport(comments, email, technicalData, this);
}
