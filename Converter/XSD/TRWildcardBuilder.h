// Builds the one wildcard that covers the any-name and namespace-name parts of a grammar name
// class (single names outside exceptions add nothing; TRNameClassSplitter lists those).
// Parts are joined by TRWildcard::unionAnd. A namespace whose text is "#inherit" stands for
// the inherited namespace given.
//
// Also splits an element wildcard that XML Schema cannot state in one piece.
//
// Made for one name class by wildcardWithNameClassInheritedNamespace and dropped.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/Pattern/TRNameClassVisitor.h"
#include "Converter/XSD/TRWildcard.h"

#include <vector>

class TRWildcardBuilder final : public TRNameClassVisitor<TRVoidValue> {
public:
    // The wildcard of the class; null when it has no any-name or namespace-name part outside
    // exceptions.
    static TRWildcardPtr wildcardWithNameClassInheritedNamespace(TRNameClass& nameClass,
                                                                 const QString& inheritedNamespace);
    // None, one or two wildcards for element particles: a negative wildcard that excludes
    // exactly one namespace other than "" becomes (negative: that namespace and "", less the
    // excluded names with a namespace) then (positive: "", less the excluded names without
    // one); any other wildcard stays as it is.
    static std::vector<TRWildcardPtr> splitElementWildcard(const TRWildcardPtr& wildcard);

    explicit TRWildcardBuilder(const QString& inheritedNamespace) : m_inheritedNamespace(inheritedNamespace) {}

    TRVoidValue visitChoice(TRChoiceNameClass& nameClass) override;
    TRVoidValue visitAnyName(TRAnyNameNameClass& nameClass) override;
    TRVoidValue visitNamespaceName(TRNamespaceNameNameClass& nameClass) override;
    TRVoidValue visitName(TRNameNameClass& nameClass) override;

    const TRWildcardPtr& wildcard() const { return m_wildcard; }

private:
    QString resolveNamespace(const QString& ns) const;
    void combineWildcard(const TRWildcardPtr& wildcard);

    QString m_inheritedNamespace;
    QString m_inNamespace;  // null unless the exception of a namespace-name is being visited
    TRWildcardPtr m_wildcard;
    TRNameSet m_excludedNames;
    TRNamespaceSet m_namespaces;
    bool m_inExcept = false;
};
