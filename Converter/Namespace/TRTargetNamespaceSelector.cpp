/*
 * Walks one document, tallying namespaces in a map that belongs to this selector, then picks the
 * best entry and stores it in the document's source record. Only names outside any element are
 * counted, while deeper ones merely register their namespace with the manager. An include starts a
 * separate selector, so its names never enter the tally of the document that includes it.
 */
#include "Converter/Namespace/TRTargetNamespaceSelector.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRWildcardAttribute.h"
#include "Converter/XSD/TRWildcardElement.h"
#include "Converter/XSD/TRXSDSchema.h"

void TRTargetNamespaceSelector::targetNamespaceSelectorWithNamespaceManagerSchema(TRNamespaceManager& manager,
                                                                                 TRXSDSchema& schema)
{
    TRTargetNamespaceSelector selector(manager);
    schema.accept(selector);
    // The choice is stored after the walk, so included documents reached during it already have
    // theirs.
    manager.lookupSourceURI(schema.URI()).targetNamespace = selector.selectTargetNamespace();
}

TRNamespaceUsage& TRTargetNamespaceSelector::usageWithNamespace(const QString& namespaceURI)
{
    if (TRNamespaceUsage* usage = m_namespaceUsageMap.find(namespaceURI))
        return *usage;
    // The absent namespace is not registered just for being used in a name; that waits until it is
    // chosen or an "##other" wildcard excludes it.
    if (!namespaceURI.isEmpty())
        m_namespaceManager->lookupTargetNamespace(namespaceURI);
    return m_namespaceUsageMap[namespaceURI];
}

TRVoidValue TRTargetNamespaceSelector::visitElement(const TRElement& element)
{
    TRNamespaceUsage& usage = usageWithNamespace(element.name().namespaceURI());
    // Counting comes before the walk below, which can add entries to the map this reference points
    // into.
    if (!m_nested)
        ++usage.elementCount;
    const bool saved = m_nested;
    m_nested = true;
    TRXSDSchemaWalker::visitElement(element);
    // Restoring the saved value, not false, matters for siblings: with B and C inside A, leaving B
    // must keep the flag true or C would be counted as top-level.
    m_nested = saved;
    return TRVoidValueSingleton;
}

TRVoidValue TRTargetNamespaceSelector::visitAttribute(const TRAttribute& attribute)
{
    TRNamespaceUsage& usage = usageWithNamespace(attribute.name().namespaceURI());
    if (!m_nested)
        ++usage.attributeCount;
    return TRVoidValueSingleton;
}

TRVoidValue TRTargetNamespaceSelector::visitWildcardElement(const TRWildcardElement& wildcard)
{
    visitWildcard(*wildcard.wildcard());
    return TRVoidValueSingleton;
}

TRVoidValue TRTargetNamespaceSelector::visitWildcardAttribute(const TRWildcardAttribute& wildcard)
{
    visitWildcard(*wildcard.wildcard());
    return TRVoidValueSingleton;
}

void TRTargetNamespaceSelector::visitWildcard(const TRWildcard& wildcard)
{
    const std::optional<QString> other = TRNamespaceManager::otherNamespaceForWildcard(wildcard);
    if (!other)
        return;
    m_namespaceManager->lookupTargetNamespace(*other);
    if (!m_nested)
        ++usageWithNamespace(*other).attributeCount;
}

void TRTargetNamespaceSelector::visitInclude(TRInclude& include)
{
    if (const TRXSDSchemaPtr included = include.includedSchema())
        targetNamespaceSelectorWithNamespaceManagerSchema(*m_namespaceManager, *included);
}

std::optional<QString> TRTargetNamespaceSelector::selectTargetNamespace()
{
    const std::pair<QString, TRNamespaceUsage>* best = nullptr;
    for (const auto& entry : m_namespaceUsageMap) {
        // The URI comparison settles equal counts, so the result does not depend on the map's
        // order. Entries with zero counts come from nested names, and the element around them has
        // always been counted.
        if (!best || TRNamespaceUsage::namespaceUsageIsBetterThan(entry.second, best->second)
            || (entry.second == best->second && entry.first < best->first))
            best = &entry;
    }
    std::optional<QString> chosen;
    if (best)
        chosen = best->first;
    // The choice must be copied out first, because best points into this map.
    m_namespaceUsageMap.clear();
    if (chosen)
        m_namespaceManager->lookupTargetNamespace(*chosen);
    return chosen;
}
