// A top-level definition of a named model group: its particle.
// The field is the model's one settable value besides those of root declarations and
// comments: the setter replaces it (the transformer stores what it made).
#pragma once

#include "Converter/XSD/TRDefinition.h"

class TRGroupDefinition : public TRDefinition {
public:
    TRGroupDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRXSDParticlePtr particle);
    static std::shared_ptr<TRGroupDefinition> groupDefinitionWithLocationAnnotationParentSchemaNameParticle(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRXSDParticlePtr particle);

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitGroupDefinition(*this); }

    const TRXSDParticlePtr& particle() const { return m_particle; }
    void setParticle(TRXSDParticlePtr particle) { m_particle = std::move(particle); }

private:
    TRXSDParticlePtr m_particle;
};
