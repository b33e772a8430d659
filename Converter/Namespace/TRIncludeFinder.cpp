/*
 * Walks each document with a finder bound to that document's record, appending the URI of each
 * resolved include before descending into it.
 */
#include "Converter/Namespace/TRIncludeFinder.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/XSD/TRInclude.h"
#include "Converter/XSD/TRXSDSchema.h"

void TRIncludeFinder::includeFinderWithNamespaceManagerSchema(TRNamespaceManager& manager, TRXSDSchema& schema)
{
    TRIncludeFinder finder(manager, manager.lookupSourceURI(schema.URI()));
    schema.accept(finder);
}

TRIncludeFinder::TRIncludeFinder(TRNamespaceManager& manager, TRSourceURI& sourceURI)
    : m_namespaceManager(&manager), m_sourceURI(&sourceURI)
{
}

void TRIncludeFinder::visitInclude(TRInclude& include)
{
    const TRXSDSchemaPtr included = include.includedSchema();
    if (!included)
        return;
    // The manager holds records by pointer, so this one stays in place while the descent adds
    // others.
    m_sourceURI->includes.append(included->URI());
    includeFinderWithNamespaceManagerSchema(*m_namespaceManager, *included);
}
