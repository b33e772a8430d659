/*
 * Describes a define as text, with its body, its combine method and the inherited description
 * nested as the last part.
 */
#include "Converter/Pattern/TRDefineComponent.h"

#include "Converter/Base/TRDescription.h"
#include "Converter/Pattern/TRPattern.h"
#include "platform/Format.h"

QString TRDefineComponent::description() const
{
    // A null combine method is the ordinary case, so it is tested before value() is called through
    // it.
    return platform::format("[%@/%p: name: %@; body: %@; combine: %@; super: %@]", TRClassNameOf(*this),
                            static_cast<const void*>(this), m_name, m_body,
                            m_combine ? m_combine->value() : QString(), TRAnnotated::description());
}
