// Stand-in until the real complex-type selector lands: it chooses nothing, so every group and
// simple-type definition keeps its own form and every content is written without a base.
// The real selector replaces this file.
#include "Converter/Selection/TRComplexTypeSelector.h"

#include "Converter/XSD/TRComplexTypeComplexContentExtension.h"
#include "Converter/XSD/TRComplexTypeSimpleContentExtension.h"

std::unique_ptr<TRComplexTypeSelector> TRComplexTypeSelector::complexTypeSelectorWithSchema(TRXSDSchemaPtr)
{
    return std::make_unique<TRComplexTypeSelector>();
}

TRComplexTypeSelector::~TRComplexTypeSelector() = default;

TRComplexTypePtr TRComplexTypeSelector::createComplexTypeForGroupNamespaceManager(const QString&,
                                                                                  TRNamespaceManager&)
{
    return nullptr;
}

TRComplexTypePtr TRComplexTypeSelector::createComplexTypeForSimpleType(const QString&) { return nullptr; }

bool TRComplexTypeSelector::isComplexType(const QString&) const { return false; }

std::shared_ptr<const TRComplexTypeComplexContentExtension>
TRComplexTypeSelector::transformComplexContent(const TRComplexTypeComplexContent& content)
{
    return TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithComplexTypeComplexContent(
        content);
}

std::shared_ptr<const TRComplexTypeSimpleContentExtension>
TRComplexTypeSelector::transformSimpleContent(const TRComplexTypeSimpleContent& content)
{
    return TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithComplexTypeSimpleContent(content);
}

std::optional<QString> TRComplexTypeSelector::baseForParticle(const TRXSDParticlePtr&) { return std::nullopt; }

TRXSDParticlePtr TRComplexTypeSelector::transformParticle(const TRXSDParticlePtr& particle) { return particle; }

TRAttributeUsePtr TRComplexTypeSelector::transformAttributeUses(const TRAttributeUsePtr& attributeUses)
{
    return attributeUses;
}

const TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>>& TRComplexTypeSelector::complexTypeMap() const
{
    static const TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>> none;
    return none;
}
