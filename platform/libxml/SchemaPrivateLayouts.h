// The few private structures of libxml2's compiled XML Schemas that the schema completion walk
// reads, mirrored field for field from libxml2 2.9.14's xmlschemas.c (Debian 12's build).
//
// Everything else the walk needs is public (schemasInternals.h, xmlregexp.h): the content
// automaton of a complex type, the transition callback that hands over the declaration, the
// hash tables of global components. Two things are not:
//   - the attribute uses of a complex type (`xmlSchemaType.attrUses`, a `void*` to an item list
//     of attribute uses, inherited uses included, prohibited ones removed);
//   - the schemas of imported namespaces (`xmlSchema.schemasImports`, a hash from namespace to
//     a bucket whose last field is the schema holding that namespace's global components).
//
// Guards: this header refuses any other libxml2 version at compile time; at run time the
// loaded library must report the same version, and a self-test checks the layouts on a small
// compiled schema before the walk is used (SchemaCompletions::isAvailable()).
#pragma once

#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#if LIBXML_VERSION != 20914
#error "The schema completion walk mirrors private structures of libxml2 2.9.14: check them against this version's xmlschemas.c"
#endif

namespace platform::libxml::mirrored {

// The libxml2 version whose layouts these are, as xmlParserVersion reports it.
constexpr int LayoutVersion = 20914;

// xmlSchemaItemList
struct ItemList {
    void** items;
    int nbItems;
    int sizeItems;
};

// xmlSchemaAttributeUse; `type` is XML_SCHEMA_TYPE_ATTRIBUTE_USE, `occurs` one of
// XML_SCHEMAS_ATTR_USE_REQUIRED / _OPTIONAL (public constants).
struct AttributeUse {
    xmlSchemaTypeType type;
    xmlSchemaAnnotPtr annot;
    AttributeUse* next;
    xmlSchemaAttributePtr attrDecl;
    int flags;
    xmlNodePtr node;
    int occurs;
    const xmlChar* defValue;
    xmlSchemaValPtr defVal;
};

// xmlSchemaImport (a bucket of the main schema or of an import), as stored in
// `xmlSchema.schemasImports` under its namespace ("##" for none).
struct ImportBucket {
    int type;  // BucketMain or BucketImport
    int flags;
    const xmlChar* schemaLocation;
    const xmlChar* origTargetNamespace;
    const xmlChar* targetNamespace;
    xmlDocPtr doc;
    void* relations;
    int located;
    int parsed;
    int imported;
    int preserveDoc;
    ItemList* globals;
    ItemList* locals;
    xmlSchemaPtr schema;
};

constexpr int BucketMain = 0;    // XML_SCHEMA_SCHEMA_MAIN
constexpr int BucketImport = 1;  // XML_SCHEMA_SCHEMA_IMPORT

// The key of the bucket without a target namespace (XML_SCHEMAS_NO_NAMESPACE).
inline const xmlChar* noNamespaceKey()
{
    return reinterpret_cast<const xmlChar*>("##");
}

}  // namespace platform::libxml::mirrored
