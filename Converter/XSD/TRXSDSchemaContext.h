// The XML Schema model of one conversion: it owns every schema document (the root first,
// then each child in the order it was made) and the three name maps that all of them share.
//
// Ownership, and why: the documents share their maps and their list of documents, and each
// child knows its parent; stored naively that is a reference cycle through the root. Here
// the context owns the documents outright, and every TRXSDSchemaPtr anyone holds is a handle
// that keeps the whole context alive (an aliasing std::shared_ptr). Back links (a schema's
// parent, a definition's parent schema, an include's schema) are plain or weak pointers. So
// the model is freed, completely, when the last handle to any of its documents goes, on
// every path out of a conversion, exceptions included. Values (particles, types, ...) hold
// no pointer into the context and may outlive it.
//
// Threads: one conversion, one thread. Never copied.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>

#include <memory>
#include <vector>

// Name -> definition, in first-added order (a later definition of a name takes the place
// of the earlier one there; both stay in their top-level lists).
using TRGroupDefinitionMap = TROrderedMap<QString, std::shared_ptr<TRGroupDefinition>>;
using TRAttributeGroupDefinitionMap = TROrderedMap<QString, std::shared_ptr<TRAttributeGroupDefinition>>;
using TRSimpleTypeDefinitionMap = TROrderedMap<QString, std::shared_ptr<TRSimpleTypeDefinition>>;

class TRXSDSchemaContext : public std::enable_shared_from_this<TRXSDSchemaContext> {
public:
    TRXSDSchemaContext();
    ~TRXSDSchemaContext();
    TRXSDSchemaContext(const TRXSDSchemaContext&) = delete;
    TRXSDSchemaContext& operator=(const TRXSDSchemaContext&) = delete;

    // Handles of every document, the root first, then the children in creation order.
    std::vector<TRXSDSchemaPtr> subschemas();
    std::size_t schemaCount() const { return m_schemas.size(); }

    TRGroupDefinitionMap& groupMap() { return m_groupMap; }
    TRAttributeGroupDefinitionMap& attributeGroupMap() { return m_attributeGroupMap; }
    TRSimpleTypeDefinitionMap& simpleTypeMap() { return m_simpleTypeMap; }

    // A handle of `schema`, which must belong to this context.
    TRXSDSchemaPtr handleOf(TRXSDSchema& schema);

private:
    friend class TRXSDSchema;
    // Takes ownership of a new document and answers its handle.
    TRXSDSchemaPtr adopt(std::unique_ptr<TRXSDSchema> schema);

    TRGroupDefinitionMap m_groupMap;
    TRAttributeGroupDefinitionMap m_attributeGroupMap;
    TRSimpleTypeDefinitionMap m_simpleTypeMap;
    // Last member: destroyed first, while the maps still exist.
    std::vector<std::unique_ptr<TRXSDSchema>> m_schemas;
};
