// A catalog entry that maps the start string of URIs that the URL (a prefix) replaces; `URI` holds the start string.
#pragma once

#include "QVXML/Catalog/QVCatalogEntryURI.h"

class QVCatalogEntryRewriteURI : public QVCatalogEntryURI {
public:
    QVCatalogEntryRewriteURI(const QString& startString, const platform::URL& url) : QVCatalogEntryURI(startString, url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryRewriteURI"); }
    QString catalogEntryType() const override { return QStringLiteral("Rewrite URI"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
