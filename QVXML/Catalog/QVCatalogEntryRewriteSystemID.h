// A catalog entry that maps the start string of system identifiers that the URL (a prefix) replaces; `systemID` holds the start string.
#pragma once

#include "QVXML/Catalog/QVCatalogEntrySystemID.h"

class QVCatalogEntryRewriteSystemID : public QVCatalogEntrySystemID {
public:
    QVCatalogEntryRewriteSystemID(const QString& startString, const platform::URL& url) : QVCatalogEntrySystemID(startString, url) {}

    std::shared_ptr<QVCatalogEntry> clone() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryRewriteSystemID"); }
    QString catalogEntryType() const override { return QStringLiteral("Rewrite System ID"); }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;
};
