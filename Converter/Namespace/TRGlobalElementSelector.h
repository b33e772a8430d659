// Decides which element declaration may become global for each element name: a name keeps
// one only when all its occurrences at its strongest level (top level over nested; root
// elements are never displaced) are the same declaration. An unqualified element in a
// document with a target namespace is not recorded (it cannot be global there).
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

class TRNamespaceManager;

class TRGlobalElementSelector final : public TRXSDSchemaWalker {
public:
    // Walks `schema` (whose target namespace is decided) and its includes.
    static void globalElementSelectorWithNamespaceManagerSchema(TRNamespaceManager& manager, TRXSDSchema& schema);

    TRVoidValue visitElement(const TRElement& element) override;
    void visitInclude(TRInclude& include) override;

private:
    TRGlobalElementSelector(TRNamespaceManager& manager, bool absentTargetNamespace)
        : m_namespaceManager(&manager), m_absentTargetNamespace(absentTargetNamespace) {}

    TRNamespaceManager* m_namespaceManager;  // not owned
    bool m_absentTargetNamespace;
    bool m_nested = false;
};
