// The critical alert with a details box: long error texts (parser and transformer output)
// go into the alert's error box, which scrolls before it passes the screen.
#include "app/Shell/QVShellAlert.h"

#include "app/Window/QVAlert.h"

#include <memory>

namespace QVShellAlert {

void critical(const QString& message, const QString& informativeText, const QString& detailsText)
{
    const QString details = detailsText.trimmed();
    if (hasHandler()) {
        QString informative = informativeText;
        if (!details.isEmpty())
            informative += (informative.isEmpty() ? QString() : QStringLiteral("\n")) + details;
        ask(message, informative, QStringLiteral("OK"), QString(), QString());
        return;
    }
    const std::unique_ptr<QVAlert> alert(
        QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
            message, QString(), QString(), QString(), informativeText));
    alert->setAlertStyle(QVAlert::CriticalStyle);
    alert->addErrorBoxForDescription(details);
    alert->runModal();
}

}  // namespace QVShellAlert
