// A validation context of one compiled W3C XML Schema, owned: made over the schema, freed with
// the object. The schema must outlive it.
//
// Threads: one thread at a time (the caller serialises, as libxml2 requires of a context).
#pragma once

#include <libxml/xmlschemas.h>

namespace platform::libxml {

class SchemaValidator {
public:
    // `isValid()` is false when libxml2 could not make the context (no memory).
    explicit SchemaValidator(xmlSchemaPtr schema);
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    bool isValid() const { return m_context != nullptr; }
    // Sends the validity problems of later validations to `errors(errorContext, error)`.
    void setErrors(xmlStructuredErrorFunc errors, void* errorContext);
    // libxml2's answer: 0 valid, above 0 the number of problems, below 0 an internal error.
    int validate(xmlDocPtr document);

private:
    xmlSchemaValidCtxtPtr m_context = nullptr;
};

}  // namespace platform::libxml
