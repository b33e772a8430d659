/*
 * Adds a base name to complex content and leaves hashing and comparison to the parent class, which
 * never sees that name. One factory takes the base from its caller, the other turns existing
 * content into an extension.
 */
#include "Converter/XSD/TRComplexTypeComplexContentExtension.h"

TRComplexTypeComplexContentExtension::TRComplexTypeComplexContentExtension(TRAttributeUsePtr attributeUses,
                                                                           TRXSDParticlePtr particle, bool mixed,
                                                                           const QString& base)
    : TRComplexTypeComplexContent(std::move(attributeUses), std::move(particle), mixed), m_base(base)
{
}

std::shared_ptr<const TRComplexTypeComplexContentExtension>
TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithAttributeUsesParticleMixedBase(
    TRAttributeUsePtr attributeUses, TRXSDParticlePtr particle, bool mixed, const QString& base)
{
    return std::make_shared<const TRComplexTypeComplexContentExtension>(std::move(attributeUses), std::move(particle),
                                                                        mixed, base);
}

std::shared_ptr<const TRComplexTypeComplexContentExtension>
TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithComplexTypeComplexContent(
    const TRComplexTypeComplexContent& content)
{
    // The new object shares the attribute uses and the particle with the given content through the
    // shared pointers, without a deep copy. The null QString marks the base as absent, and the
    // mixed flag is carried over.
    return std::make_shared<const TRComplexTypeComplexContentExtension>(content.attributeUses(), content.particle(),
                                                                        content.mixed(), QString());
}
