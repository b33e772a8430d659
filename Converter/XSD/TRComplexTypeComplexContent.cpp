/*
 * Builds complex content and compares it by value. The hash is computed once from the constructor
 * arguments and handed to the base class, before the object's own fields exist. isEqual then uses
 * it to turn away pairs with different hashes before it compares particles and attribute uses.
 */
#include "Converter/XSD/TRComplexTypeComplexContent.h"

#include "Converter/XSD/TRAttributeUse.h"
#include "Converter/XSD/TRXSDHash.h"
#include "Converter/XSD/TRXSDParticle.h"

namespace {

quint64 complexContentHash(const TRAttributeUsePtr& attributeUses, const TRXSDParticlePtr& particle)
{
    // The fixed class name also serves extensions, which are built through this constructor, so an
    // extension and plain content with equal fields hash alike. With both pointers null this value
    // is the whole hash.
    quint64 hash = TRXSDClassHash("TRComplexTypeComplexContent");
    if (attributeUses)
        hash ^= attributeUses->hash();
    if (particle)
        hash ^= particle->hash();
    return hash;
}

}  // namespace

// attributeUses is copied into the base, not moved: the same argument list reads it for the hash,
// and the order of evaluation is unspecified. The particle is moved only after the base is built.
TRComplexTypeComplexContent::TRComplexTypeComplexContent(TRAttributeUsePtr attributeUses,
                                                         TRXSDParticlePtr particle, bool mixed)
    : TRComplexTypeAllowedContent(attributeUses, complexContentHash(attributeUses, particle)),
      m_particle(std::move(particle)), m_mixed(mixed)
{
}

std::shared_ptr<const TRComplexTypeComplexContent>
TRComplexTypeComplexContent::complexTypeComplexContentWithAttributeUsesParticleMixed(TRAttributeUsePtr attributeUses,
                                                                                   TRXSDParticlePtr particle,
                                                                                   bool mixed)
{
    return std::make_shared<const TRComplexTypeComplexContent>(std::move(attributeUses), std::move(particle), mixed);
}

bool TRComplexTypeComplexContent::isEqual(const TRComplexType& other) const
{
    if (this == &other)
        return true;
    const auto* content = dynamic_cast<const TRComplexTypeComplexContent*>(&other);
    return content && hash() == content->hash() && m_mixed == content->m_mixed &&
           TRXSDEqual(m_particle, content->m_particle) && TRXSDEqual(attributeUses(), content->attributeUses());
}
