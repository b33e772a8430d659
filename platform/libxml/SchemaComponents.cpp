/*
 * Finds the components of a compiled schema across its own namespace and the imported ones. A
 * lookup first picks the schema responsible for the namespace, then searches that schema's hash
 * table of elements or types. Two listings, the sorted global elements and the names of local
 * elements, are built on first use and kept in the object. They are filled from const methods
 * without a lock, so one object must not be shared between threads. Elements and types are handed
 * out as pointers to the originals, which the caller must not free.
 */
#include "platform/libxml/SchemaComponents.h"

#include "platform/libxml/SchemaPrivateLayouts.h"

#include <libxml/hash.h>
#include <libxml/xmlschemastypes.h>

#include <algorithm>
#include <cstring>

namespace platform::libxml {

namespace {

const xmlChar* XMLSchemaNamespace = reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema");

// Null sorts before any text and equals only null; strcmp could not take it. The order is by
// bytes, independent of the locale.
int compareTexts(const xmlChar* a, const xmlChar* b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

const xmlChar* declarationDocumentURL(xmlSchemaElementPtr declaration)
{
    return declaration->node && declaration->node->doc ? declaration->node->doc->URL : nullptr;
}

// Callback for xmlHashScan, with the result vector as `data`. Elements arrive in the table's
// order, which means nothing, so instantiableGlobalElements() sorts them afterwards.
void collectElement(void* payload, void* data, const xmlChar*)
{
    auto* declaration = static_cast<xmlSchemaElementPtr>(payload);
    if (declaration && declaration->type == XML_SCHEMA_TYPE_ELEMENT && !(declaration->flags & XML_SCHEMAS_ELEM_ABSTRACT))
        static_cast<std::vector<xmlSchemaElementPtr>*>(data)->push_back(declaration);
}

// Takes import buckets only; schemasOfAllNamespaces() adds the main schema itself.
void collectImportedSchema(void* payload, void* data, const xmlChar*)
{
    const auto* bucket = static_cast<const mirrored::ImportBucket*>(payload);
    if (bucket && bucket->type == mirrored::BucketImport && bucket->schema)
        static_cast<std::vector<xmlSchemaPtr>*>(data)->push_back(bucket->schema);
}

void collectComponentDocument(void* payload, void* data, const xmlChar*)
{
    // Element declarations, type definitions and model groups all start with their kind and
    // keep their node; only the node's document is read.
    xmlNodePtr node = nullptr;
    switch (*static_cast<const xmlSchemaTypeType*>(payload)) {
    case XML_SCHEMA_TYPE_ELEMENT:
        node = static_cast<xmlSchemaElementPtr>(payload)->node;
        break;
    case XML_SCHEMA_TYPE_COMPLEX:
    case XML_SCHEMA_TYPE_SIMPLE:
        node = static_cast<xmlSchemaTypePtr>(payload)->node;
        break;
    // Other kinds leave `node` null and add no document.
    default:
        break;
    }
    auto* documents = static_cast<std::vector<xmlDocPtr>*>(data);
    // The linear search keeps each document once, in the order of first discovery.
    if (node && node->doc && std::find(documents->begin(), documents->end(), node->doc) == documents->end())
        documents->push_back(node->doc);
}

// Compares the namespace, not the prefix, so `xs:element` and `xsd:element` both match.
bool isSchemaElement(xmlNodePtr node, const char* localName)
{
    return node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, XMLSchemaNamespace)
           && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(localName));
}

// A missing attribute counts as not equal. xmlGetNoNsProp returns an allocated copy, which has to
// be freed here.
bool attributeIs(xmlNodePtr node, const char* name, const char* value)
{
    xmlChar* text = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    const bool equal = text && xmlStrEqual(text, reinterpret_cast<const xmlChar*>(value));
    if (text)
        xmlFree(text);
    return equal;
}

// The xs:element declarations with a name below the top level of a schema document.
void collectLocalElementNodes(xmlNodePtr node, bool topLevel, std::vector<xmlNodePtr>& found)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Global declarations are passed over but still descended into, since local ones sit
        // inside them. An element with `ref` instead of `name` declares nothing of its own and is
        // left out.
        if (!topLevel && isSchemaElement(child, "element") && xmlHasProp(child, reinterpret_cast<const xmlChar*>("name")))
            found.push_back(child);
        collectLocalElementNodes(child, false, found);
    }
}

// Returns a pointer into the tree, not a copy: it must not be freed and lasts only as long as the
// document. Null when the attribute is absent or has no content.
const xmlChar* attributeInDocument(xmlNodePtr node, const char* name)
{
    const xmlAttrPtr attribute = xmlHasProp(node, reinterpret_cast<const xmlChar*>(name));
    return attribute && attribute->children ? attribute->children->content : nullptr;
}

}  // namespace

SchemaComponents::SchemaComponents(xmlSchemaPtr schema)
    : m_schema(schema)
{
}

xmlSchemaPtr SchemaComponents::schemaForNamespace(const xmlChar* namespaceURI) const
{
    if (!m_schema)
        return nullptr;
    // xmlStrEqual treats two nulls as equal, so a null namespace finds the main schema when that
    // has no target namespace.
    if (xmlStrEqual(namespaceURI, m_schema->targetNamespace))
        return m_schema;
    if (!m_schema->schemasImports)
        return nullptr;
    // A hash table cannot be searched with a null key, so a substitute key stands for "no
    // namespace".
    const auto* bucket = static_cast<const mirrored::ImportBucket*>(
        xmlHashLookup(m_schema->schemasImports, namespaceURI ? namespaceURI : mirrored::noNamespaceKey()));
    return bucket ? bucket->schema : nullptr;
}

// The main schema comes first, the imported ones follow in hash order.
std::vector<xmlSchemaPtr> SchemaComponents::schemasOfAllNamespaces() const
{
    std::vector<xmlSchemaPtr> schemas;
    if (!m_schema)
        return schemas;
    schemas.push_back(m_schema);
    if (m_schema->schemasImports)
        xmlHashScan(m_schema->schemasImports, collectImportedSchema, &schemas);
    return schemas;
}

xmlSchemaElementPtr SchemaComponents::globalElement(const xmlChar* name, const xmlChar* namespaceURI) const
{
    const xmlSchemaPtr schema = schemaForNamespace(namespaceURI);
    if (!schema || !schema->elemDecl || !name)
        return nullptr;
    return static_cast<xmlSchemaElementPtr>(xmlHashLookup(schema->elemDecl, name));
}

xmlSchemaTypePtr SchemaComponents::globalType(const xmlChar* name, const xmlChar* namespaceURI) const
{
    if (!name)
        return nullptr;
    // Built-in types such as xs:string live in libxml2's own table, not in the schema's. A name
    // unknown there still goes on to the ordinary lookup.
    if (xmlStrEqual(namespaceURI, XMLSchemaNamespace)) {
        if (xmlSchemaTypePtr builtIn = xmlSchemaGetPredefinedType(name, namespaceURI))
            return builtIn;
    }
    const xmlSchemaPtr schema = schemaForNamespace(namespaceURI);
    if (!schema || !schema->typeDecl)
        return nullptr;
    return static_cast<xmlSchemaTypePtr>(xmlHashLookup(schema->typeDecl, name));
}

// An included document has no schema object of its own; its components join the including schema's
// tables. It is therefore recognised by the node that each component keeps.
std::vector<xmlDocPtr> SchemaComponents::schemaDocuments() const
{
    std::vector<xmlDocPtr> documents;
    if (m_schema && m_schema->doc)
        documents.push_back(m_schema->doc);
    for (const xmlSchemaPtr schema : schemasOfAllNamespaces()) {
        for (xmlHashTablePtr table : {schema->elemDecl, schema->typeDecl}) {
            if (table)
                xmlHashScan(table, collectComponentDocument, &documents);
        }
    }
    return documents;
}

// Lists the names local elements carry in instance documents. The compiled tables hold only global
// components, so the names are read from the schema documents' trees. The same pair may occur more
// than once.
const std::vector<SchemaNameKey>& SchemaComponents::localElementNames() const
{
    if (m_localElementNamesListed)
        return m_localElementNames;
    m_localElementNamesListed = true;
    // Starts with null, so "no namespace" is among the choices for a chameleon document.
    std::vector<const xmlChar*> namespaces{nullptr};
    for (const xmlSchemaPtr schema : schemasOfAllNamespaces()) {
        if (schema->targetNamespace)
            namespaces.push_back(schema->targetNamespace);
    }
    for (const xmlDocPtr document : schemaDocuments()) {
        const xmlNodePtr root = xmlDocGetRootElement(document);
        if (!root)
            continue;
        const xmlChar* targetNamespace = attributeInDocument(root, "targetNamespace");
        const bool qualifiedByDefault = attributeIs(root, "elementFormDefault", "qualified");
        std::vector<xmlNodePtr> declarations;
        collectLocalElementNodes(root, true, declarations);
        for (const xmlNodePtr declaration : declarations) {
            const xmlChar* name = attributeInDocument(declaration, "name");
            // `form` on the declaration overrides the document's default: under
            // elementFormDefault="qualified", `item` with form="unqualified" is listed without a
            // namespace, and without `form` it gets the target namespace.
            const bool qualified = xmlHasProp(declaration, reinterpret_cast<const xmlChar*>("form"))
                                       ? attributeIs(declaration, "form", "qualified")
                                       : qualifiedByDefault;
            if (!name)
                continue;
            if (!qualified)
                m_localElementNames.push_back({name, nullptr});
            else if (targetNamespace)
                m_localElementNames.push_back({name, targetNamespace});
            else {
                // Such a document takes the namespace of whichever schema includes it, and its
                // tree does not say which. Every known one is entered: with `urn:a` and `urn:b` in
                // use, `item` gives three entries, counting the one without namespace.
                for (const xmlChar* namespaceURI : namespaces)  // a chameleon document
                    m_localElementNames.push_back({name, namespaceURI});
            }
        }
    }
    return m_localElementNames;
}

bool SchemaComponents::precedes(xmlSchemaElementPtr a, xmlSchemaElementPtr b) const
{
    const xmlDocPtr mainDocument = m_schema ? m_schema->doc : nullptr;
    const auto rank = [mainDocument](xmlSchemaElementPtr declaration) {
        const bool inMainDocument = declaration->node && declaration->node->doc == mainDocument;
        return inMainDocument ? 0 : 1;
    };
    if (const int order = rank(a) - rank(b))
        return order < 0;
    if (const int order = compareTexts(declarationDocumentURL(a), declarationDocumentURL(b)))
        return order < 0;
    const long lineA = a->node ? xmlGetLineNo(a->node) : 0;
    const long lineB = b->node ? xmlGetLineNo(b->node) : 0;
    if (lineA != lineB)
        return lineA < lineB;
    if (const int order = compareTexts(a->name, b->name))
        return order < 0;
    return compareTexts(a->targetNamespace, b->targetNamespace) < 0;
}

const std::vector<xmlSchemaElementPtr>& SchemaComponents::instantiableGlobalElements() const
{
    if (m_globalElementsListed)
        return m_globalElements;
    // The flag, not the list's size, marks the work as done, so a schema without usable elements
    // is not scanned again.
    m_globalElementsListed = true;
    for (const xmlSchemaPtr schema : schemasOfAllNamespaces()) {
        if (schema->elemDecl)
            xmlHashScan(schema->elemDecl, collectElement, &m_globalElements);
    }
    std::sort(m_globalElements.begin(), m_globalElements.end(),
              [this](xmlSchemaElementPtr a, xmlSchemaElementPtr b) { return precedes(a, b); });
    // Drops repeated pointers only. It runs after the sort because std::unique compares
    // neighbours; different declarations with the same name all stay.
    m_globalElements.erase(std::unique(m_globalElements.begin(), m_globalElements.end()), m_globalElements.end());
    return m_globalElements;
}

}  // namespace platform::libxml
