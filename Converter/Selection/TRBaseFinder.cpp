/*
 * Descends a particle by double dispatch until a group reference or a dead end settles its base.
 * The answer depends on the selector's choice at the time of the call, so it is final only once
 * that choice is complete.
 */
#include "Converter/Selection/TRBaseFinder.h"

#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRXSDModel.h"

TRBaseFinder::TRBaseFinder(const TRXSDSchemaPtr&, const TRComplexTypeSelector& complexTypeSelector)
    : m_complexTypeSelector(complexTypeSelector)
{}

std::unique_ptr<TRBaseFinder>
TRBaseFinder::baseFinderWithSchemaComplexTypeSelector(const TRXSDSchemaPtr& schema,
                                                      const TRComplexTypeSelector& complexTypeSelector)
{
    return std::make_unique<TRBaseFinder>(schema, complexTypeSelector);
}

std::optional<QString> TRBaseFinder::baseForParticle(const TRXSDParticlePtr& particle)
{
    return particle ? particle->accept(*this) : std::nullopt;
}

std::optional<QString> TRBaseFinder::visitSequence(const TRXSDParticleSequence& sequence)
{
    // Later children are not tried when the first has no base, because an extension can only
    // append content after its base.
    return sequence.children().empty() ? std::nullopt : sequence.children().front()->accept(*this);
}

std::optional<QString> TRBaseFinder::visitGroupRef(const TRGroupRef& groupRef)
{
    if (m_complexTypeSelector.isComplexTypeForGroup(groupRef.name()))
        return groupRef.name();
    return std::nullopt;
}
