// One entry of a catalog as the resolver reads it: of the user's catalog, or of a catalog
// file that a next-catalog or delegate entry refers to.
#pragma once

#include <QString>
#include <memory>
#include <vector>

struct QVCatalogRule {
    enum class Kind {
        Public,
        DelegatePublic,
        System,
        RewriteSystem,
        DelegateSystem,
        URI,
        RewriteURI,
        DelegateURI,
        NextCatalog,
    };

    Kind kind = Kind::Public;
    // The identifier or start string (a public identifier normalised); null for next catalogs.
    QString name;
    // The target, absolute: the resource, the prefix of a rewrite, or a catalog file.
    QString url;
    // prefer="public" was in force for the entry; a delegatePublic entry counts only then.
    bool preferPublic = true;

    // A public identifier with white space runs collapsed to one blank and trimmed.
    static QString normalizePublicID(const QString& publicID);
    // The public identifier an "urn:publicid:" URN stands for; null for any other text.
    static QString unwrapPublicIDURN(const QString& urn);
    // The start of every public-identifier URN.
    static inline const QString PublicIDURNPrefix = QStringLiteral("urn:publicid:");
};

using QVCatalogRuleList = std::vector<QVCatalogRule>;
