// A catalog entry that refers to a further catalog file (the URL), consulted after this one.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"

class QVCatalogEntryNextCatalog : public QVCatalogEntry {
public:
    explicit QVCatalogEntryNextCatalog(const platform::URL& url) : QVCatalogEntry(url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryNextCatalog"); }
    QString catalogEntryType() const override { return QStringLiteral("External Catalog"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
