/*
 * Joins an internal error's place, operation and detail into one text for the shared error
 * recovery attempter.
 */
#include "app/Markup/QVMarkupReport.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/Format.h"

void QVMarkupReportInternalError(const char* file, int line, const char* operation, const QString& detail)
{
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(
        platform::format("FATAL ERROR [%s:%d] %s %@!", file, line, operation, detail));
}
