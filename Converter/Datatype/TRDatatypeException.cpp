/*
 * Builds the exceptions of datatype failures; the factory with a message also logs it, but leaves
 * throwing to the caller.
 */
#include "Converter/Datatype/TRDatatypeException.h"

#include "QVServices/QVSLog.h"

TRDatatypeException::TRDatatypeException(const QString& message)
    : QVException(QStringLiteral("TRDatatypeException"), message)
{
}

TRDatatypeException TRDatatypeException::datatypeExceptionWithMessage(const QString& message)
{
    QVLogFunction(QVLogLevelError, "datatype exception: %@", message);
    return TRDatatypeException(message);
}
