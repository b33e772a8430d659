// One error as one line of text: "<kind> at Line <line>: <description>. <suggestion>", each
// part only when present. Used for the lines of records built around existing errors and
// as a value transformer of the user interface (one way only).
#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariant>

class QVTransformerValidationErrorToString {
public:
    static const char* transformedValueClass() { return "QString"; }
    static bool allowsReverseTransformation() { return false; }

    // A null string for an invalid value; a QVException (internal inconsistency) for a value
    // that is not an error.
    static QVariant transformedValue(const QVariant& value);
    static QString transformedError(const platform::Error& error);
};
