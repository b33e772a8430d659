// A modal alert with one button, as the preferences show when something is plainly wrong.
// The default shows a Qt message box; tests install their own with `setSharedAlert`.
// Main thread only.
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
};
