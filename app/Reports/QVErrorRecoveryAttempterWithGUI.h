// The error reporter the application installs at launch: every presented error opens the
// error-report window on the main thread. A caller on another thread waits until the window
// has closed (while the main thread keeps running); errors that arrive while it shows are
// appended to it, so there is only ever one window.
#pragma once

#include "QVServices/QVErrorRecoveryAttempter.h"

class QVErrorRecoveryAttempterWithGUI : public QVErrorRecoveryAttempter {
public:
    void presentError(const platform::Error& error) override;
};
