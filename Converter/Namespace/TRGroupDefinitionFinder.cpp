/*
 * Collects group definitions during one walk of the schema and returns a copy of the list, which
 * shares ownership of the definitions.
 */
#include "Converter/Namespace/TRGroupDefinitionFinder.h"

#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRXSDSchema.h"

std::vector<std::shared_ptr<TRGroupDefinition>> TRGroupDefinitionFinder::findGroupDefinitionsForSchema(
    TRXSDSchema& schema)
{
    TRGroupDefinitionFinder finder;
    schema.accept(finder);
    return finder.m_list;
}

void TRGroupDefinitionFinder::visitGroupDefinition(TRGroupDefinition& definition)
{
    m_list.push_back(TRXSDShared(definition));
}
