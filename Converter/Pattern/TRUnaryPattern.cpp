/*
 * Adds the child to the text that TRAnnotated's memberDescription gives.
 */
#include "Converter/Pattern/TRUnaryPattern.h"

#include "platform/Format.h"

QString TRUnaryPattern::memberDescription() const
{
    return platform::format("%@; child: %@", TRAnnotated::memberDescription(), m_child);
}
