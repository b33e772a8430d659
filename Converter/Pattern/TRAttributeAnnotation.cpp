/*
 * Formats a foreign attribute as text; the prefix is left out even when set, and the address tells
 * annotations with equal values apart.
 */
#include "Converter/Pattern/TRAttributeAnnotation.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRAttributeAnnotation::description() const
{
    return platform::format("[%@/%p] namespaceURI: %@; localName: %@; value: %@", TRClassNameOf(*this),
                            static_cast<const void*>(this), m_namespaceURI, m_localName, m_value);
}
