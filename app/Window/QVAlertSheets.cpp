// QVAlert: the alert sheets the windows share.
#include "app/Window/QVAlert.h"

#include <QPushButton>

namespace {

// The error's own description; none when its details give none.
QString describedError(const platform::Error* error)
{
    // No pointer, a null error and an error without a description all come out as an empty string,
    // which the caller takes as nothing to add.
    if (!error || error->isNull())
        return QString();
    return error->userInfo.value(platform::LocalizedDescriptionKey).toString();
}

}  // namespace

QString QVAlert::informativeTextForDetailsError(const QString& details, const platform::Error* error)
{
    QString text = details;
    const QString description = describedError(error);
    if (!description.isEmpty()) {
        // The blank line only separates two texts: "Cannot save" and "Disk full" are joined by it,
        // while empty details give just "Disk full".
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += description;
    }
    return text;
}

QVAlert* QVAlert::alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
    QWidget* window, const QString& title, const QString& details, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, bool makeAlternateButtonDefault,
    QWidget* accessoryView, const platform::Error* error, DidEnd didEnd)
{
    // The texts are shown as given: a percent sign in them is no format.
    QVAlert* alert = alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        title, defaultButton, alternateButton, otherButton, informativeTextForDetailsError(details, error), window);
    alert->setAlertStyle(CriticalStyle);
    alert->setAccessoryView(accessoryView);
    // Must follow the factory call, which makes the buttons; without an alternate button it
    // changes nothing.
    if (makeAlternateButtonDefault)
        alert->makeAlternateButtonDefault();
    // The handler holds the raw pointer and disposes of the alert itself. deleteLater() waits for
    // the event loop, so the alert is still valid during didEnd and for the code further up the
    // stack that is ending the sheet.
    alert->beginSheetModalForWindowCompletionHandler(window, [alert, didEnd = std::move(didEnd)](int code) {
        if (didEnd)
            didEnd(*alert, code);
        alert->deleteLater();
    });
    return alert;
}

QVAlert* QVAlert::alertSheetForWindowMessageTitleDetailsError(QWidget* window, const QString& title,
                                                              const QString& details, const platform::Error* error)
{
    // The null DidEnd is allowed: the handler then does nothing but dispose of the alert.
    return alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
        window, title, details, QString(), QString(), QString(), false, nullptr, error, nullptr);
}
