// QVDocumentWindowController: alert sheets, temporary messages and utility panels.
#include "app/Window/QVAlert.h"
#include "app/Window/QVCoordinates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVTemporaryMessage.h"

namespace {

// The error's description with white space dropped at both ends (none for no error).
QString errorBoxText(const platform::Error* error)
{
    return error && !error->isNull() ? error->localizedDescription().trimmed() : QString();
}

}  // namespace

// This form has no answer to report: the completion handler ignores the button code and only
// disposes of the alert. A null error is accepted and gives the error box an empty text.
void QVDocumentWindowController::alertSheetWithMessageTitleDetailsError(const QString& title, const QString& details,
                                                                        const platform::Error* error)
{
    auto* alert = QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        title, QString(), QString(), QString(), details, window());
    alert->setAlertStyle(QVAlert::CriticalStyle);
    alert->addErrorBoxForDescription(errorBoxText(error));
    // The alert must outlive this call, so the handler holds the pointer and disposes of it.
    // deleteLater waits for the event loop, so the alert is not destroyed while its own handler is
    // still running.
    alert->beginSheetModalForWindowCompletionHandler(window(), [alert](int) { alert->deleteLater(); });
}

QString QVDocumentWindowController::queryInformativeTextForDetailsQuestion(const QString& details,
                                                                           const QString& question)
{
    // The blank line goes in only between two non-empty parts: "A" and "B" give "A\n\nB", while
    // "A" alone stays "A". If both are empty the result is empty.
    if (question.isEmpty())
        return details;
    if (details.isEmpty())
        return question;
    return details + QStringLiteral("\n\n") + question;
}

void QVDocumentWindowController::queryAlertSheetWithMessageTitleDetailsErrorQuestionDefaultButtonAlternateButtonDidEnd(
    const QString& title, const QString& details, const platform::Error* error, const QString& question,
    const QString& defaultButton, const QString& alternateButton, std::function<void(int)> didEnd)
{
    auto* alert = QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        title, defaultButton, alternateButton, QString(), queryInformativeTextForDetailsQuestion(details, question),
        window());
    alert->setAlertStyle(QVAlert::CriticalStyle);
    alert->addErrorBoxForDescription(errorBoxText(error));
    // didEnd is moved into the handler because the sheet may end after this method's parameters
    // are gone.
    alert->beginSheetModalForWindowCompletionHandler(window(), [alert, didEnd = std::move(didEnd)](int code) {
        // Calling an empty std::function would throw, so callers may pass none. The alert still
        // exists while didEnd runs.
        if (didEnd)
            didEnd(code);
        alert->deleteLater();
    });
}

void QVDocumentWindowController::displayTemporaryMessage(const QString& message)
{
    if (m_temporaryMessage)
        m_temporaryMessage->display(message);
}

void QVDocumentWindowController::showUtilityPanelRelativeTo(QWidget* panel, QWidget* window)
{
    const platform::Rect w = QVCoordinates::frameOfWindow(window);
    platform::Rect p = QVCoordinates::frameOfWindow(panel);
    // Centres the panel across the window: with x 100, width 800 and a panel 300 wide, 100 + 400 -
    // 150 gives 350.
    p.x = w.x + w.width * 0.5 - p.width * 0.5;
    // Puts the panel's middle two thirds of the window's height from w.y: with y 100, height 600
    // and a panel 200 high, 100 + 400 - 100 gives 400.
    p.y = w.y + (2 * w.height) / 3 - p.height * 0.5;
    panel->setWindowOpacity(0.9f);
    QVCoordinates::setFrameOfWindow(panel, p);
    panel->show();
    panel->raise();
    panel->activateWindow();
}
