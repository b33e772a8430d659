// A top-level definition of a named simple type.
// The field is the model's one settable value besides those of root declarations and
// comments: the setter replaces it (the transformer stores what it made).
#pragma once

#include "Converter/XSD/TRDefinition.h"

class TRSimpleTypeDefinition : public TRDefinition {
public:
    TRSimpleTypeDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRSimpleTypePtr simpleType);
    static std::shared_ptr<TRSimpleTypeDefinition> simpleTypeDefinitionWithLocationAnnotationParentSchemaNameSimpleType(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRSimpleTypePtr simpleType);

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitSimpleTypeDefinition(*this); }

    const TRSimpleTypePtr& simpleType() const { return m_simpleType; }
    void setSimpleType(TRSimpleTypePtr simpleType) { m_simpleType = std::move(simpleType); }

private:
    TRSimpleTypePtr m_simpleType;
};
