// Moves the element and attribute declarations that stand in content of another namespace
// into the record of their own namespace (in walk order, each declaration once), and marks
// the namespaces whose "##other" wildcards stand in documents of another namespace.
//
// The current namespace is that of the document walked, or of the moved element whose
// content is walked. An unqualified element that is not its name's global declaration stays
// local; an unqualified attribute never moves.
#pragma once

#include "Converter/Namespace/TRNamespaceStructure.h"
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <QString>

class TRNamespaceManager;
struct TRNameInfo;

class TRStructureMover final : public TRXSDSchemaWalker {
public:
    // The caller walks a schema (or a complex type) with the mover.
    TRStructureMover(TRNamespaceManager& manager, const QString& currentNamespace)
        : m_namespaceManager(&manager), m_currentNamespace(currentNamespace) {}

    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitWildcardElement(const TRWildcardElement& wildcard) override;
    TRVoidValue visitWildcardAttribute(const TRWildcardAttribute& wildcard) override;
    void visitInclude(TRInclude& include) override;

private:
    static void noteMovedNameInfo(TRNameInfo& info, const TRStructurePtr& structure);
    void moveStructure(const TRStructurePtr& structure, const QString& namespaceURI);
    void visitWildcard(const TRWildcard& wildcard, bool isElement);

    TRNamespaceManager* m_namespaceManager;  // not owned
    QString m_currentNamespace;
};
