// Makes the outermost elements of every root declaration of a document tree their names'
// global declarations (occurrence Root) and registers their namespaces. When two root
// declarations hold different elements of one name, the one visited last stays.
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

class TRNamespaceManager;

class TRRootMarker final : public TRXSDSchemaWalker {
public:
    // The caller walks the schema with the marker.
    explicit TRRootMarker(TRNamespaceManager& manager) : m_namespaceManager(&manager) {}

    void visitGroupDefinition(TRGroupDefinition&) override {}
    TRVoidValue visitElement(const TRElement& element) override;

private:
    TRNamespaceManager* m_namespaceManager;  // not owned
};
