// The records of the schema completion query (SchemaCompletions::elementCompletions): one per
// element, or character content, that may stand at a place; field order as callers rely on.
// Every text is UTF-8, allocated for the record and released with it
// (SchemaElementCompletion::free); pointers into the schema are never handed out.
#pragma once

#include "platform/libxml/SchemaAttributeUses.h"
#include "platform/libxml/SchemaCompletionWalk.h"

#include <libxml/xmlstring.h>

#include <cstdint>

namespace platform::libxml {

enum SchemaElementCompletionType : int32_t {
    SchemaElementCompletionCharacterContent = 0,  // character content at the place, not an element
    SchemaElementCompletionElement = 1,
};

struct SchemaElementCompletionAttribute {
    xmlChar* name;                // local name
    xmlChar* namespaceURI;        // null: none
    xmlChar* typeName;            // local name of its simple type (see SchemaAttributeDescription), or null
    xmlChar* typeNamespaceURI;    // or null
    xmlChar* schemaDocumentURL;   // absolute URL of the schema document holding the declaration, or null
    xmlChar* declarationXPath;    // XPath of the declaration in that document (libxml2's xmlGetNodePath), or null
    int32_t enumerationCount;     // 0 when the type enumerates nothing
    xmlChar** enumerationValues;  // `enumerationCount` values in the schema's order
};

struct SchemaElementCompletion {
    xmlChar* name;  // local name ("#PCDATA" for character content)
    xmlChar* namespaceURI;  // null: none
    SchemaElementCompletionType type;
    xmlChar* typeName;           // the element's type when it is named (global or built-in), else null
    xmlChar* typeNamespaceURI;   // or null
    xmlChar* schemaDocumentURL;  // as for attributes; null for character content
    xmlChar* declarationXPath;   // as for attributes; null for character content
    int32_t attributeCount;
    SchemaElementCompletionAttribute** attributes;  // in libxml2's order (SchemaAttributeUses)

    // A new record for `candidate`: every attribute its type allows (`allAttributes`), or the
    // required ones only.
    static SchemaElementCompletion* fromCandidate(const SchemaCandidate& candidate, bool allAttributes);
    // Releases the record with its texts and attribute records; null is ignored.
    static void free(SchemaElementCompletion* completion);
};

}  // namespace platform::libxml
