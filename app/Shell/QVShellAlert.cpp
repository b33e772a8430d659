/*
 * Shows a warning box and maps the clicked button to a number, unless a handler is installed,
 * which then answers in its place. The handler slot is one function-level static shared by the
 * functions here.
 */
#include "app/Shell/QVShellAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace QVShellAlert {

namespace {

Handler& installedHandler()
{
    static auto* handler = new Handler;  // outlives exit
    return *handler;
}

}  // namespace

int ask(const QString& message, const QString& informativeText, const QString& defaultButton,
        const QString& alternateButton, const QString& otherButton)
{
    // The handler gets the titles as passed, so a null default title is not yet replaced by "OK".
    if (installedHandler())
        return installedHandler()(message, informativeText, defaultButton, alternateButton, otherButton);
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informativeText);
    QPushButton* first =
        box.addButton(defaultButton.isNull() ? QStringLiteral("OK") : defaultButton, QMessageBox::AcceptRole);
    QPushButton* second = alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::RejectRole);
    QPushButton* third = otherButton.isEmpty() ? nullptr : box.addButton(otherButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(first);
    box.exec();
    // Anything but a click on the second or third button counts as the default: a box with one
    // button answers 1 however it is closed.
    if (second && box.clickedButton() == second)
        return 0;
    if (third && box.clickedButton() == third)
        return -1;
    return 1;
}

void inform(const QString& message, const QString& informativeText)
{
    ask(message, informativeText, QStringLiteral("OK"), QString(), QString());
}

bool hasHandler()
{
    return bool(installedHandler());
}

void setHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}

}  // namespace QVShellAlert
