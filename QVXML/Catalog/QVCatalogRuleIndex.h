// The rules of one catalog with the look-ups resolution makes: exact identifiers through a
// hash, rewrite start strings longest first, delegate and next-catalog entries in their own
// short lists. Built once when the catalog's rules are read or rebuilt, so that resolving an
// identifier against a catalog of thousands of entries is a look-up, not a walk.
//
// Immutable once built; shared between threads through a pointer to const.
#pragma once

#include "QVXML/Catalog/QVCatalogRule.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class QVCatalogRuleIndex {
public:
    explicit QVCatalogRuleIndex(QVCatalogRuleList rules = {});
    // The look-up lists point into the rules: an index stays where it was built.
    QVCatalogRuleIndex(const QVCatalogRuleIndex&) = delete;
    QVCatalogRuleIndex& operator=(const QVCatalogRuleIndex&) = delete;

    // The rules in the catalog's order.
    const QVCatalogRuleList& rules() const { return m_rules; }

    // The first rule of `kind` (System, Public or URI) that maps `identifier`; null for none.
    const QVCatalogRule* exact(QVCatalogRule::Kind kind, const QString& identifier) const;
    // The rule of `kind` (RewriteSystem or RewriteURI) with the longest start string that
    // begins `identifier`, the first in the catalog of equally long ones; null for none.
    const QVCatalogRule* longestRewrite(QVCatalogRule::Kind kind, const QString& identifier) const;
    // The delegate rules in the catalog's order (every delegate kind).
    const std::vector<const QVCatalogRule*>& delegates() const { return m_delegates; }
    // Whether a delegate rule of `kind` has a start string that begins `identifier` (and, with
    // `publicOnly`, was read under prefer="public").
    bool hasDelegate(QVCatalogRule::Kind kind, const QString& identifier, bool publicOnly) const;
    // The next-catalog rules in the catalog's order.
    const std::vector<const QVCatalogRule*>& nextCatalogs() const { return m_nextCatalogs; }

private:
    // The table of m_exact for `kind`; -1 for a kind matched by a start string.
    static int exactTable(QVCatalogRule::Kind kind);

    QVCatalogRuleList m_rules;
    // Identifier to the position of its first rule: system, public and URI entries.
    QHash<QString, qsizetype> m_exact[3];
    // Longest start string first; equal lengths in the catalog's order.
    std::vector<const QVCatalogRule*> m_rewriteSystem;
    std::vector<const QVCatalogRule*> m_rewriteURI;
    std::vector<const QVCatalogRule*> m_delegates;
    std::vector<const QVCatalogRule*> m_nextCatalogs;
};

using QVCatalogRuleIndexPtr = std::shared_ptr<const QVCatalogRuleIndex>;
