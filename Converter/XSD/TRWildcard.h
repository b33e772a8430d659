// Which element or attribute names an `any` or `anyAttribute` allows: the names whose
// namespace is in `namespaces` (positive) or is not in it (negative), minus `excludedNames`.
// The empty string stands for "no namespace". The builder resolves the inherited-namespace
// marker before it makes a wildcard, so the sets hold namespace URIs and "" only.
//
// An immutable value without location or annotation, held as TRWildcardPtr. Equal to
// another wildcard (of this class or a derived one) with the same sign and the same sets,
// whatever the order of their members; the hash leaves the sign out. The sets keep
// first-added order, which is the order the output writes namespaces in.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>

using TRNamespaceSet = TROrderedSet<QString>;
using TRNameSet = TROrderedSet<TRName>;

class TRWildcard {
public:
    TRWildcard(bool positive, TRNamespaceSet namespaces, TRNameSet excludedNames);
    static TRWildcardPtr wildcardWithPositiveNamespacesExcludedNames(bool positive, TRNamespaceSet namespaces,
                                                                     TRNameSet excludedNames);
    virtual ~TRWildcard() = default;
    TRWildcard(const TRWildcard&) = delete;
    TRWildcard& operator=(const TRWildcard&) = delete;

    // Adds to `names` every excluded name of `a` that `b` does not allow.
    static void addExcludedNamesAndTo(const TRWildcard& a, const TRWildcard& b, TRNameSet& names);
    // A wildcard that allows what either allows. Namespaces: both positive, the namespaces of
    // a then the new ones of b; both negative, those of a that b has too; one of each, those
    // of the negative one that the positive one lacks (negative). Excluded names: those of a
    // that b does not allow, then those of b that a does not allow.
    static TRWildcardPtr unionAnd(const TRWildcard& a, const TRWildcard& b);

    // Whether the namespace passes the sign test and the name is not excluded.
    bool containsName(const TRName& name) const;

    bool positive() const { return m_positive; }
    const TRNamespaceSet& namespaces() const { return m_namespaces; }
    const TRNameSet& excludedNames() const { return m_excludedNames; }

    bool isEqual(const TRWildcard& other) const;
    quint64 hash() const { return m_hash; }

private:
    bool m_positive;
    TRNamespaceSet m_namespaces;
    TRNameSet m_excludedNames;
    quint64 m_hash;
};
