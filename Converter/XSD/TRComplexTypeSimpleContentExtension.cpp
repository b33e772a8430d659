/*
 * Adds a base name to simple content, while the parent constructor computes the hash and the
 * inherited isEqual does the comparing, both without the base. An extension can be made from
 * separate parts or from existing simple content.
 */
#include "Converter/XSD/TRComplexTypeSimpleContentExtension.h"

TRComplexTypeSimpleContentExtension::TRComplexTypeSimpleContentExtension(TRAttributeUsePtr attributeUses,
                                                                         TRSimpleTypePtr simpleType,
                                                                         const QString& base)
    : TRComplexTypeSimpleContent(std::move(attributeUses), std::move(simpleType)), m_base(base)
{
}

std::shared_ptr<const TRComplexTypeSimpleContentExtension>
TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithAttributeUsesSimpleTypeBase(
    TRAttributeUsePtr attributeUses, TRSimpleTypePtr simpleType, const QString& base)
{
    return std::make_shared<const TRComplexTypeSimpleContentExtension>(std::move(attributeUses),
                                                                       std::move(simpleType), base);
}

std::shared_ptr<const TRComplexTypeSimpleContentExtension>
TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithComplexTypeSimpleContent(
    const TRComplexTypeSimpleContent& content)
{
    // Only the pointers are copied, so both objects refer to the same attribute uses and simple
    // type. The original is left unchanged, and the copy equals it because the null base plays no
    // part in equality.
    return std::make_shared<const TRComplexTypeSimpleContentExtension>(content.attributeUses(), content.simpleType(),
                                                                       QString());
}
