// Removes from a content what its base named complex type stands for: references to groups
// chosen as named complex types leave the particle (a sequence left with one child becomes
// that child, one left with none is removed), and references to attribute groups of chosen
// names become the empty attribute group. Elements and attributes are kept as they are,
// without descending into them: a nested element's type is rewritten when it is written.
//
// Holds the selector without owning it; the selector owns the transformer.
#pragma once

#include "Converter/XSD/TRXSDSchemaTransformer.h"

#include <memory>

class TRComplexTypeSelector;

class TRComplexTypeSelectorSchemaTransformer : public TRXSDSchemaTransformer {
public:
    TRComplexTypeSelectorSchemaTransformer(TRXSDSchemaPtr schema, const TRComplexTypeSelector& complexTypeSelector);
    static std::unique_ptr<TRComplexTypeSelectorSchemaTransformer>
    complexTypeSelectorSchemaTransformerWithSchemaComplexTypeSelector(TRXSDSchemaPtr schema,
                                                                      const TRComplexTypeSelector& complexTypeSelector);

    // Null stays null; a particle may become null (removed).
    using TRXSDSchemaTransformer::transformAttributeUses;
    using TRXSDSchemaTransformer::transformParticle;

    TRXSDParticlePtr visitGroupRef(const TRGroupRef& groupRef) override;
    TRXSDParticlePtr visitElement(const TRElement& element) override;
    TRAttributeUsePtr visitAttributeGroupRef(const TRAttributeGroupRef& groupRef) override;
    TRAttributeUsePtr visitAttribute(const TRAttribute& attribute) override;

private:
    const TRComplexTypeSelector& m_complexTypeSelector;  // not owned; owns this transformer
};
