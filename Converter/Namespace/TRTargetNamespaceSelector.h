// Chooses one document's target namespace from the names at the top of its own content:
// the namespace with the most top-level elements, then the most top-level attributes and
// "##other" wildcards, then the smallest URI (UTF-16 order; "" first). Included documents
// choose their own, through selectors of their own. Every namespace met (nested ones too) is
// registered as a target namespace.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Namespace/TRNamespaceUsage.h"
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <optional>

class TRNamespaceManager;

class TRTargetNamespaceSelector final : public TRXSDSchemaWalker {
public:
    // Walks the schema and stores the choice (none when nothing was counted) in its record.
    static void targetNamespaceSelectorWithNamespaceManagerSchema(TRNamespaceManager& manager, TRXSDSchema& schema);

    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitWildcardElement(const TRWildcardElement& wildcard) override;
    TRVoidValue visitWildcardAttribute(const TRWildcardAttribute& wildcard) override;
    void visitInclude(TRInclude& include) override;

private:
    explicit TRTargetNamespaceSelector(TRNamespaceManager& manager) : m_namespaceManager(&manager) {}
    TRNamespaceUsage& usageWithNamespace(const QString& namespaceURI);
    void visitWildcard(const TRWildcard& wildcard);
    std::optional<QString> selectTargetNamespace();

    TRNamespaceManager* m_namespaceManager;  // not owned
    bool m_nested = false;
    TROrderedMap<QString, TRNamespaceUsage> m_namespaceUsageMap;
};
