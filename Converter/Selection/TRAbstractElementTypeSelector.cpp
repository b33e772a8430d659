// Stand-in until the real abstract-element-type selector lands: no head gets a type of its
// own. The real selector replaces this file.
#include "Converter/Selection/TRAbstractElementTypeSelector.h"

std::unique_ptr<TRAbstractElementTypeSelector>
TRAbstractElementTypeSelector::abstractElementTypeSelectorWithSchemaNamespaceManagerComplexTypeSelector(
    TRXSDSchemaPtr, TRNamespaceManager&, TRComplexTypeSelector&)
{
    return std::make_unique<TRAbstractElementTypeSelector>();
}

TRComplexTypePtr TRAbstractElementTypeSelector::abstractElementTypeForName(const TRName&) { return nullptr; }
