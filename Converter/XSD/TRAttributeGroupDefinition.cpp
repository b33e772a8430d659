/*
 * Builds the named definition, handing location, annotation, schema and name to the base and
 * keeping the attribute uses itself.
 */
#include "Converter/XSD/TRAttributeGroupDefinition.h"

#include "Converter/XSD/TRXSDHash.h"

// The uses are not mixed into the hash here; setAttributeUses can replace them later, which would
// leave such a hash stale.
TRAttributeGroupDefinition::TRAttributeGroupDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRAttributeUsePtr attributeUses)
    : TRDefinition(std::move(location), std::move(annotation), parentSchema, name, TRXSDClassHash("TRAttributeGroupDefinition")),
      m_attributeUses(std::move(attributeUses))
{
}

std::shared_ptr<TRAttributeGroupDefinition> TRAttributeGroupDefinition::attributeGroupDefinitionWithLocationAnnotationParentSchemaNameAttributeUses(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRAttributeUsePtr attributeUses)
{
    // Made non-const, unlike the attribute uses, because the setter must work on it.
    return std::make_shared<TRAttributeGroupDefinition>(std::move(location), std::move(annotation), parentSchema, name,
                                   std::move(attributeUses));
}
