/*
 * Appends the name class to the text the unary base builds, child included.
 */
#include "Converter/Pattern/TRNameClassedPattern.h"

#include "Converter/Pattern/TRNameClass.h"
#include "platform/Format.h"

QString TRNameClassedPattern::memberDescription() const
{
    return platform::format("%@; nameClass: %@", TRUnaryPattern::memberDescription(), m_nameClass);
}
