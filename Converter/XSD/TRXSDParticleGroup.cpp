/*
 * Holds what the compositors have in common: the member list, its share of the hash and the
 * position-by-position comparison.
 */
#include "Converter/XSD/TRXSDParticleGroup.h"

#include "Converter/XSD/TRXSDHash.h"

TRXSDParticleGroup::TRXSDParticleGroup(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                       TRXSDParticleListPtr children, quint64 classHash)
    : TRXSDParticle(std::move(location), std::move(annotation), classHash),
      m_children(children ? std::move(children) : std::make_shared<const TRXSDParticleList>())
{
    // Reads the member, since the parameter may have been null or already moved from.
    combineHash(TRXSDListHash(*m_children));
}

bool TRXSDParticleGroup::hasEqualFields(const TRXSDAnnotated& other) const
{
    // The cast requires `other` to be a group.
    return TRXSDListsAreEqual(*m_children, *static_cast<const TRXSDParticleGroup&>(other).m_children);
}
