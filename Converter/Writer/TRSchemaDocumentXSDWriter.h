// A direct writer of an inferred grammar as one XML Schema document, without the analysis and
// simplification stages of the schema converter. It understands the shape inference gives a
// grammar: defines whose bodies are element patterns, holding references, repetitions,
// choices, groups, attributes, text and empty. Anything else is logged and skipped; datatypes
// are not written.
//
//   - every define with an element body becomes a top-level xsd:element named by its local
//     name; other bodies (the start's choice of references) are logged;
//   - elements and references inside a content model become xsd:element refs in the
//     sequence (or choice) of the enclosing complex type, with minOccurs/maxOccurs from the
//     repetitions around them; an element built in place also gets a top-level declaration,
//     and a reference names the element of its define, so that every ref resolves;
//   - attributes go into the complex type, use="required" unless optional;
//   - text alone gives type="xsd:string", text beside attributes or child elements a mixed
//     complex type; an element left with no content gets an empty complex type;
//   - the first prefixed top-level name sets targetNamespace; prefixes are bound on the root.
//
// The provenance comment names the version and the date only, never the user.
//
// Not thread-affine: one call builds one document from a grammar nobody changes meanwhile.
#pragma once

#include "Converter/Pattern/TRSchemaDocument.h"
#include "platform/LibXMLForward.h"

#include <QString>

#include <memory>

class TRSchemaDocumentXSDWriter {
public:
    using DocumentPtr = platform::libxml::OwnedTree;

    // The schema document for `document`'s pattern (its encoding is not consulted).
    static DocumentPtr XMLDocument(const TRSchemaDocument& document);
    // The same, serialised, indented by four spaces per level.
    static QString XMLString(const TRSchemaDocument& document);
};
