/*
 * Formats a location for diagnostics, with the object's address to tell equal-looking locations
 * apart.
 */
#include "Converter/Base/TRSourceLocation.h"

#include "platform/Format.h"

QString TRSourceLocation::description() const
{
    return platform::format("[%@/%p URI: %@; line: %d; column: %d]", "TRSourceLocation",
                            static_cast<const void*>(this), m_URI, m_line, m_column);
}
