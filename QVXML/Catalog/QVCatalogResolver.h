// Resolution of external identifiers and URIs by the OASIS XML Catalogs rules, as libxml2
// applies them: system entries, then the longest matching rewriteSystem, then matching
// delegateSystem catalogs (and nothing else when one matched); then public entries and
// delegatePublic catalogs the same way; then next catalogs in order. URIs likewise with uri,
// rewriteURI and delegateURI entries. Public identifiers are normalised and "urn:publicid:"
// URNs unwrapped. Catalog files are read through the loader, lazily, when a delegate or next
// catalog is consulted.
//
// A resolver is an immutable view; it is used on one thread at a time, the loader may be
// shared between threads.
#pragma once

#include "QVXML/Catalog/QVCatalogRuleIndex.h"

#include <QString>
#include <functional>

class QVCatalogResolver {
public:
    // The rules of the catalog file at `url`; null for a file that cannot be read.
    using Loader = std::function<QVCatalogRuleIndexPtr(const QString& url)>;

    QVCatalogResolver(QVCatalogRuleIndexPtr rules, Loader loader);

    // The mapping of the identifiers (either may be null); null when there is none.
    QString resolve(const QString& publicID, const QString& systemID) const;
    QString resolveURI(const QString& URI) const;

private:
    enum class Outcome { NotFound, Found, Stop };
    struct Answer {
        Outcome outcome = Outcome::NotFound;
        QString url;
    };

    Answer resolveInCatalog(const QVCatalogRuleIndex& rules, QString publicID, QString systemID, int depth) const;
    Answer resolveEntries(const QVCatalogRuleIndex& rules, const QString& publicID, const QString& systemID,
                          int depth) const;
    Answer resolveURIInCatalog(const QVCatalogRuleIndex& rules, const QString& URI, int depth) const;
    Answer resolveURIEntries(const QVCatalogRuleIndex& rules, const QString& URI, int depth) const;
    // Tries the catalogs of the matching delegate entries of `kinds`, each URL once; a match
    // that none of them maps ends the resolution (Stop).
    template <typename Lookup>
    Answer delegate(const QVCatalogRuleIndex& rules, std::initializer_list<QVCatalogRule::Kind> kinds,
                    const QString& identifier, bool publicOnly, Lookup lookup) const;

    QVCatalogRuleIndexPtr m_rules;
    Loader m_loader;
};
