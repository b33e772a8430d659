/*
 * Builds references that hold just a group's name, so that name, not the group's content, feeds
 * both the hash and the comparison. Looking up the definition is left to the caller.
 */
#include "Converter/XSD/TRGroupRef.h"

#include "Converter/XSD/TRXSDHash.h"

TRGroupRef::TRGroupRef(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name)
    : TRXSDParticle(std::move(location), std::move(annotation), TRXSDClassHash("TRGroupRef")), m_name(name)
{
    // Must cover what hasEqualFields compares, so that equal references hash alike.
    combineHash(TRXSDStringHash(m_name));
}

std::shared_ptr<const TRGroupRef> TRGroupRef::groupRefWithLocationAnnotationName(TRSourceLocationPtr location,
                                                                                 TRAnnotationPtr annotation,
                                                                                 const QString& name)
{
    return std::make_shared<const TRGroupRef>(std::move(location), std::move(annotation), name);
}

bool TRGroupRef::hasEqualFields(const TRXSDAnnotated& other) const
{
    // The cast is unchecked: `other` must already be known to be a TRGroupRef.
    return m_name == static_cast<const TRGroupRef&>(other).m_name;
}
