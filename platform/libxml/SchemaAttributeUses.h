// The attributes a complex type allows, read from libxml2's compiled schema: the type's own
// attribute uses, those of its attribute groups and those inherited from its base types
// (extension adds them, restriction keeps the base's unless they are prohibited or
// redeclared), in libxml2's order (the type's own uses first). Attribute wildcards
// (xs:anyAttribute) name no attribute and are not listed.
//
// Reads the attribute uses through a mirrored private layout (SchemaPrivateLayouts.h): use only
// once SchemaCompletions::isAvailable() said yes. Read-only; the schema must outlive the
// descriptions (every pointer points into it).
#pragma once

#include <libxml/schemasInternals.h>

#include <vector>

namespace platform::libxml {

struct SchemaAttributeDescription {
    xmlSchemaAttributePtr declaration = nullptr;
    const xmlChar* name = nullptr;
    const xmlChar* namespaceURI = nullptr;  // null: no namespace
    // The attribute's simple type by name: its own name when it is a named (global or built-in)
    // type, else that of the nearest named type it derives from ("token" for an anonymous
    // enumeration of tokens, "boolean" for an anonymous restriction of xs:boolean).
    const xmlChar* typeName = nullptr;
    const xmlChar* typeNamespaceURI = nullptr;
    bool required = false;
    // The enumerated values of the type, in the schema's order: those of the nearest type in
    // its derivation that has enumeration facets; for a union without its own, those of its
    // member types in turn (each value once). Empty when the type enumerates nothing.
    std::vector<const xmlChar*> enumeration;
};

class SchemaAttributeUses {
public:
    // Every attribute `type` allows (`includeOptional`), or only the required ones. Nothing
    // for simple types and for types without attribute uses.
    static std::vector<SchemaAttributeDescription> ofType(xmlSchemaTypePtr type, bool includeOptional);

    // The simple type's name as SchemaAttributeDescription::typeName gives it (null for null).
    static xmlSchemaTypePtr namedTypeOf(xmlSchemaTypePtr type);
    static std::vector<const xmlChar*> enumerationOf(xmlSchemaTypePtr type);
};

}  // namespace platform::libxml
