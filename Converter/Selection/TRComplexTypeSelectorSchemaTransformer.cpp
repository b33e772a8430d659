/*
 * Asks the selector at each reference whether the name was chosen, and takes the reference out if
 * so. Removal has two forms: null for a particle, the empty attribute group for an attribute use.
 * The answers follow the selector's current choices, so a content transformed before the choice is
 * complete keeps references to names chosen later.
 */
#include "Converter/Selection/TRComplexTypeSelectorSchemaTransformer.h"

#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRXSDModel.h"

TRComplexTypeSelectorSchemaTransformer::TRComplexTypeSelectorSchemaTransformer(
    TRXSDSchemaPtr schema, const TRComplexTypeSelector& complexTypeSelector)
    : TRXSDSchemaTransformer(std::move(schema)), m_complexTypeSelector(complexTypeSelector)
{}

std::unique_ptr<TRComplexTypeSelectorSchemaTransformer>
TRComplexTypeSelectorSchemaTransformer::complexTypeSelectorSchemaTransformerWithSchemaComplexTypeSelector(
    TRXSDSchemaPtr schema, const TRComplexTypeSelector& complexTypeSelector)
{
    return std::make_unique<TRComplexTypeSelectorSchemaTransformer>(std::move(schema), complexTypeSelector);
}

TRXSDParticlePtr TRComplexTypeSelectorSchemaTransformer::visitGroupRef(const TRGroupRef& groupRef)
{
    // A name chosen for a simple type does not count here, so a group reference of that name
    // stays.
    if (m_complexTypeSelector.isComplexTypeForGroup(groupRef.name()))
        return nullptr;
    return TRXSDShared(groupRef);
}

TRXSDParticlePtr TRComplexTypeSelectorSchemaTransformer::visitElement(const TRElement& element)
{
    return TRXSDShared(element);
}

TRAttributeUsePtr TRComplexTypeSelectorSchemaTransformer::visitAttributeGroupRef(const TRAttributeGroupRef& groupRef)
{
    // Either kind counts, since the attribute group goes with the chosen name whether that was a
    // group or a simple type.
    if (m_complexTypeSelector.isComplexType(groupRef.name()))
        return TRAttributeGroupEmpty();
    return TRXSDShared(groupRef);
}

TRAttributeUsePtr TRComplexTypeSelectorSchemaTransformer::visitAttribute(const TRAttribute& attribute)
{
    return TRXSDShared(attribute);
}
