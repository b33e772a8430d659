/*
 * Builds the definition of a named model group. Everything except the particle is handed to
 * TRDefinition; the particle stays here, where setParticle can replace it.
 */
#include "Converter/XSD/TRGroupDefinition.h"

#include "Converter/XSD/TRXSDHash.h"

// The particle is not mixed into the hash: setParticle may swap it later, and a hash taken now
// would not follow.
TRGroupDefinition::TRGroupDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRXSDParticlePtr particle)
    : TRDefinition(std::move(location), std::move(annotation), parentSchema, name, TRXSDClassHash("TRGroupDefinition")),
      m_particle(std::move(particle))
{
}

std::shared_ptr<TRGroupDefinition> TRGroupDefinition::groupDefinitionWithLocationAnnotationParentSchemaNameParticle(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
    const QString& name, TRXSDParticlePtr particle)
{
    return std::make_shared<TRGroupDefinition>(std::move(location), std::move(annotation), parentSchema, name,
                                   std::move(particle));
}
