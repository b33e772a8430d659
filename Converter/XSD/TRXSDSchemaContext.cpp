/*
 * Owns the documents and hands out handles to them, each of which shares ownership of the context
 * as a whole and not of a single document.
 */
#include "Converter/XSD/TRXSDSchemaContext.h"

#include "Converter/XSD/TRAttributeGroupDefinition.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRSimpleTypeDefinition.h"
#include "Converter/XSD/TRXSDSchema.h"

TRXSDSchemaContext::TRXSDSchemaContext() = default;
TRXSDSchemaContext::~TRXSDSchemaContext() = default;

std::vector<TRXSDSchemaPtr> TRXSDSchemaContext::subschemas()
{
    std::vector<TRXSDSchemaPtr> handles;
    handles.reserve(m_schemas.size());
    for (const auto& schema : m_schemas)
        handles.push_back(handleOf(*schema));
    return handles;
}

TRXSDSchemaPtr TRXSDSchemaContext::handleOf(TRXSDSchema& schema)
{
    // The aliasing constructor counts references on the context but points at the document. The
    // context must therefore be owned by a shared pointer itself.
    return TRXSDSchemaPtr(shared_from_this(), &schema);
}

TRXSDSchemaPtr TRXSDSchemaContext::adopt(std::unique_ptr<TRXSDSchema> schema)
{
    // Taken before the move, which leaves `schema` null; the document itself stays at the same
    // address.
    TRXSDSchema& adopted = *schema;
    m_schemas.push_back(std::move(schema));
    return handleOf(adopted);
}
