// Records, for every document of a model, the source URIs of the documents it includes
// directly, in top-level order (an include that occurs twice is listed twice).
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

class TRNamespaceManager;
struct TRSourceURI;

class TRIncludeFinder final : public TRXSDSchemaWalker {
public:
    // Walks `schema` and, through new finders, every document it includes.
    static void includeFinderWithNamespaceManagerSchema(TRNamespaceManager& manager, TRXSDSchema& schema);

    void visitInclude(TRInclude& include) override;

private:
    TRIncludeFinder(TRNamespaceManager& manager, TRSourceURI& sourceURI);

    TRNamespaceManager* m_namespaceManager;  // not owned
    TRSourceURI* m_sourceURI;                // the walked document's record; owned by the manager
};
