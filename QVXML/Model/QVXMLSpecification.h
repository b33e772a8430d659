// What the document model needs of a grammar specification (a document's DTD, its W3C XML
// Schemas, or a schema derived from its text): finding the one for a document, telling
// whether it still fits the document, and validating the document against it. The grammar
// library supplies the specifications and installs the factory at start-up.
#pragma once

#include "platform/Error.h"

#include <functional>
#include <memory>

class QVXMLDocument;

class QVXMLSpecification {
public:
    virtual ~QVXMLSpecification() = default;

    // The specification for `document`: none for a DTD text; backed by its DTD when it has a
    // document type declaration; the cached one of its schema URL; else one derived from its
    // text. None while no factory is installed.
    static std::shared_ptr<QVXMLSpecification> XMLSpecificationForDocument(QVXMLDocument& document);
    using Factory = std::function<std::shared_ptr<QVXMLSpecification>(QVXMLDocument& document)>;
    static void setFactory(Factory factory);

    // Whether this specification still fits `document`.
    virtual bool appliesToDocument(const QVXMLDocument& document) const = 0;
    // Validates; on failure answers false with an accumulated error record.
    virtual bool isValidDocumentError(QVXMLDocument& document, platform::Error* error) = 0;
    // A copy of the specification.
    virtual std::shared_ptr<QVXMLSpecification> mutableCopy() const = 0;
};
