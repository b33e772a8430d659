/*
 * Fills one process-wide slot with a Qt message box when `sharedAlert` finds it empty;
 * `setSharedAlert` overwrites the slot, so after a null the next `sharedAlert` call builds a new
 * default.
 */
#include "app/QVAlert.h"

#include <QMessageBox>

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
        // Runs a nested event loop and returns once the box is closed.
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
