/*
 * Sorts a catalog's rules once, in the constructor, into the structures that the const look-ups
 * then read. Exact kinds go into hashes of positions, rewrite kinds into lists sorted by length,
 * and delegates and next catalogs into lists in catalog order. All of these refer back into
 * m_rules, so that vector must keep its elements where they are for the life of the index.
 */
#include "QVXML/Catalog/QVCatalogRuleIndex.h"

#include <algorithm>

using Kind = QVCatalogRule::Kind;

namespace {

void sortLongestFirst(std::vector<const QVCatalogRule*>& rules)
{
    // The sort must be stable: among start strings of equal length the one listed first in the
    // catalog has to stay first, as firstBeginning takes the first match.
    std::stable_sort(rules.begin(), rules.end(), [](const QVCatalogRule* a, const QVCatalogRule* b) {
        return a->name.size() > b->name.size();
    });
}

const QVCatalogRule* firstBeginning(const std::vector<const QVCatalogRule*>& rules, const QString& identifier)
{
    for (const QVCatalogRule* rule : rules)
        if (identifier.startsWith(rule->name))
            return rule;
    return nullptr;
}

}  // namespace

QVCatalogRuleIndex::QVCatalogRuleIndex(QVCatalogRuleList rules) : m_rules(std::move(rules))
{
    // The pointers below point into m_rules, which is never changed again.
    qsizetype exactRules[3] = {0, 0, 0};
    for (const QVCatalogRule& rule : m_rules) {
        switch (rule.kind) {
        case Kind::System:
        case Kind::Public:
        case Kind::URI:
            // Counted first so that each hash can reserve its space before the inserts below.
            ++exactRules[exactTable(rule.kind)];
            break;
        case Kind::RewriteSystem:
            m_rewriteSystem.push_back(&rule);
            break;
        case Kind::RewriteURI:
            m_rewriteURI.push_back(&rule);
            break;
        case Kind::DelegatePublic:
        case Kind::DelegateSystem:
        case Kind::DelegateURI:
            m_delegates.push_back(&rule);
            break;
        case Kind::NextCatalog:
            m_nextCatalogs.push_back(&rule);
            break;
        }
    }
    sortLongestFirst(m_rewriteSystem);
    sortLongestFirst(m_rewriteURI);
    for (int table = 0; table < 3; ++table)
        m_exact[table].reserve(exactRules[table]);
    // Last to first, so that the first rule of an identifier is the one that stays.
    for (qsizetype i = qsizetype(m_rules.size()) - 1; i >= 0; --i) {
        const QVCatalogRule& rule = m_rules[size_t(i)];
        // Inserting an existing key replaces its value. If rules 2 and 5 share a name, 5 goes in
        // first and 2 then overwrites it.
        if (const int table = exactTable(rule.kind); table >= 0)
            m_exact[table].insert(rule.name, i);
    }
}

// The one place that ties a kind to its hash; the constructor and exact() both go through it, so
// they agree on the numbering.
int QVCatalogRuleIndex::exactTable(Kind kind)
{
    switch (kind) {
    case Kind::System:
        return 0;
    case Kind::Public:
        return 1;
    case Kind::URI:
        return 2;
    default:
        return -1;
    }
}

const QVCatalogRule* QVCatalogRuleIndex::exact(Kind kind, const QString& identifier) const
{
    const int table = exactTable(kind);
    if (table < 0)
        return nullptr;
    const auto it = m_exact[table].constFind(identifier);
    return it == m_exact[table].cend() ? nullptr : &m_rules[size_t(*it)];
}

const QVCatalogRule* QVCatalogRuleIndex::longestRewrite(Kind kind, const QString& identifier) const
{
    if (kind == Kind::RewriteSystem)
        return firstBeginning(m_rewriteSystem, identifier);
    if (kind == Kind::RewriteURI)
        return firstBeginning(m_rewriteURI, identifier);
    return nullptr;
}

bool QVCatalogRuleIndex::hasDelegate(Kind kind, const QString& identifier, bool publicOnly) const
{
    return std::any_of(m_delegates.begin(), m_delegates.end(), [&](const QVCatalogRule* rule) {
        // The delegate list mixes three kinds, hence the test of the kind before the start string
        // is compared.
        return rule->kind == kind && (!publicOnly || rule->preferPublic) && identifier.startsWith(rule->name);
    });
}
