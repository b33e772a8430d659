// A catalog entry that maps the start string of public identifiers whose resolution is delegated to the catalog file at the URL; `publicID` holds the start string.
#pragma once

#include "QVXML/Catalog/QVCatalogEntryPublicID.h"

class QVCatalogEntryDelegatePublicID : public QVCatalogEntryPublicID {
public:
    QVCatalogEntryDelegatePublicID(const QString& startString, const platform::URL& url) : QVCatalogEntryPublicID(startString, url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryDelegatePublicID"); }
    QString catalogEntryType() const override { return QStringLiteral("Delegate Public ID"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
