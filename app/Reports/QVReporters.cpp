#include "app/Reports/QVReporters.h"

#include "app/Reports/QVErrorRecoveryAttempterWithGUI.h"

void QVInstallReporters()
{
    QVErrorRecoveryAttempter::setSharedErrorRecoveryAttempter(std::make_shared<QVErrorRecoveryAttempterWithGUI>());
}
