/*
 * Flattens a completion candidate into a record of plain C strings and counts that stands apart
 * from the schema. fromCandidate copies the names of the declaration and its type and the place in
 * the schema document, then turns each description from SchemaAttributeUses::ofType into a nested
 * record. free walks the same structure back and must stay its mirror: texts come from libxml2's
 * allocator and go to xmlFree, records and pointer arrays come from new and go to delete.
 */
#include "platform/libxml/SchemaElementCompletion.h"

#include <libxml/tree.h>

namespace platform::libxml {

namespace {

xmlChar* copiedText(const xmlChar* text)
{
    return text ? xmlStrdup(text) : nullptr;
}

xmlChar* copiedDocumentURLOf(xmlNodePtr node)
{
    return node && node->doc ? copiedText(node->doc->URL) : nullptr;
}

// xmlGetNodePath already allocates its result, so unlike the other texts it is taken over without
// a copy; a path looks like /xs:schema/xs:element[2].
xmlChar* copiedNodePath(xmlNodePtr node)
{
    return node ? xmlGetNodePath(node) : nullptr;
}

SchemaElementCompletionAttribute* attributeRecord(const SchemaAttributeDescription& description)
{
    auto* record = new SchemaElementCompletionAttribute{};
    record->name = copiedText(description.name);
    record->namespaceURI = copiedText(description.namespaceURI);
    record->typeName = copiedText(description.typeName);
    record->typeNamespaceURI = copiedText(description.typeNamespaceURI);
    const xmlNodePtr node = description.declaration ? description.declaration->node : nullptr;
    record->schemaDocumentURL = copiedDocumentURLOf(node);
    record->declarationXPath = copiedNodePath(node);
    record->enumerationCount = int32_t(description.enumeration.size());
    // With no enumeration the array pointer stays null from the value initialisation; with three
    // values it gets three slots, each holding its own copy.
    if (record->enumerationCount > 0) {
        record->enumerationValues = new xmlChar*[description.enumeration.size()];
        for (size_t i = 0; i < description.enumeration.size(); ++i)
            record->enumerationValues[i] = copiedText(description.enumeration[i]);
    }
    return record;
}

void freeAttributeRecord(SchemaElementCompletionAttribute* record)
{
    for (int32_t i = 0; i < record->enumerationCount; ++i)
        xmlFree(record->enumerationValues[i]);
    delete[] record->enumerationValues;
    for (xmlChar* text : {record->name, record->namespaceURI, record->typeName, record->typeNamespaceURI,
                          record->schemaDocumentURL, record->declarationXPath}) {
        if (text)
            xmlFree(text);
    }
    delete record;
}

}  // namespace

SchemaElementCompletion* SchemaElementCompletion::fromCandidate(const SchemaCandidate& candidate, bool allAttributes)
{
    auto* record = new SchemaElementCompletion{};
    const xmlSchemaElementPtr declaration = candidate.declaration;
    // No declaration means character content: the zeroed record gets just its name and type, so
    // attributeCount stays 0 and free has no attributes to walk.
    if (!declaration) {
        record->name = xmlStrdup(reinterpret_cast<const xmlChar*>("#PCDATA"));
        record->type = SchemaElementCompletionCharacterContent;
        return record;
    }
    record->name = copiedText(declaration->name);
    record->namespaceURI = copiedText(declaration->targetNamespace);
    record->type = SchemaElementCompletionElement;
    const xmlSchemaTypePtr type = candidate.type;
    // Built-in types are recognised by their kind, declared ones by the global flag: an element of
    // type xs:string reports "string", one with an inline type leaves both type names null.
    if (type && (type->type == XML_SCHEMA_TYPE_BASIC || (type->flags & XML_SCHEMAS_TYPE_GLOBAL))) {
        record->typeName = copiedText(type->name);
        record->typeNamespaceURI = copiedText(type->targetNamespace);
    }
    record->schemaDocumentURL = copiedDocumentURLOf(declaration->node);
    record->declarationXPath = copiedNodePath(declaration->node);
    const std::vector<SchemaAttributeDescription> attributes = SchemaAttributeUses::ofType(type, allAttributes);
    record->attributeCount = int32_t(attributes.size());
    if (!attributes.empty()) {
        record->attributes = new SchemaElementCompletionAttribute*[attributes.size()];
        for (size_t i = 0; i < attributes.size(); ++i)
            record->attributes[i] = attributeRecord(attributes[i]);
    }
    return record;
}

void SchemaElementCompletion::free(SchemaElementCompletion* completion)
{
    if (!completion)
        return;
    // The nested records go first, because the array and the count that lead to them are reached
    // through the completion, which is deleted last.
    for (int32_t i = 0; i < completion->attributeCount; ++i)
        freeAttributeRecord(completion->attributes[i]);
    delete[] completion->attributes;
    for (xmlChar* text : {completion->name, completion->namespaceURI, completion->typeName,
                          completion->typeNamespaceURI, completion->schemaDocumentURL, completion->declarationXPath}) {
        if (text)
            xmlFree(text);
    }
    delete completion;
}

}  // namespace platform::libxml
