/*
 * Turns the attribute uses of a compiled complex type into plain descriptions. The use list hangs
 * off an untyped pointer, so it is cast to a mirrored layout and its counts are checked before an
 * item is touched; each item must then show the right type tags to be described. The type name and
 * the enumeration both come from climbing the baseType chain, each with its own stopping rule.
 */
#include "platform/libxml/SchemaAttributeUses.h"

#include "platform/libxml/SchemaPrivateLayouts.h"

#include <algorithm>

namespace platform::libxml {

namespace {

// Unions of unions nest; a schema cannot make them endless, but a bound costs nothing.
constexpr int MaximumUnionDepth = 16;

// A built-in type counts as named without the global flag, so a climb along baseType ends there at
// the latest.
bool isNamed(xmlSchemaTypePtr type)
{
    return type->type == XML_SCHEMA_TYPE_BASIC || (type->flags & XML_SCHEMAS_TYPE_GLOBAL);
}

void addEnumerationOf(xmlSchemaTypePtr type, std::vector<const xmlChar*>& values, int depth)
{
    // The climb stops at the first level with enumeration facets, because a restriction narrows
    // its base: a type listing a and b over a base listing a, b and c yields a and b.
    for (xmlSchemaTypePtr level = type; level && level->type != XML_SCHEMA_TYPE_BASIC; level = level->baseType) {
        bool found = false;
        for (xmlSchemaFacetPtr facet = level->facets; facet; facet = facet->next) {
            if (facet->type == XML_SCHEMA_FACET_ENUMERATION && facet->value) {
                found = true;
                // Union members may share values: {a,b} and {b,c} give a, b, c.
                if (std::none_of(values.begin(), values.end(), [facet](const xmlChar* v) { return xmlStrEqual(v, facet->value); }))
                    values.push_back(facet->value);
            }
        }
        if (found)
            return;
        if ((level->flags & XML_SCHEMAS_TYPE_VARIETY_UNION) && level->memberTypes) {
            if (depth < MaximumUnionDepth) {
                for (xmlSchemaTypeLinkPtr member = level->memberTypes; member; member = member->next)
                    addEnumerationOf(member->type, values, depth + 1);
            }
            return;
        }
    }
}

const mirrored::ItemList* attributeUseListOf(xmlSchemaTypePtr type)
{
    if (!type || type->type != XML_SCHEMA_TYPE_COMPLEX || !type->attrUses)
        return nullptr;
    const auto* list = static_cast<const mirrored::ItemList*>(type->attrUses);
    // A negative count or one above the capacity cannot belong to a real list, so it is rejected
    // before ofType() indexes by it.
    if (!list->items || list->nbItems < 0 || list->nbItems > list->sizeItems)
        return nullptr;
    return list;
}

SchemaAttributeDescription describe(const mirrored::AttributeUse& use)
{
    SchemaAttributeDescription description;
    const xmlSchemaAttributePtr declaration = use.attrDecl;
    description.declaration = declaration;
    description.name = declaration->name;
    description.namespaceURI = declaration->targetNamespace;
    description.required = use.occurs == XML_SCHEMAS_ATTR_USE_REQUIRED;
    // The name written in the declaration is used only when the climb finds no named type, as when
    // subtypes is null.
    if (const xmlSchemaTypePtr named = SchemaAttributeUses::namedTypeOf(declaration->subtypes)) {
        description.typeName = named->name;
        description.typeNamespaceURI = named->targetNamespace;
    } else {
        description.typeName = declaration->typeName;
        description.typeNamespaceURI = declaration->typeNs;
    }
    description.enumeration = SchemaAttributeUses::enumerationOf(declaration->subtypes);
    return description;
}

}  // namespace

xmlSchemaTypePtr SchemaAttributeUses::namedTypeOf(xmlSchemaTypePtr type)
{
    while (type && !isNamed(type))
        type = type->baseType;
    return type;
}

std::vector<const xmlChar*> SchemaAttributeUses::enumerationOf(xmlSchemaTypePtr type)
{
    std::vector<const xmlChar*> values;
    addEnumerationOf(type, values, 0);
    return values;
}

std::vector<SchemaAttributeDescription> SchemaAttributeUses::ofType(xmlSchemaTypePtr type, bool includeOptional)
{
    std::vector<SchemaAttributeDescription> descriptions;
    const mirrored::ItemList* list = attributeUseListOf(type);
    for (int i = 0; list && i < list->nbItems; ++i) {
        const auto* use = static_cast<const mirrored::AttributeUse*>(list->items[i]);
        // The tags are compared before describe() reads further fields through the mirrored
        // layout; entries that do not match are skipped and the rest still listed.
        if (!use || use->type != XML_SCHEMA_TYPE_ATTRIBUTE_USE || !use->attrDecl
            || use->attrDecl->type != XML_SCHEMA_TYPE_ATTRIBUTE)
            continue;
        if (includeOptional || use->occurs == XML_SCHEMAS_ATTR_USE_REQUIRED)
            descriptions.push_back(describe(*use));
    }
    return descriptions;
}

}  // namespace platform::libxml
