// A catalog entry that maps a system identifier to a URL.
#pragma once

#include "QVXML/Catalog/QVCatalogEntry.h"

class QVCatalogEntrySystemID : public QVCatalogEntry {
public:
    QVCatalogEntrySystemID(const QString& systemID, const platform::URL& url);

    std::shared_ptr<QVCatalogEntry> clone() const override;
    bool isEqual(const QVCatalogEntry& other) const override;
    size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("QVCatalogEntrySystemID"); }

    QString catalogEntryType() const override { return QStringLiteral("System ID"); }
    QString mapFrom() const override { return m_systemID; }
    // True when both are null or they are equal strings.
    bool hasSystemID(const QString& systemID) const override { return sameIdentifier(m_systemID, systemID); }
    QString systemID() const override { return m_systemID; }
    void setSystemID(const QString& systemID) { m_systemID = systemID; }

protected:
    bool isKindOfClassOf(const QVCatalogEntry& other) const override;

private:
    QString m_systemID;
};
