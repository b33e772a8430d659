// A catalog entry that maps a URI to a URL.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"

class QVCatalogEntryURI : public QVCatalogEntry {
public:
    QVCatalogEntryURI(const QString& URI, const platform::URL& url);

    std::shared_ptr<QVCatalogEntry> clone() const override;
    bool isEqual(const QVCatalogEntry& other) const override;
    size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntryURI"); }

    QString catalogEntryType() const override { return QStringLiteral("URI"); }
    QString mapFrom() const override { return m_URI; }
    // True when both are null or they are equal strings.
    bool hasURI(const QString& URI) const override { return sameIdentifier(m_URI, URI); }
    QString URI() const override { return m_URI; }
    void setURI(const QString& URI) { m_URI = URI; }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;

private:
    QString m_URI;
};
