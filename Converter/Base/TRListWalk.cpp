/*
 * Builds the list-mutation message and hands it to the shared error attempter; the operation text
 * identifies the walk, since __FILE__ and __LINE__ point here whatever the caller.
 */
#include "Converter/Base/TRListWalk.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"

void TRReportListMutation(const char* operation)
{
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(platform::format(
        "FATAL ERROR [%s:%d] %s %@!", __FILE__, __LINE__, operation,
        QStringLiteral("the list was changed while it was being walked; the walk stops here")));
}
