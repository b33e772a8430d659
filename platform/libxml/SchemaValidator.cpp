/*
 * Runs libxml2's schema validation over whole documents through one owned context. Without a
 * context, setErrors does nothing and validate answers -1, in the range libxml2 uses for internal
 * errors.
 */
#include "platform/libxml/SchemaValidator.h"

namespace platform::libxml {

SchemaValidator::SchemaValidator(xmlSchemaPtr schema) : m_context(schema ? xmlSchemaNewValidCtxt(schema) : nullptr) {}

SchemaValidator::~SchemaValidator()
{
    if (m_context)
        xmlSchemaFreeValidCtxt(m_context);
}

void SchemaValidator::setErrors(xmlStructuredErrorFunc errors, void* errorContext)
{
    if (m_context)
        xmlSchemaSetValidStructuredErrors(m_context, errors, errorContext);
}

int SchemaValidator::validate(xmlDocPtr document)
{
    return m_context ? xmlSchemaValidateDoc(m_context, document) : -1;
}

}  // namespace platform::libxml
