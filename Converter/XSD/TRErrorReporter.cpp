/*
 * Writes input problems to the process log and remembers whether any of them was an error. The six
 * methods differ in the number of arguments they print and in whether they set the flag. Logging
 * an error does not stop the caller, which carries on until the flag is tested.
 */
#include "Converter/XSD/TRErrorReporter.h"

#include "QVServices/QVSLog.h"

void TRErrorReporter::errorWithKeySourceLocation(const QString& key, const TRSourceLocationPtr& location)
{
    // Set before logging and never cleared, so a later warning cannot hide an earlier error.
    m_hadError = true;
    QVLog(QVLogLevelInformation, "input error - %@/%@", key, location);
}

void TRErrorReporter::errorWithKeyArgSourceLocation(const QString& key, const QString& arg,
                                                    const TRSourceLocationPtr& location)
{
    m_hadError = true;
    // The location is passed ahead of arg to match the format: key k, location L and argument a
    // print as "input error - k/L: a".
    QVLog(QVLogLevelInformation, "input error - %@/%@: %@", key, location, arg);
}

void TRErrorReporter::errorWithKeyArgArgSourceLocation(const QString& key, const QString& arg1, const QString& arg2,
                                                       const TRSourceLocationPtr& location)
{
    m_hadError = true;
    QVLog(QVLogLevelInformation, "input error - %@/%@: %@/%@", key, location, arg1, arg2);
}

// The warning methods leave m_hadError alone, so input that causes only warnings can still be
// converted.
void TRErrorReporter::warningWithKeySourceLocation(const QString& key, const TRSourceLocationPtr& location)
{
    QVLog(QVLogLevelInformation, "input warning - %@/%@", key, location);
}

void TRErrorReporter::warningWithKeyArgSourceLocation(const QString& key, const QString& arg,
                                                      const TRSourceLocationPtr& location)
{
    QVLog(QVLogLevelInformation, "input warning - %@/%@: %@", key, location, arg);
}

void TRErrorReporter::warningWithKeyArgArgSourceLocation(const QString& key, const QString& arg1,
                                                         const QString& arg2, const TRSourceLocationPtr& location)
{
    QVLog(QVLogLevelInformation, "input warning - %@/%@: %@/%@", key, location, arg1, arg2);
}
