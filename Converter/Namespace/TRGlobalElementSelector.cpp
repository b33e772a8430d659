/*
 * Walks a document and keeps, per element name, the strongest level seen and the one declaration
 * found there. Each included document gets its own selector with its own namespace flag, while the
 * results meet in the manager's name records.
 */
#include "Converter/Namespace/TRGlobalElementSelector.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRXSDSchema.h"

void TRGlobalElementSelector::globalElementSelectorWithNamespaceManagerSchema(TRNamespaceManager& manager,
                                                                             TRXSDSchema& schema)
{
    const std::optional<QString> targetNamespace = manager.targetNamespaceForSchemaURI(schema.URI());
    TRGlobalElementSelector selector(manager, targetNamespace && targetNamespace->isEmpty());
    schema.accept(selector);
}

TRVoidValue TRGlobalElementSelector::visitElement(const TRElement& element)
{
    if (!element.name().namespaceURI().isEmpty() || m_absentTargetNamespace) {
        TRNameInfo& info = m_namespaceManager->lookupElementName(element.name());
        const int level = m_nested ? TRNameInfo::Nested : TRNameInfo::TopLevel;
        const TRStructurePtr self = TRXSDShared(element);
        // Two different nested declarations of one name leave null, and a third cannot bring it
        // back; a top-level one (2 over 1) still takes the name.
        if (level > info.occur) {
            info.occur = level;
            info.globalType = self;
        } else if (level == info.occur && !TRStructureEquals(self, info.globalType)) {
            info.globalType = nullptr;
        }
    }
    // Restored afterwards, so the next sibling is judged at its own level.
    const bool saved = m_nested;
    m_nested = true;
    TRXSDSchemaWalker::visitElement(element);
    m_nested = saved;
    return TRVoidValueSingleton;
}

void TRGlobalElementSelector::visitInclude(TRInclude& include)
{
    if (const TRXSDSchemaPtr included = include.includedSchema())
        globalElementSelectorWithNamespaceManagerSchema(*m_namespaceManager, *included);
}
