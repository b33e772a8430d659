// Decides, once per conversion, which group and simple-type definitions are written as named
// complex types, and rewrites the content of the types that use them as extensions.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <QString>

#include <memory>
#include <optional>

class TRNamespaceManager;
class TRRefs;
class TRNamedComplexType;
class TRBaseFinder;
class TRComplexTypeSelectorSchemaTransformer;

class TRComplexTypeSelector : public TRXSDSchemaWalker {
public:
    // Survey and choice are complete when this returns.
    static std::unique_ptr<TRComplexTypeSelector> complexTypeSelectorWithSchema(TRXSDSchemaPtr schema);
    ~TRComplexTypeSelector() override;

    // The complex type to write under the group's name; null when the name was not chosen.
    TRComplexTypePtr createComplexTypeForGroupNamespaceManager(const QString& groupName,
                                                               TRNamespaceManager& namespaceManager);
    // The same for a simple type definition.
    TRComplexTypePtr createComplexTypeForSimpleType(const QString& simpleTypeName);
    bool isComplexType(const QString& name) const;

    std::shared_ptr<const TRComplexTypeComplexContentExtension>
    transformComplexContent(const TRComplexTypeComplexContent& content);
    std::shared_ptr<const TRComplexTypeSimpleContentExtension>
    transformSimpleContent(const TRComplexTypeSimpleContent& content);
    // Name of the chosen group the particle extends; none for a null particle or no base.
    std::optional<QString> baseForParticle(const TRXSDParticlePtr& particle);
    // The particle without the references to chosen groups (may become null).
    TRXSDParticlePtr transformParticle(const TRXSDParticlePtr& particle);
    // References to chosen names replaced by the empty attribute group.
    TRAttributeUsePtr transformAttributeUses(const TRAttributeUsePtr& attributeUses);

    const TROrderedMap<QString, std::shared_ptr<TRNamedComplexType>>& complexTypeMap() const;
    // ... the walker overrides, the three survey maps and the internal steps are the lane's.
};
