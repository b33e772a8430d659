// The type an abstract substitution-group head is written with: one that every member's type
// is validly derived from.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/XSD/TRXSDForward.h"

#include <memory>

class TRNamespaceManager;
class TRComplexTypeSelector;

class TRAbstractElementTypeSelector {
public:
    // The selector keeps references to both deciders; they outlive it (one output stage).
    static std::unique_ptr<TRAbstractElementTypeSelector> abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
        TRXSDSchemaPtr schema, TRNamespaceManager& namespaceManager, TRComplexTypeSelector& complexTypeSelector);

    // The head's type, cached; null when the members have no common type.
    TRComplexTypePtr abstractElementTypeForName(const TRName& name);
    // ... computeAbstractElementTypeForName, the validly-derived tests and
    // TRBuiltinSimpleTypeHierarchy are the lane's.
};
