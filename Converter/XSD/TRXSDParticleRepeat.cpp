/*
 * Pairs one child particle with an occurrence range, and lets both take part in the hash and in
 * equality.
 */
#include "Converter/XSD/TRXSDParticleRepeat.h"

#include "Converter/XSD/TRXSDHash.h"

TRXSDParticleRepeat::TRXSDParticleRepeat(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                         TRXSDParticlePtr child, const TROccurs& occurs)
    : TRXSDParticle(std::move(location), std::move(annotation), TRXSDClassHash("TRXSDParticleRepeat")),
      m_child(std::move(child)), m_occurs(occurs)
{
    // A null child leaves the hash as it was, so it must be tested before its hash is asked for.
    if (m_child)
        combineHash(m_child->hash());
    combineHash(m_occurs.hash());
}

std::shared_ptr<const TRXSDParticleRepeat> TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRXSDParticlePtr child, const TROccurs& occurs)
{
    return std::make_shared<const TRXSDParticleRepeat>(std::move(location), std::move(annotation), std::move(child),
                                                       occurs);
}

bool TRXSDParticleRepeat::hasEqualFields(const TRXSDAnnotated& other) const
{
    const auto& repeat = static_cast<const TRXSDParticleRepeat&>(other);
    // The ranges go first because they are cheap to compare; the children, which may be deep
    // trees, are compared only when the ranges agree.
    return m_occurs == repeat.m_occurs && TRXSDEqual(m_child, repeat.m_child);
}
