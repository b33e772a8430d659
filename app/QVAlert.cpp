#include "app/QVAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

class MessageBoxAlert : public QVAlert {
public:
    void runModal(const QString& message, const QString& informativeText) override
    {
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(message);
        box.setInformativeText(informativeText);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
};

std::shared_ptr<QVAlert>& installedAlert()
{
    static auto* alert = new std::shared_ptr<QVAlert>;  // outlives exit
    return *alert;
}

}  // namespace

QVAlert::~QVAlert() = default;

int QVAlert::runModalWithButtons(const QString& message, const QString& informativeText,
                                 const QString& defaultButton, const QString& alternateButton,
                                 const QString& otherButton)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informativeText);
    QPushButton* first = box.addButton(defaultButton.isEmpty() ? QStringLiteral("OK") : defaultButton,
                                       QMessageBox::AcceptRole);
    QPushButton* second = alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::RejectRole);
    QPushButton* third = otherButton.isEmpty() ? nullptr : box.addButton(otherButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(first);
    box.exec();
    if (box.clickedButton() == second && second)
        return 0;
    if (box.clickedButton() == third && third)
        return -1;
    return 1;
}

QVAlert& QVAlert::sharedAlert()
{
    if (!installedAlert())
        installedAlert() = std::make_shared<MessageBoxAlert>();
    return *installedAlert();
}

void QVAlert::setSharedAlert(std::shared_ptr<QVAlert> alert)
{
    installedAlert() = std::move(alert);
}
