/*
 * Supplies the default description, which names the dynamic class, so a subclass without its own
 * form still prints correctly.
 */
#include "Converter/Base/TRSourceObject.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRSourceObject::description() const
{
    return platform::format("[%@/%p sourceLocation: %@]", TRClassNameOf(*this), static_cast<const void*>(this),
                            m_sourceLocation);
}
