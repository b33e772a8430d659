/*
 * Builds a name's written form and its diagnostic text, both read from the current fields.
 */
#include "Converter/Pattern/TRNameNameClass.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRNameNameClass::qualifiedName() const
{
    // Null and empty prefixes both count as absent: "a" with "b" gives "a:b", otherwise just "b".
    if (m_prefix.isEmpty())
        return m_localName;
    return platform::format("%@:%@", m_prefix, m_localName);
}

QString TRNameNameClass::description() const
{
    return platform::format("[%@/%p namespaceURI: %@; localName: %@; prefix: %@; super: %@]", TRClassNameOf(*this),
                            static_cast<const void*>(this), m_namespaceURI, m_localName, m_prefix,
                            TRAnnotated::description());
}
