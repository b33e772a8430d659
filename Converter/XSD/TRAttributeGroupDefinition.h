// A top-level definition of a named attribute group: its attribute uses (as a rule a TRAttributeGroup).
// The field is the model's one settable value besides those of root declarations and
// comments: the setter replaces it (the transformer stores what it made).
#pragma once

#include "Converter/XSD/TRDefinition.h"

class TRAttributeGroupDefinition : public TRDefinition {
public:
    TRAttributeGroupDefinition(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRAttributeUsePtr attributeUses);
    static std::shared_ptr<TRAttributeGroupDefinition> attributeGroupDefinitionWithLocationAnnotationParentSchemaNameAttributeUses(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& parentSchema,
        const QString& name, TRAttributeUsePtr attributeUses);

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitAttributeGroupDefinition(*this); }

    const TRAttributeUsePtr& attributeUses() const { return m_attributeUses; }
    void setAttributeUses(TRAttributeUsePtr attributeUses) { m_attributeUses = std::move(attributeUses); }

private:
    TRAttributeUsePtr m_attributeUses;
};
