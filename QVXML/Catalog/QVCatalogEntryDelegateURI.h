// A catalog entry that maps the start string of URIs whose resolution is delegated to the catalog file at the URL; `URI` holds the start string.
#pragma once

#include "QVXML/Catalog/QVCatalogEntryURI.h"

class QVCatalogEntryDelegateURI : public QVCatalogEntryURI {
public:
    QVCatalogEntryDelegateURI(const QString& startString, const platform::URL& url) : QVCatalogEntryURI(startString, url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryDelegateURI"); }
    QString catalogEntryType() const override { return QStringLiteral("Delegate URI"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
