// The global components of a compiled XML Schema across all its namespaces: the main schema's
// and every imported schema's (includes, chameleon ones too, land in the schema of their
// namespace). What libxml2's validator finds by name, this finds the same way.
//
// Order: global element declarations are listed sorted by schema document (the main schema
// document first, then the others by URL), then by line, then by name and namespace, so that
// the same schema always gives the same list (libxml2's hash tables have no stable order).
//
// Reads the import buckets through a mirrored private layout (SchemaPrivateLayouts.h): use only
// once SchemaCompletions::isAvailable() said yes. Read-only; one object per query and thread.
// The schema must outlive the object.
#pragma once

#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>

#include <vector>

namespace platform::libxml {

// A (local name, namespace) pair; the texts belong to the schema (its dictionary or documents).
struct SchemaNameKey {
    const xmlChar* localName = nullptr;
    const xmlChar* namespaceURI = nullptr;  // null: none
};

class SchemaComponents {
public:
    explicit SchemaComponents(xmlSchemaPtr schema);

    xmlSchemaPtr schema() const { return m_schema; }

    // The global element declaration of that name and namespace (null: none), as libxml2's
    // validator looks it up.
    xmlSchemaElementPtr globalElement(const xmlChar* name, const xmlChar* namespaceURI) const;
    // The global type definition (complex or simple; built-in ones too when the namespace is
    // the XML Schema namespace), or null.
    xmlSchemaTypePtr globalType(const xmlChar* name, const xmlChar* namespaceURI) const;

    // Every global element declaration that may stand in a document (not abstract), in the
    // order above. Computed on first use.
    const std::vector<xmlSchemaElementPtr>& instantiableGlobalElements() const;

    // The names that local element declarations of the schema's documents may give an element:
    // each xs:element with a name inside a type or group, in the namespace its form gives it
    // (for a chameleon document, every namespace of the schema set). A superset: the content
    // automaton decides which apply where. Computed on first use.
    const std::vector<SchemaNameKey>& localElementNames() const;

    // The sort order of declarations: true when `a` comes before `b`.
    bool precedes(xmlSchemaElementPtr a, xmlSchemaElementPtr b) const;

private:
    // The schemas holding global components: the main one first, then the imported ones.
    std::vector<xmlSchemaPtr> schemasOfAllNamespaces() const;
    // The schema documents holding the global components of every namespace.
    std::vector<xmlDocPtr> schemaDocuments() const;
    xmlSchemaPtr schemaForNamespace(const xmlChar* namespaceURI) const;

    xmlSchemaPtr m_schema;  // not owned
    mutable std::vector<xmlSchemaElementPtr> m_globalElements;
    mutable bool m_globalElementsListed = false;
    mutable std::vector<SchemaNameKey> m_localElementNames;
    mutable bool m_localElementNamesListed = false;
};

}  // namespace platform::libxml
