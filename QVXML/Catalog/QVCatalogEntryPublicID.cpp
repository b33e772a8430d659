/*
 * Holds the copying, equality, hash and description of public identifier entries; the delegate
 * variant reuses the last three unchanged.
 */
#include "QVXML/Catalog/QVCatalogEntryPublicID.h"

#include "platform/Format.h"

#include <QHash>

QVCatalogEntryPublicID::QVCatalogEntryPublicID(const QString& publicID, const platform::URL& url) : QVCatalogEntry(url), m_publicID(publicID) {}

std::shared_ptr<QVCatalogEntry> QVCatalogEntryPublicID::clone() const { return std::make_shared<QVCatalogEntryPublicID>(m_publicID, URL()); }

bool QVCatalogEntryPublicID::isKindOfClassOf(const QVCatalogEntry& other) const
{
    return dynamic_cast<const QVCatalogEntryPublicID*>(&other) != nullptr;
}

bool QVCatalogEntryPublicID::isEqual(const QVCatalogEntry& other) const
{
    // This cast only gives access to the identifier; a delegate compared with a plain entry passes
    // it and fails in isEqualAsEntry.
    const auto* same = dynamic_cast<const QVCatalogEntryPublicID*>(&other);
    return same && hasPublicID(same->publicID()) && isEqualAsEntry(other);
}

size_t QVCatalogEntryPublicID::hash() const
{
    return classAndURLHash() ^ (m_publicID.isNull() ? 0 : qHash(m_publicID));
}

QString QVCatalogEntryPublicID::description() const
{
    // The virtual className makes a delegate print its own name here.
    return platform::format("<%@: %@ -> %@>", className(), m_publicID, describedURL());
}
