/*
 * Implements name-set wildcards: membership, union, equality and hash. The union works out sign
 * and namespaces first, then asks each operand through containsName which of the other's
 * exclusions must survive.
 */
#include "Converter/XSD/TRWildcard.h"

#include "Converter/XSD/TRXSDHash.h"

namespace {

template <typename Set>
quint64 wildcardSetHash(const Set& set)
{
    // A sum does not depend on order, so sets with the same members in different orders hash
    // alike.
    quint64 sum = 0;
    for (const auto& member : set)
        sum += TRXSDMixHash(quint64(qHash(member, 0)));
    return sum;
}

}  // namespace

// The hash reads the members, not the moved-from parameters, so m_hash must stay declared after
// both sets.
TRWildcard::TRWildcard(bool positive, TRNamespaceSet namespaces, TRNameSet excludedNames)
    : m_positive(positive), m_namespaces(std::move(namespaces)), m_excludedNames(std::move(excludedNames)),
      m_hash(wildcardSetHash(m_namespaces) ^ wildcardSetHash(m_excludedNames))
{
}

TRWildcardPtr TRWildcard::wildcardWithPositiveNamespacesExcludedNames(bool positive, TRNamespaceSet namespaces,
                                                                      TRNameSet excludedNames)
{
    return std::make_shared<const TRWildcard>(positive, std::move(namespaces), std::move(excludedNames));
}

void TRWildcard::addExcludedNamesAndTo(const TRWildcard& a, const TRWildcard& b, TRNameSet& names)
{
    for (const TRName& name : a.m_excludedNames) {
        // A name that b allows belongs to the union, so only names that both sides refuse stay
        // excluded.
        if (!b.containsName(name))
            names.insert(name);
    }
}

TRWildcardPtr TRWildcard::unionAnd(const TRWildcard& a, const TRWildcard& b)
{
    TRNamespaceSet namespaces;
    bool positive = false;
    if (a.m_positive && b.m_positive) {
        positive = true;
        namespaces = a.m_namespaces;
        for (const QString& ns : b.m_namespaces)
            namespaces.insert(ns);
    } else if (!a.m_positive && !b.m_positive) {
        for (const QString& ns : a.m_namespaces) {
            if (b.m_namespaces.contains(ns))
                namespaces.insert(ns);
        }
    } else {
        const TRWildcard& negative = a.m_positive ? b : a;
        const TRWildcard& other = a.m_positive ? a : b;
        // Example: all but {p, q} joined with {q, r} gives all but {p}, because q is supplied by
        // the positive side.
        for (const QString& ns : negative.m_namespaces) {
            if (!other.m_namespaces.contains(ns))
                namespaces.insert(ns);
        }
    }
    TRNameSet excluded;
    addExcludedNamesAndTo(a, b, excluded);
    addExcludedNamesAndTo(b, a, excluded);
    return wildcardWithPositiveNamespacesExcludedNames(positive, std::move(namespaces), std::move(excluded));
}

bool TRWildcard::containsName(const TRName& name) const
{
    // Membership must match the sign: a listed namespace passes only when positive, an unlisted
    // one only when negative.
    if (m_namespaces.contains(name.namespaceURI()) != m_positive)
        return false;
    return !m_excludedNames.contains(name);
}

bool TRWildcard::isEqual(const TRWildcard& other) const
{
    if (this == &other)
        return true;
    // The hash omits the sign, so the sign needs its own test.
    return m_hash == other.m_hash && m_positive == other.m_positive &&
           m_namespaces.hasSameMembersAs(other.m_namespaces) &&
           m_excludedNames.hasSameMembersAs(other.m_excludedNames);
}
