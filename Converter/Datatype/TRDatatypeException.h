// The exception of datatype failures: an unknown datatype name, a value that
// checkValidInValidationContext refuses. Thrown and caught inside the converter (the
// datatype repertoire catches it); never crosses a thread or a libxml2 callback.
#pragma once

#include "QVServices/QVException.h"

#include <QString>

class TRDatatypeException : public QVException {
public:
    explicit TRDatatypeException(const QString& message = QString());

    // An exception with no message.
    static TRDatatypeException datatypeException() { return TRDatatypeException(); }
    // Logs "datatype exception: %@" at level 3 and answers an exception with the message.
    static TRDatatypeException datatypeExceptionWithMessage(const QString& message);
};
