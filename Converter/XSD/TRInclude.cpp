/*
 * Builds the top-level entry that ties an including schema document to the included one.
 */
#include "Converter/XSD/TRInclude.h"

#include "Converter/XSD/TRXSDHash.h"

// Only a weak link is kept, so this object does not keep the child schema alive, and
// includedSchema() must be tested for null.
TRInclude::TRInclude(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& includedSchema)
    : TRXSDAnnotated(std::move(location), std::move(annotation), TRXSDClassHash("TRInclude")),
      m_includedSchema(includedSchema)
{
}

std::shared_ptr<TRInclude> TRInclude::includeWithLocationAnnotationIncludedSchema(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& includedSchema)
{
    return std::make_shared<TRInclude>(std::move(location), std::move(annotation), includedSchema);
}
