// Finds the chosen group that a content particle extends: the particle itself when it is a
// reference to a group chosen as a named complex type, or the first child of a sequence,
// followed down through first children. Every other particle has no base.
//
// Holds the selector without owning it; the selector owns the finder.
#pragma once

#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDParticleVisitor.h"

#include <QString>

#include <memory>
#include <optional>

class TRComplexTypeSelector;

class TRBaseFinder : public TRXSDParticleVisitor<std::optional<QString>> {
public:
    // The schema is not kept.
    TRBaseFinder(const TRXSDSchemaPtr& schema, const TRComplexTypeSelector& complexTypeSelector);
    static std::unique_ptr<TRBaseFinder>
    baseFinderWithSchemaComplexTypeSelector(const TRXSDSchemaPtr& schema,
                                            const TRComplexTypeSelector& complexTypeSelector);

    // None for a null particle.
    std::optional<QString> baseForParticle(const TRXSDParticlePtr& particle);

    std::optional<QString> visitElement(const TRElement&) override { return std::nullopt; }
    std::optional<QString> visitWildcardElement(const TRWildcardElement&) override { return std::nullopt; }
    std::optional<QString> visitRepeat(const TRXSDParticleRepeat&) override { return std::nullopt; }
    std::optional<QString> visitSequence(const TRXSDParticleSequence& sequence) override;
    std::optional<QString> visitChoice(const TRXSDParticleChoice&) override { return std::nullopt; }
    std::optional<QString> visitAll(const TRXSDParticleAll&) override { return std::nullopt; }
    std::optional<QString> visitGroupRef(const TRGroupRef& groupRef) override;

private:
    const TRComplexTypeSelector& m_complexTypeSelector;  // not owned; owns this finder
};
