/*
 * Describes a document for diagnostics; the address tells apart documents whose encoding and
 * pattern read alike.
 */
#include "Converter/Pattern/TRSchemaDocument.h"

#include "Converter/Pattern/TRPattern.h"
#include "platform/Format.h"

QString TRSchemaDocument::description() const
{
    return platform::format("[%@/%p encoding: %@; pattern: %@]", "TRSchemaDocument", static_cast<const void*>(this),
                            m_encoding, m_pattern);
}
