// A catalog entry that maps a public identifier to a URL.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"

class QVCatalogEntryPublicID : public QVCatalogEntry {
public:
    QVCatalogEntryPublicID(const QString& publicID, const platform::URL& url);

    std::shared_ptr<QVCatalogEntry> clone() const override;
    bool isEqual(const QVCatalogEntry& other) const override;
    size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryPublicID"); }

    QString catalogEntryType() const override { return QStringLiteral("Public ID"); }
    QString mapFrom() const override { return m_publicID; }
    // True when both are null or they are equal strings.
    bool hasPublicID(const QString& publicID) const override { return sameIdentifier(m_publicID, publicID); }
    QString publicID() const override { return m_publicID; }
    void setPublicID(const QString& publicID) { m_publicID = publicID; }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;

private:
    QString m_publicID;
};
