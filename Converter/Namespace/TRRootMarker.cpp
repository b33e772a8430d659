/*
 * Turns each element it is handed into a Root declaration without calling the base walk, so
 * elements nested inside it stay unmarked.
 */
#include "Converter/Namespace/TRRootMarker.h"

#include "Converter/Namespace/TRNamespaceManager.h"

TRVoidValue TRRootMarker::visitElement(const TRElement& element)
{
    TRNameInfo& info = m_namespaceManager->lookupElementName(element.name());
    info.globalType = TRXSDShared(element);
    info.occur = TRNameInfo::Root;
    m_namespaceManager->lookupTargetNamespace(element.name().namespaceURI());
    return TRVoidValueSingleton;
}
