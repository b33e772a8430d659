// A catalog entry that maps the start string of system identifiers whose resolution is delegated to the catalog file at the URL; `systemID` holds the start string.
#pragma once

#include "QVXML/Catalog/QVCatalogEntrySystemID.h"

class QVCatalogEntryDelegateSystemID : public QVCatalogEntrySystemID {
public:
    QVCatalogEntryDelegateSystemID(const QString& startString, const platform::URL& url) : QVCatalogEntrySystemID(startString, url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryDelegateSystemID"); }
    QString catalogEntryType() const override { return QStringLiteral("Delegate System ID"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
