/*
 * Builds the definition of a named simple type. TRDefinition receives the name and parent schema,
 * and the type itself is held here as a shared, replaceable pointer.
 */
#include "Converter/XSD/TRSimpleTypeDefinition.h"

#include "Converter/XSD/TRXSDHash.h"

// The type is not mixed into the hash, since setSimpleType can exchange it after construction.
TRSimpleTypeDefinition::TRSimpleTypeDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRSimpleTypePtr simpleType)
    : TRDefinition(std::move(location), std::move(annotation), parentSchema, name, TRXSDClassHash("TRSimpleTypeDefinition")),
      m_simpleType(std::move(simpleType))
{
}

std::shared_ptr<TRSimpleTypeDefinition> TRSimpleTypeDefinition::simpleTypeDefinitionWithLocationAnnotationParentSchemaNameSimpleType(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRSimpleTypePtr simpleType)
{
    return std::make_shared<TRSimpleTypeDefinition>(std::move(location), std::move(annotation), parentSchema, name,
                                   std::move(simpleType));
}
