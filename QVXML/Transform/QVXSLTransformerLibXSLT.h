// The built-in transformer ("LibXSLT (Built-in)"): applies a stylesheet to a document in
// memory with libxml2 and libxslt, so that every installation can transform without any
// external program.
//
// The transformation:
// - Both texts reach libxml2 as UTF-8 with their own encoding declarations ignored, so a
//   document declared ISO-8859-1 or UTF-16 reads as the text it is. Each is read with its name
//   as URL (the base of relative references), external DTDs loaded (DTDs, external entities,
//   imports and document() all through the process-wide entity loader: catalog, resource
//   cache and its limits), entities substituted and attribute defaults added, without DTD
//   validation and within libxml2's size limits.
// - The stylesheet is compiled, then applied without parameters; it may read files but never
//   write files, make folders or write to the network.
// - The result is serialised by the stylesheet's output settings (four blanks per level where
//   they ask for indentation) and decoded from the output encoding.
//
// Messages: every parse, compile and transformation message becomes an entry of the
// accumulated error record (QVXMLError) in `error`, which is extended, not replaced. An entry
// is libxml2's (or libxslt's) own report text, with the line and column under their keys where
// they are known. Compile messages form one entry, transformation messages another.
//
// The answer is true when both texts were read, the stylesheet compiled and the
// transformation ran to its end without an error; xsl:message output is an entry but fails the
// run only with terminate="yes". A result that was produced is handed back also beside false;
// one that cannot be decoded from its output encoding is a failure with an entry, never an
// empty success.
//
// Threads: runs on the calling thread (the main thread in the application). libxml2 keeps its
// error handlers and serialisation settings per thread; they are set for the call and put back.
#pragma once

#include "QVXML/Transform/QVXSLTransformer.h"

class QVXSLTransformerLibXSLT : public QVXSLTransformer {
public:
    // The plain initialiser: display name "LibXSLT", nothing else set.
    QVXSLTransformerLibXSLT();
    QVXSLTransformerLibXSLT(const QString& displayName, const QString& commandPath, const QString& argumentString);
    explicit QVXSLTransformerLibXSLT(const QVariantMap& config);

    static std::shared_ptr<QVXSLTransformerLibXSLT> transformerWithDisplayNameCommandPathArgumentString(
        const QString& displayName, const QString& commandPath, const QString& argumentString);

    QString transformerClassName() const override;
    QString transformerTypeDisplayName() const override;

    bool transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText, const QString& XMLName,
                                                                const QString& XSLText, const QString& XSLName,
                                                                QString* results, platform::Error* error) override;
};
