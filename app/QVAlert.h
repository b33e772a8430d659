// Modal alerts: one button, as the preferences show when something is plainly wrong, or up
// to three buttons for a question. The default shows a Qt message box; tests install their
// own with `setSharedAlert`. Main thread only.
#pragma once

#include <QString>
#include <memory>

class QVAlert {
public:
    virtual ~QVAlert();

    // The installed alert; a Qt message box unless another was installed.
    static QVAlert& sharedAlert();
    // Null restores the Qt message box.
    static void setSharedAlert(std::shared_ptr<QVAlert> alert);

    // Shows the message and its informative text and returns when the user dismisses it.
    virtual void runModal(const QString& message, const QString& informativeText) = 0;

    // Asks a question and answers the button chosen: 1 for `defaultButton` (also Return), 0
    // for `alternateButton`, -1 for `otherButton`. Empty titles leave those buttons out.
    virtual int runModalWithButtons(const QString& message, const QString& informativeText,
                                    const QString& defaultButton, const QString& alternateButton,
                                    const QString& otherButton);
};
